#pragma once
// The layout pass: bands placed on pages, producing a page model (placed
// elements with their final text, font and rectangle in millimetres from
// the page's top left corner). Pages are handed out one at a time, so a
// report of thousands of pages never holds more than one.
#include "platform/report/report_layout.h"

#include <functional>

namespace report {

struct PlacedElement {
    ElementKind kind = ElementKind::Label;
    QString name;
    QRectF rect; // millimetres on the page
    QString text;
    Font font;
    Qt::Alignment align;
    QColor textColor; // invalid = black
    QColor fill;
    bool frame = false;
    double penMm = 0.2;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor lineColor; // invalid = black
    QImage image;
};

struct Page {
    int number = 0; // 1-based
    QList<PlacedElement> items;

    // The placed elements with that name, in order.
    QList<const PlacedElement *> named(const QString &name) const;
    // Every text on the page, in placing order.
    QStringList texts() const;
};

// Receives each finished page; returning false stops the layout.
using PageSink = std::function<bool(Page &page)>;

// Lays the whole report out, page by page; returns the number of pages.
// Layouts with page-count elements get a counting pass first.
int LayOut(Layout &layout, const PageSink &sink);
// The number of pages, without keeping any.
int CountPages(Layout &layout);
// Every page (for tests and small reports).
QList<Page> AllPages(Layout &layout);

} // namespace report
