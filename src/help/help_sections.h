#pragma once
// Which section of the manual tells about each window, by the window's
// object name ("fmFormularioSocio" -> "socios.html#ficha").
#include <QHash>
#include <QString>

class QWidget;

// Every window the manual tells about, by object name.
const QHash<QString, QString> &WindowHelpSections();
// The section of the innermost window around `widget` (the widget itself,
// then its parents) that the manual tells about; the contents page when
// none is.
QString HelpSectionFor(const QWidget *widget);
