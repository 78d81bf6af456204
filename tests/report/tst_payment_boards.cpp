// The payment boards: the rows filled from an activity's dues of a year
// (monthly and annual), their printed pages and PDF text, the blank board,
// and the set-up window's lists, print paths and accessibility.
#include "app/window_classes.h"
#include "platform/dataset/dataset.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_engine.h"
#include "reports/payment_board_data.h"
#include "reports/payment_board_reports.h"
#include "reports/payment_board_window.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/pictures.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using report::Page;
using report::PlacedElement;

namespace {

const char *const Months[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

QString PdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A due stored as the program's own tool bar stores it (a joining fee, an
// annual due), with the amount owed as given.
void InsertDue(ModuleFixture &f, qint64 activity, qint64 member, int year, const QString &mes, int mesNum,
               double amount, double paid = 0)
{
    f->_db.exec("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, id_pagamento_tipo, id_pagamento_opcao, "
                "ano, mes, mes_num, montante, total_pago, total_divida, desconto, total_total, data_pagamento, enabled) "
                "VALUES (?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, 0, ?, NULL, 0)",
                {f->ztAssociacao->value("id"), activity, member, year, mes, mesNum, amount, paid, amount - paid, amount});
}

// The board's rows by member name: field → display text.
QHash<QString, QHash<QString, QString>> BoardRows()
{
    QHash<QString, QHash<QString, QString>> rows;
    ds::DataSet &board = *DM()->RxQuadroContas;
    for (int r = 0; r < board.rowCount(); ++r) {
        QHash<QString, QString> &row = rows[board.value(r, "socio_nome").toString()];
        for (const ds::Field &field : board.fields())
            row[field.name] = board.displayText(r, field.name);
    }
    return rows;
}

// Ana paid 4 of a 10 € January due and owes February; Bruno has a December
// due and a joining fee in the year; Carla has dues only from March; Duarte
// none. Other years and annual dues stay off the monthly board.
struct Club {
    qint64 activity = 0;
    qint64 ana = 0, bruno = 0, carla = 0, duarte = 0;
};

Club MakeClub(ModuleFixture &f)
{
    Club c;
    f.addAssociation();
    c.activity = f.addActivity("Natação");
    c.ana = f.addMember("Ana");
    c.bruno = f.addMember("Bruno");
    c.carla = f.addMember("Carla");
    c.duarte = f.addMember("Duarte");
    f.addEnrolment(c.activity, c.ana);
    f.addDue(2025, 1, 10, 4);
    f.addDue(2025, 2, 10);
    f.addDue(2024, 3, 99);
    InsertDue(f, c.activity, c.ana, 2025, "Anual", 1, 120);
    f.addEnrolment(c.activity, c.bruno);
    f.addDue(2025, 12, 10, 10);
    InsertDue(f, c.activity, c.bruno, 2025, "JOIA", 12, 25);
    f.addEnrolment(c.activity, c.carla);
    for (int m = 3; m <= 12; ++m)
        f.addDue(2025, m, 10);
    f.addEnrolment(c.activity, c.duarte);
    f->ztModalidade->locate("id", c.activity);
    return c;
}

} // namespace

class TestPaymentBoards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }
    void cleanup()
    {
        prompt::SetDialogRunner({});
        prompt::SetSaveFileChooser({});
    }

    void monthlyBoardCellsAndTotals()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        // A month number outside the year has no cell and stays out of the totals.
        InsertDue(f, c.activity, c.duarte, 2025, "Extra", 13, 50);
        QCOMPARE(FillPaymentBoard(PaymentBoardKind::Monthly, *f->ztModalidade_Socio, c.activity, 2025), 4);
        const auto rows = BoardRows();
        QCOMPARE(rows.size(), 4);

        const auto &ana = rows["Ana"];
        QCOMPARE(ana["JAN_divida"], "6,00 €");
        QCOMPARE(ana["JAN_pago"], "4,00 €");
        QCOMPARE(ana["FEV_divida"], "10,00 €");
        QCOMPARE(ana["MAR_divida"], "0,00 €"); // the other year's March stays off
        QCOMPARE(ana["Total_divida"], "16,00 €"); // the annual due stays off
        QCOMPARE(ana["Total_pago"], "4,00 €");
        QCOMPARE(ana["ano"], "2025");

        // The December due (paid) and a joining fee stored under December
        // share December's cells, which add them up as the totals do.
        const auto &bruno = rows["Bruno"];
        QCOMPARE(bruno["DEZ_divida"], "25,00 €");
        QCOMPARE(bruno["DEZ_pago"], "10,00 €");
        QCOMPARE(bruno["Total_divida"], "25,00 €");
        QCOMPARE(bruno["Total_pago"], "10,00 €");

        const auto &carla = rows["Carla"];
        QCOMPARE(carla["JAN_divida"], "0,00 €");
        QCOMPARE(carla["FEV_divida"], "0,00 €");
        QCOMPARE(carla["FEV_pago"], "0,00 €");
        for (int m = 2; m < 12; ++m)
            QCOMPARE(carla[QString(Months[m]) + "_divida"], "10,00 €");
        QCOMPARE(carla["Total_divida"], "100,00 €");

        for (const QString &field : rows["Duarte"].keys())
            if (field != "socio_nome" && field != "ano")
                QCOMPARE(rows["Duarte"][field], "0,00 €");

        // The printed board: one block per member, the cells under their
        // months, owed in dark red and paid in green.
        report::Layout layout = reports::MonthlyPaymentBoard(nullptr);
        QCOMPARE(layout.orientation, QPageLayout::Landscape);
        const QList<Page> pages = report::AllPages(layout);
        QCOMPARE(pages.size(), 1);
        const Page &page = pages.first();
        QCOMPARE(page.named("socio_nome").size(), 4);
        // The title names the activity and the year.
        QCOMPARE(page.named("titulo").first()->text, "Quadro de Pagamento de Quotas - Natação - 2025");
        const QStringList texts = page.texts();
        for (const char *heading : {"SÓCIO NOME", "JAN", "DEZ", "TOTAIS"})
            QVERIFY2(texts.contains(QString::fromUtf8(heading)), heading);
        int anaRow = -1;
        for (int i = 0; i < 4; ++i)
            if (page.named("socio_nome")[i]->text == "Ana")
                anaRow = i;
        QVERIFY(anaRow >= 0);
        const PlacedElement *jan = page.named("JAN_divida")[anaRow];
        const PlacedElement *janPaid = page.named("JAN_pago")[anaRow];
        QCOMPARE(jan->text, "6,00 €");
        QCOMPARE(janPaid->text, "4,00 €");
        QCOMPARE(jan->textColor, QColor(0x80, 0, 0));
        QCOMPARE(janPaid->textColor, QColor(0, 0x80, 0));
        QCOMPARE(jan->rect.left(), 10 + 53.2);
        QCOMPARE(page.named("DEZ_divida")[anaRow]->rect.left(), 10 + 53.2 + 11 * 17.2);
        QCOMPARE(janPaid->rect.top() - jan->rect.top(), 6.9 - 1.1);
        QCOMPARE(page.named("Total_divida")[anaRow]->text, "16,00 €");
        QCOMPARE(jan->font.family, "Arial");
        QCOMPARE(jan->font.pointSize, 8.0);
        // The board's footer sits at the bottom of the landscape page.
        QCOMPARE(page.named("n_paginas").first()->rect.top(), 210 - 10 - 10.6 + 3.3);

        // An activity without enrolments: an empty board that still names its activity and year.
        const qint64 sailing = f.addActivity("Vela");
        f->ztModalidade->locate("id", sailing);
        QCOMPARE(FillPaymentBoard(PaymentBoardKind::Monthly, *f->ztModalidade_Socio, sailing, 2024), 0);
        report::Layout empty = reports::MonthlyPaymentBoard(nullptr);
        const Page emptyPage = report::AllPages(empty).first();
        QVERIFY(emptyPage.named("socio_nome").isEmpty());
        QCOMPARE(emptyPage.named("titulo").first()->text, "Quadro de Pagamento de Quotas - Vela - 2024");
    }

    // A monthly board through a month: the later months' cells empty, the
    // totals those of the months shown, the title naming the last month;
    // the next whole-year board is whole again.
    void monthlyBoardThroughAMonth()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        QCOMPARE(FillPaymentBoard(PaymentBoardKind::Monthly, *f->ztModalidade_Socio, c.activity, 2025, 3), 4);
        auto rows = BoardRows();
        QCOMPARE(rows["Ana"]["FEV_divida"], "10,00 €");
        QCOMPARE(rows["Ana"]["Total_divida"], "16,00 €");
        QCOMPARE(rows["Carla"]["MAR_divida"], "10,00 €");
        QCOMPARE(rows["Carla"]["ABR_divida"], "");
        QCOMPARE(rows["Carla"]["Total_divida"], "10,00 €");
        QCOMPARE(rows["Bruno"]["DEZ_divida"], ""); // the December due and joining fee stay off
        QCOMPARE(rows["Bruno"]["DEZ_pago"], "");
        QCOMPARE(rows["Bruno"]["Total_divida"], "0,00 €");
        report::Layout layout = reports::MonthlyPaymentBoard(nullptr);
        QCOMPARE(report::AllPages(layout).first().named("titulo").first()->text,
                 "Quadro de Pagamento de Quotas - Natação - 2025 (até Março)");

        FillPaymentBoard(PaymentBoardKind::Monthly, *f->ztModalidade_Socio, c.activity, 2025);
        rows = BoardRows();
        QCOMPARE(rows["Carla"]["Total_divida"], "100,00 €");
        report::Layout whole = reports::MonthlyPaymentBoard(nullptr);
        QCOMPARE(report::AllPages(whole).first().named("titulo").first()->text,
                 "Quadro de Pagamento de Quotas - Natação - 2025");
    }

    // Annual board: each enrolment's first annual due, 0 when it has none;
    // every other number 0.
    void annualBoard()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        InsertDue(f, c.activity, c.ana, 2025, "Anual", 1, 200); // a second one: the first counts
        InsertDue(f, c.activity, c.carla, 2024, "Anual", 1, 80);
        QCOMPARE(FillPaymentBoard(PaymentBoardKind::Annual, *f->ztModalidade_Socio, c.activity, 2025), 4);
        const auto rows = BoardRows();
        QCOMPARE(rows["Ana"]["JAN_divida"], "120,00 €");
        QCOMPARE(rows["Carla"]["JAN_divida"], "0,00 €");
        QCOMPARE(rows["Bruno"]["JAN_divida"], "0,00 €");
        for (const auto &row : rows)
            for (const QString &field : row.keys())
                if (field != "socio_nome" && field != "ano" && field != "JAN_divida")
                    QCOMPARE(row[field], "0,00 €");

        report::Layout layout = reports::AnnualPaymentBoard(nullptr);
        QCOMPARE(layout.orientation, QPageLayout::Portrait);
        const Page page = report::AllPages(layout).first();
        QCOMPARE(page.named("socio_nome").size(), 4);
        QCOMPARE(page.named("visto").size(), 4); // a tick box per member
        QCOMPARE(page.named("visto").first()->lineColor, QColor(0x64, 0x64, 0x64));
        QCOMPARE(page.named("visto").first()->rect, QRectF(10 + 1.3, page.named("visto").first()->rect.top(), 4.8, 4.8));
        QCOMPARE(page.named("titulo").first()->text, "Quadro de Pagamento de Quotas - Natação - 2025");
        const QStringList texts = page.texts();
        for (const char *t : {"Quota €", "Pag. Data", "SÓCIO NOME", "120,00 €", "Ana", "Duarte"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        const PlacedElement *amount = page.named("JAN_divida").first();
        QCOMPARE(amount->rect.left(), 10 + 8.2);
        QVERIFY(amount->align & Qt::AlignRight);
    }

    // The blank board lists the current activity's enrolments; an activity
    // without enrolments still prints its title and headings.
    void blankBoard()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        report::Layout layout = reports::BlankPaymentBoard(nullptr);
        QCOMPARE(layout.caption, "Ficha de Impressão - Quadro de Pagamento de Quotas (Simples)");
        Page page = report::AllPages(layout).first();
        QStringList names;
        for (const PlacedElement *e : page.named("socio_nome"))
            names << e->text;
        QCOMPARE(names, QStringList({"Ana", "Bruno", "Carla", "Duarte"}));
        QVERIFY(page.texts().contains("NOV"));
        // The title names the activity and leaves the year to be written.
        QCOMPARE(page.named("titulo").first()->text, "Quadro de Pagamento de Quotas - Natação - Ano ________");

        f.addActivity("Vela");
        report::Layout empty = reports::BlankPaymentBoard(nullptr);
        page = report::AllPages(empty).first();
        QVERIFY(page.named("socio_nome").isEmpty());
        QCOMPARE(page.named("titulo").first()->text, "Quadro de Pagamento de Quotas - Vela - Ano ________");
        QVERIFY(page.texts().contains("TOTAIS"));
        Q_UNUSED(c);
    }

    // The set-up window: the association's activities and the years with
    // dues, newest first; "1 Ano" chosen; "Ajuda" off; named controls.
    void setupWindowLists()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        TfmFichaConfigQuadroQuotas window;
        QCOMPARE(window.windowTitle(), "Ficha de Configuração  Quadro de Quotas");
        QStringList activities, years;
        for (int i = 0; i < window.activityList()->count(); ++i)
            activities << window.activityList()->itemText(i);
        for (int i = 0; i < window.yearList()->count(); ++i)
            years << window.yearList()->itemText(i);
        QCOMPARE(activities, QStringList({"MODALIDADE GERAL", "Natação"}));
        QCOMPARE(years, QStringList({"2025", "2024"}));
        QCOMPARE(window.yearList()->currentIndex(), 0);
        QVERIFY(window.annualOption()->isChecked());
        QVERIFY(window.button("btnPrint")->isEnabled());
        QVERIFY(!window.button("btnHelp")->isEnabled());
        // Choosing an activity moves the enrolments to it.
        window.activityList()->setCurrentIndex(1);
        QCOMPARE(f->ztModalidade->value("id").toLongLong(), c.activity);
        QCOMPARE(f->ztModalidade_Socio->rowCount(), 4);
        ApplyButtonGlyphs(&window); // as OpenWindow does
        window.show();
        const QStringList unnamed = UnnamedControls(&window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

        // Two activities of the same name: each entry stands for its own.
        const qint64 twin = f.addActivity("Natação");
        TfmFichaConfigQuadroQuotas again;
        QCOMPARE(again.activityList()->count(), 3);
        again.activityList()->setCurrentIndex(2);
        QCOMPARE(f->ztModalidade->value("id").toLongLong(), twin);
        QCOMPARE(f->ztModalidade_Socio->rowCount(), 0);
        again.activityList()->setCurrentIndex(1);
        QCOMPARE(f->ztModalidade->value("id").toLongLong(), c.activity);
    }

    void noYearDisablesPrint()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmFichaConfigQuadroQuotas window;
        QCOMPARE(window.yearList()->count(), 0);
        QVERIFY(!window.button("btnPrint")->isEnabled());
    }

    // "Imprimir" fills the board and shows the chosen one in the preview,
    // with the lists off while it is built; afterwards the lists are on and
    // the board's rows are gone.
    void printPaths_data()
    {
        QTest::addColumn<bool>("monthly");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("1 Ano") << false
                               << QStringList(
                                      {"Quadro de Pagamento de Quotas - Natação - 2025", "120,00 €", "Pag. Data"});
        QTest::newRow("12 Meses") << true
                                  << QStringList({"Quadro de Pagamento de Quotas - Natação - 2025", "6,00 €", "4,00 €",
                                                  "25,00 €", "100,00 €", "TOTAIS"});
    }
    void printPaths()
    {
        QFETCH(bool, monthly);
        QFETCH(QStringList, expected);
        ModuleFixture f;
        MakeClub(f);
        TfmMain main(f.dm());
        TfmFichaConfigQuadroQuotas window;
        window.activityList()->setCurrentIndex(1);
        (monthly ? window.monthlyOption() : window.annualOption())->setChecked(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(monthly ? "mensal.pdf" : "anual.pdf");
        prompt::SetSaveFileChooser([&](const FileChoice &) { return path; });
        QString caption;
        bool listsOff = false;
        prompt::SetDialogRunner([&](QDialog &d) {
            caption = d.windowTitle();
            listsOff = !window.activityList()->isEnabled() && !window.yearList()->isEnabled();
            if (auto *save = d.findChild<QAction *>("actSavePdf"))
                save->trigger();
            return int(QDialog::Rejected);
        });
        prompt::Script script;
        QTest::mouseClick(window.button("btnPrint"), Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(caption, "Ficha de Impressão - Quadro de Pagamento de Quotas");
        QVERIFY(listsOff);
        QVERIFY(window.activityList()->isEnabled());
        QVERIFY(window.yearList()->isEnabled());
        QVERIFY(!f->RxQuadroContas->isActive());
        const QString text = PdfText(path);
        QString flat = text.simplified();
        for (const QString &e : expected)
            QVERIFY2(flat.contains(e), qPrintable(e + "\n" + text));
        QVERIFY(flat.contains("Clube Naval"));
        QVERIFY(QString(text).remove(' ').contains("1/1"));
    }

    // The blank board from the main window's tree, after an activity search.
    void blankBoardThroughPrintReport()
    {
        ModuleFixture f;
        MakeClub(f);
        TfmMain main(f.dm());
        QTemporaryDir dir;
        const QString path = dir.filePath("simples.pdf");
        prompt::SetSaveFileChooser([&](const FileChoice &) { return path; });
        prompt::SetDialogRunner([&](QDialog &d) {
            d.findChild<QAction *>("actSavePdf")->trigger();
            return int(QDialog::Rejected);
        });
        main.printReport("TfmQRQuadroPagamentoQuotasSimples", f->ztModalidade, nullptr);
        const QString text = PdfText(path);
        QVERIFY2(text.contains("Carla") && text.contains("SÓCIO NOME"), qPrintable(text));
        QVERIFY2(text.simplified().contains("Quadro de Pagamento de Quotas - Natação - Ano"), qPrintable(text));
    }

    // The main window's tree opens the set-up window modally; from it the
    // monthly board of the chosen activity reaches the preview.
    void treeOpensSetupWindow()
    {
        ModuleFixture f;
        MakeClub(f);
        f->ztModalidade->first();
        TfmMain main(f.dm());
        QStringList shown;
        QString boardFirstName;
        prompt::SetDialogRunner([&](QDialog &d) {
            shown << d.windowTitle();
            if (auto *setup = qobject_cast<TfmFichaConfigQuadroQuotas *>(&d)) {
                setup->activityList()->setCurrentIndex(setup->activityList()->findText("Natação"));
                setup->monthlyOption()->setChecked(true);
                QTest::mouseClick(setup->button("btnPrint"), Qt::LeftButton);
                return int(QDialog::Rejected);
            }
            boardFirstName = DM()->RxQuadroContas->value(0, "socio_nome").toString();
            return int(QDialog::Rejected);
        });
        prompt::Script script;
        main.runTreeItem(207);
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(shown, QStringList({"Ficha de Configuração  Quadro de Quotas",
                                     "Ficha de Impressão - Quadro de Pagamento de Quotas"}));
        QCOMPARE(boardFirstName, "Ana");
    }

    void closeButton()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmFichaConfigQuadroQuotas window;
        window.show();
        QTest::mouseClick(window.button("btnClose"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestPaymentBoards)
#include "tst_payment_boards.moc"
