/*
 * Lays a report out in one pass over the layout's bands. Producer keeps the current height on the
 * page and starts each page with its headers, title and column headers. It places detail and
 * sub-detail rows, group footers and summaries in band order. On overflow it closes the page with
 * its footers and hands it to the sink before starting the next. Page counts need the total before
 * any page is placed, so LayOut runs a counting pass first when the layout shows one.
 */
#include "platform/report/report_engine.h"

#include "platform/dataset/dataset.h"

namespace report {

QList<const PlacedElement *> Page::named(const QString &name) const
{
    QList<const PlacedElement *> found;
    for (const PlacedElement &item : items)
        if (item.name == name)
            found << &item;
    return found;
}

QStringList Page::texts() const
{
    QStringList result;
    for (const PlacedElement &item : items)
        if (!item.text.isEmpty())
            result << item.text;
    return result;
}

namespace {

class Producer {
public:
    Producer(Layout &layout, const PageSink &sink, int totalPages)
        : layout_(layout), sink_(sink), total_(totalPages)
    {
        const QSizeF size = layout.pageSizeMm();
        top_ = layout.margins.top();
        // The body ends above all page footers taken together, so body bands never run into them.
        bottom_ = size.height() - layout.margins.bottom();
        for (const Band &band : layout.bands)
            if (band.kind == BandKind::PageFooter)
                bottom_ -= band.height;
    }

    int run()
    {
        startPage();
        for (Band &band : layout_.bands) {
            if (stopped_)
                break;
            // Headers, title and footers are placed by startPage and finishPage, and sub-details
            // by printDetail, so only these kinds are placed here.
            if (band.kind == BandKind::Detail)
                printDetail(band);
            else if (band.kind == BandKind::GroupFooter || band.kind == BandKind::Summary)
                place(band, -1, true);
        }
        if (!stopped_)
            finishPage();
        return pageNumber_;
    }

private:
    static QList<int> rowsOf(const Band &band)
    {
        QList<int> rows;
        // A band with no dataset prints once. An inactive or empty dataset prints nothing, and a
        // band not over all rows prints only its current record.
        if (!band.data) {
            rows << -1;
            return rows;
        }
        if (!band.data->isActive() || band.data->rowCount() == 0)
            return rows;
        if (!band.allRows) {
            if (band.data->recNo() >= 0)
                rows << band.data->recNo();
            return rows;
        }
        const int n = band.data->rowCount();
        rows.reserve(n);
        for (int i = 0; i < n; ++i)
            rows << i;
        return rows;
    }

    void printDetail(Band &detail)
    {
        // The detail's index comes from its address, and its sub-details are the SubDetail bands
        // that directly follow it.
        const int index = int(&detail - layout_.bands.data());
        QList<Band *> subs;
        for (int i = index + 1; i < layout_.bands.size() && layout_.bands[i].kind == BandKind::SubDetail; ++i)
            subs << &layout_.bands[i];
        for (int row : rowsOf(detail)) {
            if (stopped_)
                return;
            place(detail, row, true);
            for (Band *sub : subs)
                for (int subRow : sub->rowsFor ? sub->rowsFor(row) : rowsOf(*sub)) {
                    if (stopped_)
                        return;
                    place(*sub, subRow, true);
                }
        }
    }

    void startPage()
    {
        page_ = Page();
        page_.number = ++pageNumber_;
        y_ = top_;
        for (Band &band : layout_.bands)
            if (band.kind == BandKind::PageHeader)
                place(band, -1, false);
        if (page_.number == 1)
            for (Band &band : layout_.bands)
                if (band.kind == BandKind::Title)
                    place(band, -1, false);
        for (Band &band : layout_.bands)
            if (band.kind == BandKind::ColumnHeader)
                place(band, -1, false);
        // place compares against this height to tell whether the page holds any body band yet.
        pageBodyTop_ = y_;
    }

    void finishPage()
    {
        y_ = bottom_;
        for (Band &band : layout_.bands)
            if (band.kind == BandKind::PageFooter)
                place(band, -1, false);
        if (!sink_(page_))
            stopped_ = true;
    }

    // Places a band at the current height; a band that does not fit goes to
    // a new page (unless the page holds nothing else, so a band taller than
    // a page still prints once).
    void place(Band &band, int row, bool breakable)
    {
        // The 1e-6 margin absorbs rounding in millimetre sums. With the body ending at 280, y at
        // 270 and a band 15 high, 285 is past the end and a new page starts; on a page with no
        // body band yet, the band is placed anyway.
        if (breakable && y_ + band.height > bottom_ + 1e-6 && y_ > pageBodyTop_ + 1e-6) {
            finishPage();
            if (stopped_)
                return;
            startPage();
        }
        // beforePrint runs after the break is decided, so a height it sets moves the next band but
        // did not count toward this band's fit.
        if (band.beforePrint)
            band.beforePrint(band, row);
        const QPointF origin(layout_.margins.left(), y_);
        for (const Element &e : band.elements)
            page_.items << placed(band, e, row, origin);
        y_ += band.height;
    }

    PlacedElement placed(const Band &band, const Element &e, int row, QPointF origin) const
    {
        PlacedElement p;
        p.kind = e.kind;
        p.name = e.name;
        p.rect = e.rect.translated(origin);
        p.font = e.font;
        p.align = e.align;
        p.textColor = e.textColor;
        p.fill = e.fill;
        p.frame = e.frame;
        p.penMm = e.penMm;
        p.penStyle = e.penStyle;
        p.lineColor = e.lineColor;
        switch (e.kind) {
        case ElementKind::Label:
            p.text = e.text;
            break;
        case ElementKind::Field:
        case ElementKind::RichText:
            p.text = e.text + fieldText(band, e, row);
            break;
        case ElementKind::Image:
            p.image = e.image;
            break;
        case ElementKind::PageNumber:
            p.text = e.text + QString::number(page_.number);
            break;
        case ElementKind::PageCount:
            p.text = e.text + QString::number(total_);
            break;
        case ElementKind::Rectangle:
        case ElementKind::Line:
            break;
        }
        return p;
    }

    static QString fieldText(const Band &band, const Element &e, int row)
    {
        // An element's own dataset replaces the band's and is read at its current record, since
        // the band's row numbers belong to the band's dataset.
        ds::DataSet *data = e.data ? e.data : band.data;
        int at = row;
        if (data && data != band.data)
            at = data->recNo();
        // A compute function is called even when the row is -1 or out of range.
        if (e.compute)
            return e.compute(at);
        if (!data || !data->isActive() || at < 0 || at >= data->rowCount())
            return QString();
        return data->displayText(at, e.field);
    }

    Layout &layout_;
    const PageSink &sink_;
    int total_;
    Page page_;
    int pageNumber_ = 0;
    double top_ = 0, bottom_ = 0, y_ = 0, pageBodyTop_ = 0;
    bool stopped_ = false;
};

bool HasPageCount(const Layout &layout)
{
    for (const Band &band : layout.bands)
        for (const Element &e : band.elements)
            if (e.kind == ElementKind::PageCount)
                return true;
    return false;
}

} // namespace

int CountPages(Layout &layout)
{
    const PageSink discard = [](Page &) { return true; };
    return Producer(layout, discard, 0).run();
}

int LayOut(Layout &layout, const PageSink &sink)
{
    // With a page count the whole layout runs twice, so beforePrint and compute functions are
    // called twice for each band.
    const int total = HasPageCount(layout) ? CountPages(layout) : 0;
    return Producer(layout, sink, total).run();
}

QList<Page> AllPages(Layout &layout)
{
    QList<Page> pages;
    LayOut(layout, [&pages](Page &page) {
        // The sink gets the page by reference, so it can be moved out; the producer starts each
        // page afresh.
        pages << std::move(page);
        return true;
    });
    return pages;
}

} // namespace report
