// The year plan of one enrolment's dues, and amounts as users type them.
#include "domain/dues_plan.h"

#include <QTest>

Q_DECLARE_METATYPE(DueKind)
Q_DECLARE_METATYPE(DueSplit)

namespace {

// "3-12 x 10" : months 3 to 12, each 10.
QString describe(const QList<DuePlanRow> &rows)
{
    QStringList parts;
    for (const DuePlanRow &r : rows)
        parts << QString("%1:%2=%3").arg(r.mesNum).arg(r.mes).arg(r.amount, 0, 'f', 2);
    return parts.join(' ');
}

QString months(int first, int last, const QList<double> &amounts)
{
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
    void plan_data()
    {
        QTest::addColumn<QDate>("joined");
        QTest::addColumn<QDate>("left");
        QTest::addColumn<int>("year");
        QTest::addColumn<double>("amount");
        QTest::addColumn<DueKind>("kind");
        QTest::addColumn<DueSplit>("split");
        QTest::addColumn<QString>("expected");
        const auto M = DueKind::Monthly;
        const auto Same = DueSplit::SameEachMonth, Divide = DueSplit::Divide;

        QTest::newRow("whole year, same amount")
            << QDate(2020, 1, 1) << QDate() << 2026 << 10.0 << M << Same << months(1, 12, {10});
        QTest::newRow("joined 15 March")
            << QDate(2026, 3, 15) << QDate() << 2026 << 10.0 << M << Same << months(3, 12, {10});
        QTest::newRow("left in June, joined earlier")
            << QDate(2019, 5, 1) << QDate(2026, 6, 30) << 2026 << 10.0 << M << Same << months(1, 6, {10});
        QTest::newRow("joined March, left June")
            << QDate(2026, 3, 1) << QDate(2026, 6, 1) << 2026 << 7.5 << M << Same << months(3, 6, {7.5});
        QTest::newRow("joined after it left") << QDate(2026, 8, 1) << QDate(2026, 6, 1) << 2026 << 10.0 << M
                                             << Same << QString();
        QTest::newRow("no dates") << QDate() << QDate() << 2026 << 10.0 << M << Same << months(1, 12, {10});
        // Not enrolled during the year at all: nothing to pay.
        QTest::newRow("left before the year")
            << QDate(2018, 1, 1) << QDate(2024, 5, 1) << 2026 << 10.0 << M << Same << QString();
        QTest::newRow("joined after the year") << QDate(2027, 2, 1) << QDate() << 2026 << 10.0 << M << Same
                                               << QString();
        QTest::newRow("annual") << QDate(2026, 9, 1) << QDate(2026, 10, 1) << 2026 << 120.0 << DueKind::Annual
                                << Divide << "1:Anual=120.00";
        QTest::newRow("annual, left before the year")
            << QDate(2018, 1, 1) << QDate(2025, 12, 31) << 2026 << 120.0 << DueKind::Annual << Same << QString();
        // Divided: spread over the months created, the last taking the cents left.
        QTest::newRow("divided over twelve")
            << QDate(2020, 1, 1) << QDate() << 2026 << 120.0 << M << Divide << months(1, 12, {10});
        QTest::newRow("divided over ten months")
            << QDate(2026, 3, 2) << QDate() << 2026 << 100.0 << M << Divide
            << months(3, 12, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
        QTest::newRow("divided, uneven")
            << QDate(2026, 10, 2) << QDate() << 2026 << 100.0 << M << Divide << months(10, 12, {33.33, 33.33, 33.34});
        QTest::newRow("divided over a range ending in June")
            << QDate(2020, 1, 1) << QDate(2026, 6, 15) << 2026 << 60.0 << M << Divide << months(1, 6, {10});
        QTest::newRow("divided, one month") << QDate(2026, 5, 5) << QDate(2026, 5, 20) << 2026 << 12.5 << M
                                           << Divide << months(5, 5, {12.5});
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
        if (split == DueSplit::Divide && kind == DueKind::Monthly && !rows.isEmpty()) {
            double sum = 0;
            for (const DuePlanRow &r : rows)
                sum += r.amount;
            QCOMPARE(qRound64(sum * 100), qRound64(amount * 100));
        }
    }

    void typedAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<double>("expected");
        for (const char *sep : {",", "."}) {
            const QString s = sep;
            QTest::newRow(qPrintable("12.5 " + s)) << "12.5" << s << 12.5;
            QTest::newRow(qPrintable("12,5 " + s)) << "12,5" << s << 12.5;
            QTest::newRow(qPrintable("12,50 € " + s)) << "12,50 €" << s << 12.5;
            QTest::newRow(qPrintable("€ and blanks " + s)) << "  €7.25  " << s << 7.25;
            QTest::newRow(qPrintable("whole " + s)) << "30" << s << 30.0;
            QTest::newRow(qPrintable("letters " + s)) << "abc" << s << 0.0;
            QTest::newRow(qPrintable("two separators " + s)) << "1.234,5" << s << 0.0;
            QTest::newRow(qPrintable("negative " + s)) << "-5" << s << 0.0;
            QTest::newRow(qPrintable("empty " + s)) << "" << s << 0.0;
            QTest::newRow(qPrintable("separator only " + s)) << "," << s << 0.0;
            QTest::newRow(qPrintable("blank inside " + s)) << "1 0" << s << 0.0;
        }
    }

    void typedAmount()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(double, expected);
        QCOMPARE(ParseTypedAmount(text, separator.at(0)), expected);
    }
};

QTEST_GUILESS_MAIN(TestDuesPlan)
#include "tst_dues_plan.moc"
