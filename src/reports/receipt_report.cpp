/*
 * Lays out a receipt page from a receipts table. It holds the association heading, the title, the
 * number and value boxes, the stored amount text, the issue date and the footer lines, then a
 * dotted cut line and the same elements again 138 mm lower as the duplicate. ReceiptCopy builds
 * the upper copy's element list once, and receiptSheet places it twice in a single detail band.
 * Before printing, receiptSheet runs the heading's own preparation and copies the fitted name font
 * and the logo image onto both copies. The two public functions differ only in whether the "2ª
 * via" mark is added.
 */
#include "reports/receipt_report.h"

#include "data/data_module.h"
#include "platform/dataset/dataset.h"
#include "receipts/receipt_table.h"
#include "reports/report_bands.h"

#include <memory>

namespace reports {

using report::Band;
using report::BandKind;
using report::Element;
using report::ElementKind;
using report::Font;

namespace {

const QColor Shade(220, 220, 220);

Element Text(ElementKind kind, const QString &name, const QRectF &rect, const Font &font,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    Element e = report::TextElement(kind, rect, font, align);
    e.name = name;
    return e;
}

Element Label(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return report::LabelElement(rect, text, font, align);
}

Element Field(ds::DataSet *receipts, const QString &field, const QRectF &rect, const Font &font, Qt::Alignment align)
{
    return report::FieldElement(rect, receipts, field, font, align);
}

Element Bar(const QRectF &rect)
{
    Element e;
    e.kind = ElementKind::Rectangle;
    e.rect = rect;
    e.fill = Qt::black;
    return e;
}

// A shaded box with its caption at the left and a receipt field centred in
// the rest of it.
void AddBox(QList<Element> &copy, ds::DataSet *receipts, const QRectF &rect, const QString &caption,
            const QString &field)
{
    // The framed, shaded box goes first so the caption and field are drawn over it. The caption
    // takes 9 mm after a 1 mm inset, and the field fills the rest less 1 mm: for the "Nº" box at
    // 150.3, 37 wide, the field runs from 160.3 to 186.3.
    Element box;
    box.kind = ElementKind::Rectangle;
    box.rect = rect;
    box.fill = Shade;
    box.frame = true;
    box.penMm = 0.15;
    copy << box;
    copy << Label(QRectF(rect.left() + 1.0, rect.top(), 9.0, rect.height()), caption, Verdana(8, true));
    copy << Field(receipts, field, rect.adjusted(10.0, 0, -1.0, 0), Arial(10), Qt::AlignCenter);
}

// One copy of the receipt, in band coordinates of the upper copy.
QList<Element> ReceiptCopy(const Band &heading, ds::DataSet *receipts, bool secondCopy)
{
    // Starts from a copy of the heading's elements, so the receipt can carry the heading twice
    // without sharing elements.
    QList<Element> copy = heading.elements;
    copy << Bar(QRectF(0, 33.9, 190, 1.1));
    copy << Text(ElementKind::Label, QStringLiteral("titulo"), QRectF(2.9, 41.5, 43.7, 11.4), Verdana(26),
                 Qt::AlignCenter);
    copy.last().text = QStringLiteral("RECIBO");
    // The mark is added to the element list that both copies are made from, so the duplicate
    // carries "2ª via" too.
    if (secondCopy) {
        copy << Text(ElementKind::Label, QStringLiteral("segunda_via"), QRectF(48.0, 41.5, 40.0, 11.4),
                     Verdana(14, true));
        copy.last().text = QStringLiteral("2ª via");
    }
    AddBox(copy, receipts, QRectF(150.3, 41.5, 37.0, 6.3), QStringLiteral("Nº"), QStringLiteral("id"));
    AddBox(copy, receipts, QRectF(150.3, 47.6, 37.0, 6.3), QStringLiteral("Valor"), QStringLiteral("total_total"));

    // The stored text, its CR LF line ends as lines of the block.
    Element text = Text(ElementKind::RichText, QStringLiteral("montante_extenso"), QRectF(4.0, 55.8, 182.6, 46.8),
                        Font{QStringLiteral("Microsoft Sans Serif"), 7, false, false},
                        Qt::AlignLeft | Qt::AlignTop);
    text.data = receipts;
    // Returns empty when the receipts are closed or the row is out of range.
    text.compute = [receipts](int row) {
        if (!receipts->isActive() || row < 0 || row >= receipts->rowCount())
            return QString();
        QString stored = receipts->value(row, QStringLiteral("montante_extenso")).toString();
        // CR LF must be replaced before a lone CR; in the other order "\r\n" would become "\n\n"
        // and print a blank line.
        stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        stored.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return stored;
    };
    copy << text;

    copy << Label(QRectF(134.9, 105.0, 29.0, 4.5), QStringLiteral("Data de Emissão:"), Arial(10),
                  Qt::AlignRight | Qt::AlignVCenter);
    copy << Field(receipts, QStringLiteral("data_emisao"), QRectF(164.3, 105.0, 23.0, 4.5), Arial(9, true),
                  Qt::AlignRight | Qt::AlignVCenter);
    copy << Bar(QRectF(0, 116.4, 190, 0.3));
    copy << Label(QRectF(1.6, 120.1, 50.0, 5.5), QStringLiteral("Tesselmar"), Verdana(12, true));
    copy << Label(QRectF(145.5, 122.5, 44.5, 4.0), QStringLiteral("Processado por Computador"), Verdana(8));
    return copy;
}

} // namespace

namespace {

report::Layout receiptSheet(ds::DataSet *given, bool secondCopy)
{
    // Null uses the receipts table from ReceiptTable().
    ds::DataSet *receipts = given ? given : &ReceiptTable();
    report::Layout layout = NewLayout(QStringLiteral("Recibo"), QStringLiteral("Ficha de Impressão - Recibo"));

    // The association heading of every report, here once in each copy: its
    // band is kept aside so that its own rule fits the name and loads the
    // logo, and both copies take the result.
    report::Layout headingLayout;
    // Built in a layout of its own and held by a shared pointer, so the beforePrint below keeps
    // the heading alive after this function returns.
    auto heading = std::make_shared<Band>(AddAssociationHeading(headingLayout, DM()->ztAssociacao));

    // Printed once, with or without a receipt: the band has no rows of its
    // own and its fields read the current receipt.
    Band &detail = layout.add(BandKind::Detail, 265.9);
    const QList<Element> upper = ReceiptCopy(*heading, receipts, secondCopy);
    detail.elements = upper;

    Element cut;
    cut.kind = ElementKind::Line;
    cut.name = QStringLiteral("linha_duplicado");
    cut.rect = QRectF(QPointF(0, 132.6), QPointF(190, 132.6));
    cut.penMm = 0.3;
    cut.penStyle = Qt::DotLine;
    detail.add(cut);
    Element duplicate = Label(QRectF(0, 133.1, 190, 3.2), QStringLiteral("DUPLICADO"), Verdana(7), Qt::AlignCenter);
    duplicate.name = QStringLiteral("duplicado");
    detail.add(duplicate);

    // Each element is taken by value, moved down ReceiptCopyOffset and added, leaving upper's
    // positions unchanged.
    for (Element e : upper) {
        e.rect.translate(0, ReceiptCopyOffset);
        detail.add(e);
    }

    detail.beforePrint = [heading](Band &band, int) {
        if (heading->beforePrint)
            heading->beforePrint(*heading, -1);
        const Element *name = heading->element(QStringLiteral("nome_associacao"));
        const Element *logo = heading->element(QStringLiteral("logo"));
        for (Element &e : band.elements) {
            // Matching by name updates both copies, since the duplicate's elements keep the upper
            // copy's names.
            if (name && e.name == name->name)
                e.font = name->font;
            else if (logo && e.name == logo->name)
                e.image = logo->image;
        }
    };
    return layout;
}

} // namespace

report::Layout ReceiptSheet(ds::DataSet *given) { return receiptSheet(given, false); }

report::Layout ReceiptSecondCopySheet(ds::DataSet *given) { return receiptSheet(given, true); }

} // namespace reports
