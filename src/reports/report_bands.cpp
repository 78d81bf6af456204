/*
 * Builds the bands and cells that the register's printed reports share, out of report::Element
 * values placed in millimetres. Small local helpers make text, label, field, rectangle and line
 * elements, and the public functions add them to the bands of a report::Layout. The association
 * heading attaches a beforePrint callback. On each page it shrinks the association's name to fit
 * its label, and it reloads the logo only when the file path changes. Fields given a null data set
 * are bound to the band's own data set, which is how list rows and value cells follow the rows
 * being printed.
 */
#include "reports/report_bands.h"

#include "platform/dataset/dataset.h"
#include "platform/globals.h"
#include "platform/report/report_fonts.h"

#include <QFile>

#include <memory>

namespace reports {

using report::Band;
using report::BandKind;
using report::Element;
using report::ElementKind;
using report::Font;

namespace {

const QColor Shade(220, 220, 220);
// Per-side inset in millimetres, used by Inner and, for rich fields, also at top and bottom.
constexpr double Padding = 0.8; // text inside a framed cell

Element Text(ElementKind kind, const QRectF &rect, const Font &font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return report::TextElement(kind, rect, font, align);
}

Element Label(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return report::LabelElement(rect, text, font, align);
}

Element Field(const QRectF &rect, ds::DataSet *data, const QString &field, const Font &font,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return report::FieldElement(rect, data, field, font, align);
}

Element Box(const QRectF &rect, const QColor &fill, bool frame)
{
    Element e;
    e.kind = ElementKind::Rectangle;
    e.rect = rect;
    e.fill = fill;
    e.frame = frame;
    return e;
}

// A zero-width rectangle from top to bottom at x, drawn with a thin 0.15 mm pen.
Element Rule(double x, double top, double bottom)
{
    Element e;
    e.kind = ElementKind::Line;
    e.rect = QRectF(QPointF(x, top), QPointF(x, bottom));
    e.penMm = 0.15;
    return e;
}

// Only left and right shrink; for example, a 20 mm cell leaves 18.4 mm for its text.
QRectF Inner(const QRectF &rect) { return rect.adjusted(Padding, 0, -Padding, 0); }

} // namespace

Font Arial(double points, bool bold) { return Font{QStringLiteral("Arial"), points, bold, false}; }
Font Verdana(double points, bool bold) { return Font{QStringLiteral("Verdana"), points, bold, false}; }

report::Layout NewLayout(const QString &title, const QString &caption)
{
    report::Layout layout;
    layout.title = title;
    layout.caption = caption;
    return layout;
}

QString LogoFile(ds::DataSet *association)
{
    // No path when there is no association, its table is closed, or it has no current row. The
    // heading then shows no logo.
    if (!association || !association->isActive() || association->recNo() < 0)
        return QString();
    return AppDir() + QStringLiteral("AppData/logotipos/") + association->value(QStringLiteral("id")).toString() +
           QStringLiteral(".jpg");
}

QString PhotoFile(const QString &memberId)
{
    return AppDir() + QStringLiteral("AppData/fotografias/") + memberId + QStringLiteral(".jpg");
}

QImage LoadPicture(const QString &path)
{
    // A missing file gives a null QImage instead of an attempt to read it.
    if (path.isEmpty() || !QFile::exists(path))
        return QImage();
    return QImage(path);
}

Band &AddAssociationHeading(report::Layout &layout, ds::DataSet *association, double nameFloor)
{
    Band &band = layout.add(BandKind::PageHeader, 35.7);
    Element logo;
    logo.kind = ElementKind::Image;
    logo.name = QStringLiteral("logo");
    logo.rect = QRectF(2.9, 2.4, 29.1, 29.1);
    band.add(logo);
    // Named so that beforePrint can find it and shrink its font.
    Element &name = band.add(Field(QRectF(34.4, 5.6, 99.2, 4.6), association, QStringLiteral("nome"), Verdana(10, true)));
    name.name = QStringLiteral("nome_associacao");
    Element morada = Field(QRectF(34.4, 10.6, 79.4, 9.3), association, QStringLiteral("morada"), Verdana(8));
    morada.kind = ElementKind::RichText;
    band.add(morada);
    band.add(Field(QRectF(34.4, 20.4, 20.0, 4.0), association, QStringLiteral("codigo_postal"), Verdana(8)));
    band.add(Field(QRectF(54.8, 20.4, 59.0, 4.0), association, QStringLiteral("localidade"), Verdana(8)));
    band.add(Field(QRectF(34.4, 24.6, 79.4, 4.0), association, QStringLiteral("email"), Verdana(8)));
    const struct {
        double top;
        const char *label, *field;
    } contacts[] = {{7.9, "N.I.F:", "nif"}, {12.7, "Telef.", "telefone"}, {17.5, "Telem.", "telemovel"}, {22.2, "Fax.", "fax"}};
    for (const auto &c : contacts) {
        band.add(Label(QRectF(141.0, c.top, 13.0, 4.0), QString::fromUtf8(c.label), Verdana(8, true)));
        band.add(Field(QRectF(154.0, c.top, 36.0, 4.0), association, QString::fromLatin1(c.field), Verdana(8)));
    }
    // Held through a shared pointer because the callback is stored as a copy, and the last path
    // must persist across pages.
    auto loaded = std::make_shared<QString>(); // the logo is read once, not on every page
    band.beforePrint = [association, nameFloor, loaded](Band &b, int) {
        if (Element *label = b.element(QStringLiteral("nome_associacao"))) {
            const QString text = association && association->isActive() && association->recNo() >= 0
                                     ? association->displayText(QStringLiteral("nome"))
                                     : QString();
            // Lowers the size a point at a time, clamped at nameFloor. For example, a 10-point
            // name with floor 7 tries 9, 8, then 7, and stops at 7 even if it is still too wide.
            // The reduced size stays on the element for later pages.
            while (report::TextWidthMm(label->font, text) > label->rect.width() && label->font.pointSize > nameFloor)
                label->font.pointSize = qMax(nameFloor, label->font.pointSize - 1);
        }
        if (Element *image = b.element(QStringLiteral("logo"))) {
            const QString path = LogoFile(association);
            // An empty path is always applied, so the image is cleared when there is no logo.
            // Otherwise the file is read only when the path differs from the last one loaded.
            if (path != *loaded || path.isEmpty()) {
                *loaded = path;
                image->image = LoadPicture(path);
            }
        }
    };
    return band;
}

Band &AddTitle(report::Layout &layout, const QString &title, double height)
{
    Band &band = layout.add(BandKind::Title, height);
    // Spans the full printable width, so AlignCenter centres it on the page.
    Element &e = band.add(Label(QRectF(0, 4.0, layout.printableWidth(), 8.0), title, Verdana(18, true), Qt::AlignCenter));
    e.name = QStringLiteral("titulo");
    return band;
}

Band &AddPageFooter(report::Layout &layout)
{
    Band &band = layout.add(BandKind::PageFooter, 10.6);
    band.add(Label(QRectF(1.3, 2.5, 40.0, 6.0), QStringLiteral("Tesselmar"), Verdana(12, true)));
    // Right-aligned in a box ending at 94.8 mm, so the number sits just before n_paginas at 95 mm.
    Element number = Text(ElementKind::PageNumber, QRectF(74.8, 3.3, 20.0, 4.5), Verdana(8), Qt::AlignRight | Qt::AlignVCenter);
    number.name = QStringLiteral("pagina");
    band.add(number);
    // Left empty here; SetPageCount writes " / N" into it once the pages are counted.
    Element &count = band.add(Label(QRectF(95.0, 3.3, 25.0, 4.5), QString(), Verdana(8)));
    count.name = QStringLiteral("n_paginas");
    band.add(Label(QRectF(145.8, 3.3, 44.2, 4.5), QStringLiteral("Processado por Computador"), Verdana(8)));
    return band;
}

void AddLabelCell(Band &band, const QRectF &rect, const QString &text, const Font &font)
{
    band.add(Box(rect, Shade, true));
    band.add(Label(Inner(rect), text, font, Qt::AlignCenter));
}

void AddValueCell(Band &band, const QRectF &rect, const QString &field, const Font &font, ds::DataSet *data, bool rich,
                  Qt::Alignment align)
{
    band.add(Box(rect, QColor(Qt::white), true));
    // Rich fields also lose Padding at top and bottom and align top-left, so wrapped lines start
    // in the cell's corner. The align argument only affects plain fields.
    Element e = Field(rich ? Inner(rect).adjusted(0, Padding, 0, -Padding) : Inner(rect), data, field, font,
                      rich ? Qt::AlignLeft | Qt::AlignTop : align);
    if (rich)
        e.kind = ElementKind::RichText;
    band.add(e);
}

void AddColumnHeadings(Band &band, const QList<ListColumn> &columns, const Font &font, double top, double height)
{
    // A height of 0 or less takes the band's full height.
    const double h = height > 0 ? height : band.height;
    for (const ListColumn &c : columns)
        AddLabelCell(band, QRectF(c.left, top, c.width, h), c.heading, font);
}

void AddListRow(Band &band, const QList<ListColumn> &columns, const Font &font, bool framed)
{
    for (const ListColumn &c : columns) {
        if (framed) {
            Element box = Box(QRectF(c.left, 0, c.width, band.height), QColor(), true);
            // Framed cells use the same thin pen as the rules.
            box.penMm = 0.15;
            band.add(box);
        } else {
            // Unframed rows draw both edges of each column, so where one column's right edge meets
            // the next one's left, two lines coincide.
            band.add(Rule(c.left, 0, band.height));
            band.add(Rule(c.left + c.width, 0, band.height));
        }
        // Null data binds each field to the band's data set, that is, the row being printed.
        band.add(Field(Inner(QRectF(c.left, 0, c.width, band.height)), nullptr, c.field, font,
                       (c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
    }
}

} // namespace reports
