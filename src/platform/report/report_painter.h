#pragma once
// Painting of the page model onto any paged device: a QPrinter for the
// preview and printing, a QPdfWriter for a PDF file. Pages are laid out and
// painted one at a time.
#include "platform/report/report_engine.h"

#include <QPageLayout>
#include <QPageSize>

class QPagedPaintDevice;
class QPainter;

namespace report {

// Sets the device's page to the layout's size and orientation, with no
// device margins (the layout keeps its own).
void ApplyPageLayout(const Layout &layout, QPagedPaintDevice &device);
// Paints one page with the painter's device resolution.
void PaintPage(QPainter &painter, const Page &page);
// Lays the report out and paints it onto the device (already set up with
// ApplyPageLayout); returns the number of pages, or 0 when the device could
// not be painted on.
int Render(Layout &layout, QPagedPaintDevice &device);
// Writes the report as a PDF file (replacing the file only once complete).
bool WritePdf(Layout &layout, const QString &path);

// Pages already laid out, with what the PDF needs of their layout. Painting
// them reads no table object, so a PDF of them may be written on another
// thread while the window thread goes on.
struct LaidOutPages {
    QString title;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<Page> pages;
};
// The layout laid out whole (for a report of a few pages).
LaidOutPages LayOutWhole(Layout &layout);
// Writes them as a PDF file (replacing the file only once complete).
bool WritePagesPdf(const LaidOutPages &laidOut, const QString &path);

} // namespace report
