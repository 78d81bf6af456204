#pragma once
// A report layout as data: the page, its bands and their elements, every
// position in millimetres relative to the band's top left corner (inside the
// page margins). The engine (report_engine.h) lays it out into pages.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>

namespace ds {
class DataSet;
}

namespace report {

struct Font {
    QString family = QStringLiteral("Verdana");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
};

enum class ElementKind {
    Label,      // fixed text
    Field,      // a table object's field (display text) or a function's text
    RichText,   // wrapped text block, clipped to its rectangle
    Image,      // a picture scaled into its rectangle keeping its proportions
    Rectangle,  // a filled and/or framed rectangle
    Line,       // a line from the rectangle's top left to its bottom right
    PageNumber, // the number of the page
    PageCount,  // the number of pages
};

struct Element {
    ElementKind kind = ElementKind::Label;
    QString name;  // for hooks and tests (e.g. "n_paginas")
    QRectF rect;   // millimetres, relative to the band
    QString text;  // Label; also what a Field or PageNumber prints before its value
    ds::DataSet *data = nullptr; // Field/RichText: null → the band's data set
    QString field;
    std::function<QString(int row)> compute; // Field/RichText text from a function
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QColor textColor;    // texts: invalid = black
    QColor fill;         // Rectangle: invalid = no fill
    bool frame = false;  // Rectangle: a thin black frame
    double penMm = 0.2;  // Rectangle frame / Line width
    Qt::PenStyle penStyle = Qt::SolidLine; // Line: solid, dotted, dashed
    QColor lineColor;    // Rectangle frame / Line: invalid = black
    QImage image;        // Image
};

// A text element of the kind at rect (mm) with its font and alignment.
Element TextElement(ElementKind kind, const QRectF &rect, const Font &font, Qt::Alignment align);
// A label element showing text.
Element LabelElement(const QRectF &rect, const QString &text, const Font &font,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Text of several lines, wrapped to the rectangle from its top left.
Element BlockElement(const QRectF &rect, const QString &text, const Font &font);
// A rectangle with a thin frame, filled with `fill` (invalid: not filled).
Element BoxElement(const QRectF &rect, const QColor &fill, double penMm = 0.15);
// A field element showing `field` of `data` (null: the report's own table
// object); the element is named after the field.
Element FieldElement(const QRectF &rect, ds::DataSet *data, const QString &field, const Font &font,
                     Qt::Alignment align);

enum class BandKind { PageHeader, Title, ColumnHeader, Detail, SubDetail, GroupFooter, Summary, PageFooter };

struct Band;
// Runs each time the band is about to print, with the row it prints (-1 for
// bands without data); may change the band's elements (fonts, images).
using BandHook = std::function<void(Band &band, int row)>;

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0; // millimetres
    QList<Element> elements;
    // Detail and sub-detail: the table object printed, one band per row; all
    // rows, or only the current one.
    ds::DataSet *data = nullptr;
    bool allRows = true;
    // Sub-detail: the rows of data that belong to a row of the detail band
    // before it; without it, every row data holds.
    std::function<QList<int>(int detailRow)> rowsFor;
    BandHook beforePrint;

    Element *element(const QString &name);
    Element &add(const Element &element)
    {
        elements << element;
        return elements.last();
    }
};

struct Layout {
    QString title;   // the document's title (and the PDF's default name)
    QString caption; // the preview window's title
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // millimetres
    // Bands of each kind in printing order. Detail bands follow one another;
    // the sub-detail bands print after each detail row.
    QList<Band> bands;

    Band &add(BandKind kind, double height)
    {
        Band band;
        band.kind = kind;
        band.height = height;
        bands << band;
        return bands.last();
    }
    Element *element(const QString &name);
    QSizeF pageSizeMm() const;
    double printableWidth() const;
};

} // namespace report
