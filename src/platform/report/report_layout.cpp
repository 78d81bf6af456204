#include "platform/report/report_layout.h"

namespace report {

Element *Band::element(const QString &name)
{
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
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

double Layout::printableWidth() const
{
    return pageSizeMm().width() - margins.left() - margins.right();
}

} // namespace report
