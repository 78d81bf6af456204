/*
 * Builds report elements and finds them by name. Each factory starts from a more general one and
 * sets what differs: a block is a label made rich text, and labels and fields are text elements.
 * Lookups search the bands in order. The page size in millimetres swaps width and height for
 * landscape.
 */
#include "platform/report/report_layout.h"

namespace report {

Element *Band::element(const QString &name)
{
    // Returns the first element with the name, so a later element with the same name is never
    // found here.
    for (Element &e : elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

Element *Layout::element(const QString &name)
{
    for (Band &band : bands)
        if (Element *e = band.element(name))
            return e;
    return nullptr;
}

QSizeF Layout::pageSizeMm() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    // QPageSize sizes are portrait, so landscape swaps the sides: A4 at 210×297 becomes 297×210.
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

double Layout::printableWidth() const
{
    return pageSizeMm().width() - margins.left() - margins.right();
}

Element TextElement(ElementKind kind, const QRectF &rect, const Font &font, Qt::Alignment align)
{
    Element e;
    e.kind = kind;
    e.rect = rect;
    e.font = font;
    e.align = align;
    return e;
}

Element LabelElement(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align)
{
    Element e = TextElement(ElementKind::Label, rect, font, align);
    e.text = text;
    return e;
}

Element BlockElement(const QRectF &rect, const QString &text, const Font &font)
{
    Element e = LabelElement(rect, text, font, Qt::AlignLeft | Qt::AlignTop);
    e.kind = ElementKind::RichText;
    return e;
}

Element BoxElement(const QRectF &rect, const QColor &fill, double penMm)
{
    Element e;
    e.kind = ElementKind::Rectangle;
    e.rect = rect;
    e.fill = fill;
    e.frame = true;
    e.penMm = penMm;
    return e;
}

Element FieldElement(const QRectF &rect, ds::DataSet *data, const QString &field, const Font &font,
                     Qt::Alignment align)
{
    Element e = TextElement(ElementKind::Field, rect, font, align);
    e.name = field;
    e.data = data;
    e.field = field;
    return e;
}

} // namespace report
