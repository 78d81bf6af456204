// Amounts, percentages, dates and calendars read in European Portuguese on a
// machine that is not set to Portuguese (LANG=C, an English default locale):
// the grids, a printed payment board, a reprinted receipt, the date edits'
// calendars and the clock. The main window, which once took the system's
// decimal separator, is made first in each case.
#include "app/window_classes.h"
#include "data/receipt_text.h"
#include "platform/dataset/dataset_model.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/report/report_engine.h"
#include "receipts/receipt_table.h"
#include "reports/payment_board_data.h"
#include "reports/payment_board_reports.h"
#include "reports/receipt_report.h"
#include "support/module_fixture.h"
#include "support/stored_receipt.h"
#include "support/test_installation.h"
#include "ui/common/db_date_edit.h"
#include "ui/common/list_tool_bar.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// The grid's text of `field` in `row`.
QString GridText(ds::DataSet &table, int row, const QString &field)
{
    // A model over the dataset that shows only one column; its display text is what a grid shows
    // for that field.
    ds::DataSetModel model(&table);
    model.setColumns({field});
    return model.data(model.index(row, 0), Qt::DisplayRole).toString();
}

} // namespace

class TestPortugueseFormats : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        // The machine this runs as.
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral("."));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    }

    void gridsShowPortugueseAmounts()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 activity = f.addActivity(QStringLiteral("Natação"));
        f.addEnrolment(activity, f.addMember(QStringLiteral("Ana")));
        f.addDue(2025, 1, 110, 30);
        f.addDue(2025, 2, 1234.5, 0, 12.5);
        TfmMain main(f.dm());
        // Creating the main window sets DecimalSep to ','.
        QCOMPARE(DecimalSep, QLatin1Char(','));

        ds::DataSet &dues = *f->ztQuotasSocios;
        QCOMPARE(dues.rowCount(), 2);
        // The test makes no assumption about the order of the dues: jan is the row whose mes_num
        // is 1.
        const int jan = dues.value(0, QStringLiteral("mes_num")).toInt() == 1 ? 0 : 1;
        QCOMPARE(GridText(dues, jan, QStringLiteral("montante")), QStringLiteral("110,00 €"));
        QCOMPARE(GridText(dues, jan, QStringLiteral("total_pago")), QStringLiteral("30,00 €"));
        // A due of 110 with 30 paid leaves a debt of 80, shown as "80,00 €"; an amount of 1234.5
        // gets a dot as the thousands separator.
        QCOMPARE(GridText(dues, jan, QStringLiteral("total_divida")), QStringLiteral("80,00 €"));
        // The discount shows one decimal, while the enrolment's promocao below shows two.
        QCOMPARE(GridText(dues, jan, QStringLiteral("desconto")), QStringLiteral("0,0 %"));
        QCOMPARE(GridText(dues, 1 - jan, QStringLiteral("montante")), QStringLiteral("1.234,50 €"));
        QCOMPARE(GridText(dues, 1 - jan, QStringLiteral("desconto")), QStringLiteral("12,5 %"));
        // What an edit shows while typing reads back as the same amount.
        dues.locate(QStringLiteral("mes_num"), 2);
        double typed = 0;
        // The edit's text while typing has to parse back to the stored amount.
        QVERIFY(ParseAmount(dues.displayText(QStringLiteral("montante")), &typed));
        QCOMPARE(typed, 1234.5);

        ds::DataSet &enrolments = *f->ztModalidade_Socio;
        QCOMPARE(GridText(enrolments, 0, QStringLiteral("promocao")), QStringLiteral("0,00 %"));
        QCOMPARE(DateText(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        QCOMPARE(EuroText(-0.5), QStringLiteral("-0,50 €"));
    }

    void paymentBoardPrintsPortugueseAmounts()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 activity = f.addActivity(QStringLiteral("Natação"));
        f.addEnrolment(activity, f.addMember(QStringLiteral("Ana")));
        f.addDue(2025, 1, 110, 30);
        f.addDue(2025, 2, 1234.5);
        TfmMain main(f.dm());
        // One enrolment in the activity gives 1 filled row.
        QCOMPARE(FillPaymentBoard(PaymentBoardKind::Monthly, *f->ztModalidade_Socio, activity, 2025), 1);
        report::Layout layout = reports::MonthlyPaymentBoard(nullptr);
        const QList<report::Page> pages = report::AllPages(layout);
        QCOMPARE(pages.size(), 1);
        const report::Page &page = pages.first();
        QCOMPARE(page.named(QStringLiteral("JAN_divida")).first()->text, QStringLiteral("80,00 €"));
        QCOMPARE(page.named(QStringLiteral("JAN_pago")).first()->text, QStringLiteral("30,00 €"));
        QCOMPARE(page.named(QStringLiteral("FEV_divida")).first()->text, QStringLiteral("1.234,50 €"));
        // The total debt is 80 + 1234.5 = 1314.5.
        QCOMPARE(page.named(QStringLiteral("Total_divida")).first()->text, QStringLiteral("1.314,50 €"));
        for (const QString &text : page.texts())
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\d\\.\\d\\d €"))), qPrintable(text));
    }

    // A receipt issued here and printed again: its text and its amount
    // fields read alike.
    void reprintedReceiptReadsAlike()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 member = f.addMember(QStringLiteral("João"));
        TfmMain main(f.dm());
        ReceiptDue due;
        due.month = QStringLiteral("Março");
        due.year = 2026;
        due.amount = due.total = due.paid = 30;
        due.debt = 0;
        due.enabled = 1;
        due.option = QStringLiteral("Mensal");
        // The receipt text is composed with DecimalSep, so the amount inside it is written with a
        // comma.
        const QString text = ComposeReceiptText({due}, QStringLiteral("João"), QString(), DecimalSep).text();
        QVERIFY(text.contains(QStringLiteral("(30,00 €)")));

        OpenReceiptTable();
        // A result above 0 counts as stored.
        QVERIFY(StoreReceipt(member, QStringLiteral("João"), 30.0, text) > 0);

        report::Layout layout = reports::ReceiptSheet(nullptr);
        const report::Page page = report::AllPages(layout).first();
        // Every copy of the total on the page must read the same as the receipt text.
        for (const report::PlacedElement *copy : page.named(QStringLiteral("total_total")))
            QCOMPARE(copy->text, QStringLiteral("30,00 €"));
        // The issue date prints as day/month/year.
        for (const report::PlacedElement *copy : page.named(QStringLiteral("data_emisao")))
            QCOMPARE(copy->text, QStringLiteral("14/03/2026"));
        for (const QString &shown : page.texts())
            QVERIFY2(!shown.contains(QStringLiteral("30.00")), qPrintable(shown));
        f->ztRecibo->close();
    }

    void calendarsAndClockInPortuguese()
    {
        ModuleFixture f;
        f.addMember(QStringLiteral("Ana"));
        DBDateEdit edit(f->ztSocio, QStringLiteral("data_nascimento"));
        edit.show();
        // Triggering the calendar action opens the calendar popup, which is then found by its
        // object name.
        edit.findChild<QAction *>(QStringLiteral("calendarAction"))->trigger();
        auto *calendar = edit.findChild<QCalendarWidget *>(QStringLiteral("calendar"));
        QVERIFY(calendar);
        // Month 1 is shown, so the month button and day 1 must use Portuguese names although the
        // default locale is English.
        calendar->setCurrentPage(2026, 1);
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text().toLower(), QStringLiteral("janeiro"));
        QCOMPARE(calendar->locale().dayName(1).toLower(), QStringLiteral("segunda-feira"));
        calendar->window()->hide();

        QToolBar bar;
        QDateEdit *date = AddToolBarDate(&bar, QStringLiteral("Desde"), QStringLiteral("dtpDesde"));
        // The toolbar date edit's calendar uses the program locale, not the English default.
        QCOMPARE(date->calendarWidget()->locale().monthName(2), ProgramLocale().monthName(2));
        QCOMPARE(date->calendarWidget()->locale().language(), QLocale::Portuguese);

        QCOMPARE(TfmMain::ClockText(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7))),
                 QStringLiteral("Domingo, 13 Dezembro 2026 - 09:05:07"));
    }

    // The program's start makes Portuguese the default of every widget made
    // afterwards.
    void programLocaleIsTheDefault()
    {
        // Kept so that the English default can be restored at the end.
        const QLocale before;
        // The program locale becomes QLocale's default, so widgets created after this take it.
        UseProgramLocale();
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        QDateEdit edit;
        QCOMPARE(edit.locale().monthName(1).toLower(), QStringLiteral("janeiro"));
        QLocale::setDefault(before);
    }
};

int main(int argc, char *argv[])
{
    // A machine not set to Portuguese.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    QApplication app(argc, argv);
    // The English default is what a widget gets unless the program sets a locale itself.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestPortugueseFormats test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portuguese_formats.moc"
