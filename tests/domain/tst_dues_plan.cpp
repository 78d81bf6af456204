// The year plan of one enrolment's dues, and amounts as users type them.
#include "domain/dues_plan.h"

#include <QTest>

// Declaring both enums as metatypes lets QTest::addColumn and QFETCH carry them in the data table.
// Without it, the DueKind and DueSplit columns do not compile.
Q_DECLARE_METATYPE(DueKind)
Q_DECLARE_METATYPE(DueSplit)

namespace {

// "3-12 x 10" : months 3 to 12, each 10.
QString describe(const QList<DuePlanRow> &rows)
{
    QStringList parts;
    // Each row becomes "mesNum:mes=amount" with two decimals, so a whole plan compares as one text
    // and a failure prints it in full. No rows give an empty text, which equals the QString() of
    // the rows that expect nothing.
    for (const DuePlanRow &r : rows)
        parts << QString("%1:%2=%3").arg(r.mesNum).arg(r.mes).arg(r.amount, 0, 'f', 2);
    return parts.join(' ');
}

// Builds the expected text in the same shape for months first to last. With one amount every month
// takes it; otherwise amounts[m - first] gives each month its own. For example, months(10, 12,
// {33.33, 33.33, 33.34}) gives "10:Outubro=33.33 11:Novembro=33.33 12:Dezembro=33.34".
QString months(int first, int last, const QList<double> &amounts)
{
    // The names are indexed by m - 1, so first and last must stay within 1 to 12. They are read
    // with fromUtf8 because "Março" holds a non-ASCII letter.
    static const char *names[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                  "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    QStringList parts;
    for (int m = first; m <= last; ++m)
        parts << QString("%1:%2=%3")
                     .arg(m)
                     .arg(QString::fromUtf8(names[m - 1]))
                     .arg(amounts.size() == 1 ? amounts[0] : amounts[m - first], 0, 'f', 2);
    return parts.join(' ');
}

} // namespace

class TestDuesPlan : public QObject {
    Q_OBJECT

private slots:
    // Each row gives an enrolment's start and end (null when unknown), the year planned, the
    // amount, kind and split, and the plan text expected from PlanDuesYear.
    void plan_data()
    {
        QTest::addColumn<QDate>("joined");
        QTest::addColumn<QDate>("left");
        QTest::addColumn<int>("year");
        QTest::addColumn<double>("amount");
        QTest::addColumn<DueKind>("kind");
        QTest::addColumn<DueSplit>("split");
        QTest::addColumn<QString>("expected");
        // Short aliases keep each row on one or two lines.
        const auto M = DueKind::Monthly;
        const auto Same = DueSplit::SameEachMonth, Divide = DueSplit::Divide;

        QTest::newRow("whole year, same amount")
            << QDate(2020, 1, 1) << QDate() << 2026 << 10.0 << M << Same << months(1, 12, {10});
        // Joining on any day of a month still creates that whole month.
        QTest::newRow("joined 15 March")
            << QDate(2026, 3, 15) << QDate() << 2026 << 10.0 << M << Same << months(3, 12, {10});
        // Leaving on a month's last day keeps that month in the plan.
        QTest::newRow("left in June, joined earlier")
            << QDate(2019, 5, 1) << QDate(2026, 6, 30) << 2026 << 10.0 << M << Same << months(1, 6, {10});
        // Leaving on the first day of June also keeps June, and the same amount repeats at 7.50.
        QTest::newRow("joined March, left June")
            << QDate(2026, 3, 1) << QDate(2026, 6, 1) << 2026 << 7.5 << M << Same << months(3, 6, {7.5});
        // An end before the start yields an empty plan, not an error.
        QTest::newRow("joined after it left") << QDate(2026, 8, 1) << QDate(2026, 6, 1) << 2026 << 10.0 << M
                                             << Same << QString();
        // Without either date the enrolment covers the whole year.
        QTest::newRow("no dates") << QDate() << QDate() << 2026 << 10.0 << M << Same << months(1, 12, {10});
        // Not enrolled during the year at all: nothing to pay.
        QTest::newRow("left before the year")
            << QDate(2018, 1, 1) << QDate(2024, 5, 1) << 2026 << 10.0 << M << Same << QString();
        QTest::newRow("joined after the year") << QDate(2027, 2, 1) << QDate() << 2026 << 10.0 << M << Same
                                               << QString();
        // An annual due is a single row numbered 1 with the full amount, whatever months fall in
        // range. Divide here changes nothing.
        QTest::newRow("annual") << QDate(2026, 9, 1) << QDate(2026, 10, 1) << 2026 << 120.0 << DueKind::Annual
                                << Divide << "1:Anual=120.00";
        QTest::newRow("annual, left before the year")
            << QDate(2018, 1, 1) << QDate(2025, 12, 31) << 2026 << 120.0 << DueKind::Annual << Same << QString();
        // Divided: spread over the months created, the last taking the cents left.
        QTest::newRow("divided over twelve")
            << QDate(2020, 1, 1) << QDate() << 2026 << 120.0 << M << Divide << months(1, 12, {10});
        // Joining on the 2nd of March gives ten months, 3 to 12, so 100 / 10 = 10 each.
        QTest::newRow("divided over ten months")
            << QDate(2026, 3, 2) << QDate() << 2026 << 100.0 << M << Divide
            << months(3, 12, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
        // 100 over three months: 33.33 twice, and the last takes 100 - 66.66 = 33.34.
        QTest::newRow("divided, uneven")
            << QDate(2026, 10, 2) << QDate() << 2026 << 100.0 << M << Divide << months(10, 12, {33.33, 33.33, 33.34});
        // Six months, January to June, so 60 / 6 = 10.
        QTest::newRow("divided over a range ending in June")
            << QDate(2020, 1, 1) << QDate(2026, 6, 15) << 2026 << 60.0 << M << Divide << months(1, 6, {10});
        QTest::newRow("divided, one month") << QDate(2026, 5, 5) << QDate(2026, 5, 20) << 2026 << 12.5 << M
                                           << Divide << months(5, 5, {12.5});
        // Years of fewer than four digits, and year 0, give no plan at all.
        QTest::newRow("year of three digits") << QDate(2020, 1, 1) << QDate() << 202 << 10.0 << M << Same
                                              << QString();
        QTest::newRow("year 0 (blank)") << QDate(2020, 1, 1) << QDate() << 0 << 10.0 << M << Same << QString();
    }

    void plan()
    {
        QFETCH(QDate, joined);
        QFETCH(QDate, left);
        QFETCH(int, year);
        QFETCH(double, amount);
        QFETCH(DueKind, kind);
        QFETCH(DueSplit, split);
        QFETCH(QString, expected);
        const QList<DuePlanRow> rows = PlanDuesYear(joined, left, year, amount, kind, split);
        QCOMPARE(describe(rows), expected);
        // A divided monthly plan must add up to the amount to the cent. Comparing rounded cents
        // avoids double error, since 33.33 + 33.33 + 33.34 need not be exactly 100.0.
        if (split == DueSplit::Divide && kind == DueKind::Monthly && !rows.isEmpty()) {
            double sum = 0;
            for (const DuePlanRow &r : rows)
                sum += r.amount;
            QCOMPARE(qRound64(sum * 100), qRound64(amount * 100));
        }
    }

    // Amounts as typed, in cents; -1 where the text must be refused. The
    // same text under either decimal separator of the system unless the
    // row names one.
    void typedAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<qint64>("cents");
        // Every row runs once per system separator. Its name gets the separator appended, so names
        // stay unique.
        for (const char *sep : {",", "."}) {
            const QString s = sep;
            auto row = [&](const char *name, const QString &text, qint64 cents) {
                QTest::newRow(qPrintable(QString::fromUtf8(name) + " " + s)) << text << s << cents;
            };
            row("whole", "1250", 125000);
            row("comma decimals", "1250,00", 125000);
            // With two different marks, the last is the decimal one and the other groups
            // thousands, whatever the system separator.
            row("thousands dot, comma decimals", "1.250,00", 125000);
            row("point decimals", "1250.00", 125000);
            row("thousands comma, point decimals", "1,250.00", 125000);
            row("millions", "1.234.567,89", 123456789);
            // One mark followed by one digit reads as decimals under either separator.
            row("12.5", "12.5", 1250);
            row("12,5", "12,5", 1250);
            row("12,50 €", "12,50 €", 1250);
            row("€ and blanks", "  €7.25  ", 725);
            // A missing whole part counts as 0, so ",5" is 50 cents.
            row("no whole part", ",5", 50);
            row("mark at the end", "12,", 1200);
            row("leading zeros", "0012,30", 1230);
            // Zero is read as 0, not as -1.
            row("zero (read, refused by the callers)", "0,00", 0);
            row("empty", "", -1);
            row("blank", "   ", -1);
            row("only the euro sign", "€", -1);
            row("letters", "abc", -1);
            row("letters after digits", "12a", -1);
            row("negative", "-5", -1);
            row("plus sign", "+5", -1);
            row("blank inside", "1 0", -1);
            row("separator only", ",", -1);
            // More than two decimals after the decimal mark are refused.
            row("three decimals after two marks", "1.250,005", -1);
            // Every group after the first must hold exactly three digits.
            row("group of two", "1.25.000", -1);
            row("group of four", "1.2500,00", -1);
            row("empty group", "1..250", -1);
            row("mixed groups", "1.250,000.00", -1);
            row("decimal mark twice", "1,25,5", -1);
            row("thirteen integer digits", "1234567890123", -1);
        }
        // A single mark followed by three digits groups thousands, unless it
        // is the system's decimal separator: three decimals are no amount.
        QTest::newRow("1.250 under ,") << "1.250" << "," << qint64(125000);
        // The comma is the system separator, and three decimals are refused.
        QTest::newRow("1,250 under ,") << "1,250" << "," << qint64(-1);
        QTest::newRow("1,250 under .") << "1,250" << "." << qint64(125000);
        QTest::newRow("1.250 under .") << "1.250" << "." << qint64(-1);
    }

    void typedAmount()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(qint64, cents);
        // No value compares as -1, matching the refused rows.
        const std::optional<qint64> read = ParseAmountCents(text, separator.at(0));
        QCOMPARE(read.value_or(-1), cents);
        // ParseTypedAmount gives 0.0 for refused text, so it cannot tell refused text from "0,00".
        // Otherwise it gives the cents divided by 100.
        QCOMPARE(ParseTypedAmount(text, separator.at(0)), cents < 0 ? 0.0 : double(cents) / 100);
    }

    // A joining fee is owed from the month of joining in its year, from
    // January when the enrolment began earlier (or has no date).
    void joiningFeeMonth()
    {
        // Joining in the planned year gives the month of joining.
        QCOMPARE(JoiningFeeMonth(QDate(2026, 3, 15), 2026), 3);
        QCOMPARE(JoiningFeeMonth(QDate(2026, 12, 1), 2026), 12);
        QCOMPARE(JoiningFeeMonth(QDate(2025, 6, 1), 2026), 1);
        QCOMPARE(JoiningFeeMonth(QDate(), 2026), 1);
    }
};

QTEST_GUILESS_MAIN(TestDuesPlan)
#include "tst_dues_plan.moc"
