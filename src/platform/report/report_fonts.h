#pragma once
// The one place where the fonts layouts name become fonts of this system:
// families missing here (Arial, Times New Roman, Courier New, Verdana,
// Tahoma...) map to metric-compatible or near faces.
#include "platform/report/report_layout.h"

#include <QFont>

namespace report {

// The installed family that stands in for a family a layout names.
QString ResolvedFamily(const QString &family);
QFont ToQFont(const Font &font);
// The width of text in the font, in millimetres, independent of the screen.
double TextWidthMm(const Font &font, const QString &text);

} // namespace report
