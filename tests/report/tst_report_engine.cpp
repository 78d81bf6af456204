// The band engine on its own: how bands flow over pages, sub-detail rows,
// page numbers and counts, the font substitutes.
#include "platform/dataset/dataset.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_fonts.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QFontDatabase>
#include <QTest>

using namespace report;

namespace {

// Builds an element with only its kind, name, rectangle and text set; every other member of
// Element keeps its default, so a Field element still needs its field or compute set afterwards,
// as ListLayout does.
Element Text(const QString &name, ElementKind kind, const QRectF &rect, const QString &text = QString())
{
    Element e;
    e.kind = kind;
    e.name = name;
    e.rect = rect;
    e.text = text;
    return e;
}

// Header 20, title 10, column header 5, detail rows, group footer 4,
// summary 6, footer 10 (millimetres).
Layout ListLayout(ds::DataSet *members, double rowHeight)
{
    Layout layout;
    layout.add(BandKind::PageHeader, 20).add(Text("header", ElementKind::Label, QRectF(0, 0, 50, 5), "Cabeçalho"));
    layout.add(BandKind::Title, 10).add(Text("title", ElementKind::Label, QRectF(0, 0, 50, 5), "Título"));
    layout.add(BandKind::ColumnHeader, 5).add(Text("columns", ElementKind::Label, QRectF(0, 0, 50, 5), "Nome"));
    // The detail band is bound to the member dataset, so the layout repeats it once for each row
    // of that dataset.
    Band &detail = layout.add(BandKind::Detail, rowHeight);
    detail.data = members;
    // Each detail copy reads the "nome" column of its row into an element named "row", which is
    // what the tests count per page.
    Element name = Text("row", ElementKind::Field, QRectF(5, 0, 80, 4));
    name.field = "nome";
    detail.add(name);
    layout.add(BandKind::GroupFooter, 4).add(Text("group", ElementKind::Label, QRectF(0, 0, 50, 4), "Fim"));
    layout.add(BandKind::Summary, 6).add(Text("summary", ElementKind::Field, QRectF(0, 0, 50, 4)));
    // The summary takes its text from compute rather than a column: the lambda ignores its row
    // argument and returns the dataset's row count when it runs. It holds the members pointer, so
    // the dataset has to outlive the layout. bands.last().elements.last() reaches the summary
    // element only because add appends both bands and elements.
    layout.bands.last().elements.last().compute = [members](int) { return QString::number(members->rowCount()); };
    Band &footer = layout.add(BandKind::PageFooter, 10);
    // The text of a PageNumber or PageCount element is a prefix to the number: " / " becomes " /
    // 3" on a three-page report, and "Página " becomes "Página 1" in landscapePage.
    footer.add(Text("number", ElementKind::PageNumber, QRectF(80, 2, 10, 4)));
    footer.add(Text("count", ElementKind::PageCount, QRectF(90, 2, 10, 4), " / "));
    return layout;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private slots:
    // Qt runs initTestCase once, before the first test, so the shared installation instance is
    // obtained before any ModuleFixture is built.
    void initTestCase() { TestInstallation::instance(); }

    // 277 mm between the margins: the first page holds 232 mm of rows, the
    // others 242 mm; a band taller than a page still prints, alone.
    void bandsFlowOverPages_data()
    {
        QTest::addColumn<int>("members");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // Even an empty dataset yields one page, which carries the header, title, column header,
        // closing bands and footer.
        QTest::newRow("no rows") << 0 << 10.0 << QList<int>{0};
        QTest::newRow("one row") << 1 << 10.0 << QList<int>{1};
        // 22 rows of 10 mm take 220 mm, and with the 4-mm group footer and the 6-mm summary reach
        // 230 mm, still within the 232 mm of the first page.
        QTest::newRow("rows and closing bands fit") << 22 << 10.0 << QList<int>{22};
        // 23 rows fill 230 mm and leave 2 mm, too little for the 4-mm group footer, so a second
        // page carries the closing bands and no rows.
        QTest::newRow("closing bands to a new page") << 23 << 10.0 << QList<int>{23, 0};
        // 23 rows on the first page (230 of 232 mm), 24 on the second (240 of 242 mm), and the
        // remaining 3 on the third.
        QTest::newRow("three pages") << 50 << 10.0 << QList<int>{23, 24, 3};
        // Each 300-mm row is taller than the 277-mm printable height, so each gets a page to
        // itself and the closing bands move on to a third page.
        QTest::newRow("taller than a page") << 2 << 300.0 << QList<int>{1, 1, 0};
    }
    void bandsFlowOverPages()
    {
        QFETCH(int, members);
        QFETCH(double, rowHeight);
        QFETCH(QList<int>, rowsPerPage);
        ModuleFixture f;
        // Names are zero-padded to two digits ("Sócio 01" … "Sócio 50"), so sorting by name gives
        // numeric order and the later name check can rebuild the expected sequence.
        for (int i = 1; i <= members; ++i)
            f.addMember(QString("Sócio %1").arg(i, 2, 10, QChar('0')));
        f->ztSocio->setSort("nome", ds::DataSet::Order::Ascending);
        Layout layout = ListLayout(f->ztSocio, rowHeight);
        const QList<Page> pages = AllPages(layout);
        // CountPages has to agree with the number of pages AllPages produces, since the page-count
        // text relies on it.
        QCOMPARE(CountPages(layout), int(pages.size()));
        QList<int> rows;
        QStringList names;
        for (const Page &page : pages) {
            const int total = int(pages.size());
            rows << int(page.named("row").size());
            for (const PlacedElement *e : page.named("row"))
                names << e->text;
            QCOMPARE(page.named("header").size(), 1);
            // The page header sits at the top-left corner of the printable area, 10 mm in from
            // each margin, on every page.
            QCOMPARE(page.named("header").first()->rect.topLeft(), QPointF(10, 10));
            QCOMPARE(page.named("columns").size(), 1);
            QCOMPARE(page.named("title").size(), page.number == 1 ? 1 : 0);
            QCOMPARE(page.named("number").first()->text, QString::number(page.number));
            QCOMPARE(page.named("count").first()->text, " / " + QString::number(total));
            // The 10-mm footer band sits on the bottom margin: 297 − 10 − 10 = 277, plus the
            // element's offset of 2 gives 279.
            QCOMPARE(page.named("number").first()->rect.top(), 297.0 - 10 - 10 + 2);
            // The group footer and summary close the last page only.
            QCOMPARE(page.named("group").size(), page.number == total ? 1 : 0);
            QCOMPARE(page.named("summary").size(), page.number == total ? 1 : 0);
            // Every element must end at or above 287 mm (297 less the bottom margin); 1e-6 absorbs
            // floating-point sums, and a row taller than 277 mm is exempt because it cannot fit
            // any page.
            for (const PlacedElement &e : page.items)
                QVERIFY2(e.rect.bottom() <= 287.0 + 1e-6 || rowHeight > 277, qPrintable(e.name));
        }
        QCOMPARE(rows, rowsPerPage);
        QCOMPARE(names.size(), members);
        for (int i = 0; i < members; ++i)
            QCOMPARE(names[i], QString("Sócio %1").arg(i + 1, 2, 10, QChar('0')));
        QCOMPARE(pages.last().named("summary").first()->text, QString::number(members));
        if (members > 0) // the first row right under the column header
            QCOMPARE(pages.first().named("row").first()->rect.top(), 10.0 + 20 + 10 + 5);
    }

    // Each detail row is followed by its own sub-detail rows, also across
    // a page break.
    void subDetailRowsFollowTheirDetail()
    {
        ModuleFixture f;
        for (const char *name : {"A", "B", "C", "D"})
            f.addMember(name);
        f->ztSocio->setSort("nome", ds::DataSet::Order::Ascending);
        Layout layout;
        Band &detail = layout.add(BandKind::Detail, 30);
        detail.data = f->ztSocio;
        Element d = Text("d", ElementKind::Field, QRectF(0, 0, 20, 5));
        d.field = "nome";
        detail.add(d);
        Band &sub = layout.add(BandKind::SubDetail, 30);
        sub.data = f->ztSocio;
        // For detail row n, rowsFor returns the indexes 0..n, so row C (index 2) gets the
        // sub-detail rows A, B and C.
        sub.rowsFor = [](int row) {
            QList<int> rows;
            for (int i = 0; i <= row; ++i)
                rows << i;
            return rows;
        };
        // The text "-" is a prefix to the field value, which is why sub-detail rows read "-A",
        // "-B" and so on.
        Element s = Text("s", ElementKind::Field, QRectF(0, 0, 20, 5), "-");
        s.field = "nome";
        sub.add(s);
        QStringList order;
        // LayOut hands each finished page to the sink as it is laid out, continues while the sink
        // returns true, and returns the number of pages.
        const int pages = LayOut(layout, [&](Page &page) {
            for (const PlacedElement &e : page.items)
                order << e.text;
            return true;
        });
        // Four detail rows plus 1 + 2 + 3 + 4 sub-detail rows give 14 bands, each detail
        // immediately followed by its own sub-details.
        QCOMPARE(order, QStringList({"A", "-A", "B", "-A", "-B", "C", "-A", "-B", "-C", "D", "-A", "-B", "-C", "-D"}));
        QCOMPARE(pages, 2); // 9 bands of 30 mm on a 277 mm page
    }

    // The consumer can stop the layout; pages are handed out one by one.
    void layoutStopsWhenTheSinkSaysSo()
    {
        ModuleFixture f;
        for (int i = 0; i < 100; ++i)
            f.addMember(QString("Sócio %1").arg(i));
        Layout layout = ListLayout(f->ztSocio, 10);
        int seen = 0;
        // Returning false on page 2 stops the layout there. At 10 mm per row, 100 members would
        // otherwise need five pages (23 rows on the first, then 24, 24, 24 and 5), so seen == 2
        // shows that no later page was produced.
        LayOut(layout, [&](Page &page) {
            ++seen;
            return page.number < 2;
        });
        QCOMPARE(seen, 2);
    }

    void landscapePage()
    {
        Layout layout;
        layout.orientation = QPageLayout::Landscape;
        layout.add(BandKind::PageFooter, 10).add(Text("number", ElementKind::PageNumber, QRectF(0, 0, 10, 4), "Página "));
        // Landscape swaps the A4 sides to 297 × 210 mm; 297 less two 10-mm margins leaves 277 mm
        // of printable width.
        QCOMPARE(layout.pageSizeMm().toSize(), QSize(297, 210));
        QCOMPARE(layout.printableWidth(), 277.0);
        const QList<Page> pages = AllPages(layout);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].items.first().text, "Página 1");
        // In landscape the footer sits at 210 − 10 margin − 10 band height = 190 mm, and the
        // element's own offset is 0.
        QCOMPARE(pages[0].items.first().rect.top(), 210.0 - 10 - 10);
    }

    // Families missing on this system print in metric-compatible faces.
    void fontSubstitutes_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        // The lookup ignores case: "arial" resolves exactly as "Arial" does.
        QTest::newRow("arial lower case") << "arial" << "Liberation Sans";
        QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
        QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
        QTest::newRow("Verdana") << "Verdana" << "DejaVu Sans";
        QTest::newRow("Tahoma") << "Tahoma" << "DejaVu Sans";
        // A family that is installed is returned unchanged rather than substituted.
        QTest::newRow("installed family kept") << "DejaVu Serif" << "DejaVu Serif";
    }
    void fontSubstitutes()
    {
        QFETCH(QString, family);
        QFETCH(QString, expected);
        // startsWith accepts a resolved family name that carries a suffix after the expected one;
        // the next line then requires that exact resolved name to be installed.
        QVERIFY(ResolvedFamily(family).startsWith(expected));
        QVERIFY(QFontDatabase::families().contains(ResolvedFamily(family)));
        // Arial's substitute keeps Arial's widths: "Tesselmar" at 10 points.
        if (family == "Arial")
            QVERIFY(qAbs(TextWidthMm(Font{family, 10, false, false}, "Tesselmar") - 16.4) < 0.5);
    }
};

// QTEST_MAIN generates main() to run every private slot; the .moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
