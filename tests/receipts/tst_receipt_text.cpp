// The receipt text composed from the selected dues rows: the member line,
// the amount in words, the options, the months and their years, the totals,
// and the means of payment put on its last line once.
#include "data/receipt_text.h"

#include <QTest>

namespace {

// Builds one due row. A negative amount, the default, makes the amount equal the total, and the
// debt is always total less paid. So due("Janeiro", 2025, 18, 18, "Mensal", 1, 20, 10) gives
// amount 20, total 18, paid 18 and debt 0. enabled defaults to 1, the marked state.
ReceiptDue due(const char *month, int year, double total, double paid, const char *option = "Mensal",
               int enabled = 1, double amount = -1, double discount = 0)
{
    ReceiptDue d;
    d.month = QString::fromUtf8(month);
    d.year = year;
    d.amount = amount < 0 ? total : amount;
    // The discount is stored as given, but the expected texts show a discount total of amount less
    // total (20 − 18 = 2), not this field's 10.
    d.discount = discount;
    d.total = total;
    d.paid = paid;
    d.debt = total - paid;
    d.enabled = enabled;
    d.option = QString::fromUtf8(option);
    return d;
}

} // namespace

// Registers QList<ReceiptDue> with the meta-type system so it can be a column of the data-driven
// tests, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(QList<ReceiptDue>)

class TestReceiptText : public QObject {
    Q_OBJECT

private slots:
    // Every line of one receipt, exactly.
    void wholeText()
    {
        // Two dues of one year, both paid. The words and the figure come from the sum paid, 18 +
        // 17.5 = 35.50. Each month shows its own total, and the single year is written once after
        // the braces. The member's name is upper-cased, and the last argument is the decimal mark.
        const ReceiptText r = ComposeReceiptText(
            {due("Janeiro", 2025, 18, 18, "Mensal", 1, 20, 10), due("Fevereiro", 2025, 17.5, 17.5)},
            QStringLiteral("João da Conceição"), QStringLiteral("123456789"), QLatin1Char(','));
        // Thirteen lines, blank at indices 2, 5 and 11. The options line keeps a trailing space,
        // and the last line is left open for the means of payment.
        const QStringList expected{
            QStringLiteral("Recebemos de V.Ex.a: JOÃO DA CONCEIÇÃO, NIF 123456789"),
            QStringLiteral("A importância de: Trinta e Cinco Euros e Cinquenta Cêntimos (35,50 €)"),
            QString(),
            QStringLiteral("Referente a: Mensal "),
            QStringLiteral("{ Janeiro (18,00 €) , Fevereiro (17,50 €) } de 2025"),
            QString(),
            QStringLiteral("Total Montante: 37,50 €"),
            QStringLiteral("Total Desconto: 2,00 €"),
            QStringLiteral("Total A Pagar: 35,50 €"),
            QStringLiteral("Total Pago: 35,50 €"),
            QStringLiteral("Total em Dívida: 0,00 €"),
            QString(),
            QStringLiteral("Meio de Pagamento: ")};
        QCOMPARE(r.lines, expected);
        // text() joins the lines with CRLF and adds no line break after the last one, so the means
        // can later go at the very end.
        QCOMPARE(r.text(), expected.join(QStringLiteral("\r\n")));
        QVERIFY(r.text().endsWith(QStringLiteral("Meio de Pagamento: ")));
        // covered counts the rows that enter the receipt; paid and discount are the same sums the
        // text shows.
        QCOMPARE(r.covered, 2);
        QCOMPARE(r.paid, 35.5);
        QCOMPARE(r.discount, 2.0);
    }

    // The totals add up to the cent: amount less discount is the total,
    // the total less what was paid is the debt.
    void totalsToTheCent()
    {
        // Both rows have amount 17.5 and total 16.28. The second is unmarked but paid 10, which
        // still covers it.
        const ReceiptText r = ComposeReceiptText({due("Março", 2025, 16.28, 16.28, "Mensal", 1, 17.5, 7),
                                                  due("Abril", 2025, 16.28, 10, "Mensal", 0, 17.5, 7)},
                                                 QStringLiteral("Ana"), QString(), QLatin1Char(','));
        // Indices 6 to 10 are the totals. Amount is 17.5 + 17.5 = 35.00 and total is 16.28 + 16.28
        // = 32.56. Discount is 35.00 − 32.56 = 2.44, paid is 16.28 + 10 = 26.28, and debt is 32.56
        // − 26.28 = 6.28, each to the cent.
        QCOMPARE(r.lines.mid(6, 5), (QStringList{"Total Montante: 35,00 €", "Total Desconto: 2,44 €",
                                                 "Total A Pagar: 32,56 €", "Total Pago: 26,28 €",
                                                 "Total em Dívida: 6,28 €"}));
    }

    // Lines 2, 4 and 5 for different selections.
    void selections_data()
    {
        // Each row gives the dues, the expected amount line (index 1), options line (index 3),
        // months line (index 4) and covered count.
        QTest::addColumn<QList<ReceiptDue>>("dues");
        QTest::addColumn<QString>("amountLine");
        QTest::addColumn<QString>("optionsLine");
        QTest::addColumn<QString>("monthsLine");
        QTest::addColumn<int>("covered");

        // Dues of two years: each names its year, none is put under the other's.
        QTest::newRow("two years: each due's year")
            << QList<ReceiptDue>{due("Dezembro", 2024, 10, 10), due("Janeiro", 2025, 10, 10)}
            << "A importância de: Vinte Euros (20,00 €)" << "Referente a: Mensal "
            << "{ Dezembro 2024 (10,00 €) , Janeiro 2025 (10,00 €) }" << 2;
        // The months keep the order the rows were given in; they are not sorted by date.
        QTest::newRow("a later year first")
            << QList<ReceiptDue>{due("Janeiro", 2025, 10, 10), due("Dezembro", 2024, 10, 10)}
            << "A importância de: Vinte Euros (20,00 €)" << "Referente a: Mensal "
            << "{ Janeiro 2025 (10,00 €) , Dezembro 2024 (10,00 €) }" << 2;
        // An uncovered row of another year does not make a second year.
        QTest::newRow("another year not covered")
            << QList<ReceiptDue>{due("Dezembro", 2024, 10, 0, "", 0), due("Janeiro", 2025, 10, 10)}
            << "A importância de: Dez Euros (10,00 €)" << "Referente a: Mensal "
            << "{ Janeiro (10,00 €) } de 2025" << 1;
        // Dues of two activities (a direct debit of all a member owes) name
        // their activity.
        QList<ReceiptDue> twoActivities{due("Janeiro", 2025, 10, 10), due("Janeiro", 2025, 12.5, 12.5)};
        // Two rows of the same month differ only by activity, which then prefixes each month as
        // "activity - month".
        twoActivities[0].activity = QStringLiteral("Natação");
        twoActivities[1].activity = QStringLiteral("Ginástica");
        // The sum 10 + 12.50 = 22.50 goes into words and figure; the year is written once since
        // both rows share it.
        QTest::newRow("two activities")
            << twoActivities << "A importância de: Vinte e Dois Euros e Cinquenta Cêntimos (22,50 €)"
            << "Referente a: Mensal "
            << "{ Natação - Janeiro (10,00 €) , Ginástica - Janeiro (12,50 €) } de 2025" << 2;
        // A payment of cents counts like any other.
        QTest::newRow("a payment of cents")
            << QList<ReceiptDue>{due("Janeiro", 2025, 10, 10), due("Fevereiro", 2025, 10, 0.3, "Anual", 0)}
            << "A importância de: Dez Euros e Trinta Cêntimos (10,30 €)" << "Referente a: Anual, Mensal "
            << "{ Janeiro (10,00 €) , Fevereiro (10,00 €) } de 2025" << 2;
        // Less than a cent paid and not marked: not covered, yet the
        // separator before it stays.
        QTest::newRow("skipped row in the middle")
            << QList<ReceiptDue>{due("Janeiro", 2025, 10, 10), due("Fevereiro", 2025, 10, 0.004, "", 0),
                                 due("Março", 2025, 10, 4, "Mensal", 0)}
            << "A importância de: Quatorze Euros (14,00 €)" << "Referente a: Mensal "
            << "{ Janeiro (10,00 €) , Março (10,00 €) } de 2025" << 2;
        // Options are sorted without regard to case: the empty one first, then "anual" before
        // "Trimestral". Options differing only in case appear once, here with the first row's
        // spelling. An uncovered row's option is left out, as the skipped-row case shows: its
        // empty option is absent.
        QTest::newRow("options sorted, the empty one first, duplicates once")
            << QList<ReceiptDue>{due("Janeiro", 2025, 10, 10, "Trimestral"), due("Fevereiro", 2025, 10, 10, ""),
                                 due("Março", 2025, 10, 10, "anual"), due("Abril", 2025, 10, 10, "Anual")}
            << "A importância de: Quarenta Euros (40,00 €)" << "Referente a: , anual, Trimestral "
            << "{ Janeiro (10,00 €) , Fevereiro (10,00 €) , Março (10,00 €) , Abril (10,00 €) } de 2025" << 4;
        // A single empty option gives "Referente a:" followed by two spaces, and 1.01 is written
        // with the singular Euro and Cêntimo.
        QTest::newRow("joining fee and cents")
            << QList<ReceiptDue>{due("JOIA", 2025, 1.01, 1.01, "")}
            << "A importância de: Um Euro e Um Cêntimo (1,01 €)" << "Referente a:  " << "{ JOIA (1,01 €) } de 2025"
            << 1;
        // Paid is 1100.25 + 12.5 = 1112.75, written with "." as thousands separator when the
        // decimal mark is ",". The months still show each row's total (30,00), not what was paid
        // on it.
        QTest::newRow("a partial payment counts what was paid")
            << QList<ReceiptDue>{due("Maio", 2025, 1100.25, 1100.25), due("Junho", 2025, 30, 12.5, "Mensal", 0)}
            << "A importância de: Um Mil, Cento e Doze Euros e Setenta e Cinco Cêntimos (1.112,75 €)"
            << "Referente a: Mensal "
            << "{ Maio (1.100,25 €) , Junho (30,00 €) } de 2025" << 2;
    }
    // Composes with an empty NIF, so the first line ends in "NIF " with nothing after it.
    void selections()
    {
        QFETCH(QList<ReceiptDue>, dues);
        QFETCH(QString, amountLine);
        QFETCH(QString, optionsLine);
        QFETCH(QString, monthsLine);
        QFETCH(int, covered);
        const ReceiptText r = ComposeReceiptText(dues, QStringLiteral("Ana"), QString(), QLatin1Char(','));
        // Every selection yields the same thirteen lines; only the lines that vary are compared.
        QCOMPARE(r.lines.size(), 13);
        QCOMPARE(r.lines[0], QStringLiteral("Recebemos de V.Ex.a: ANA, NIF "));
        QCOMPARE(r.lines[1], amountLine);
        QCOMPARE(r.lines[3], optionsLine);
        QCOMPARE(r.lines[4], monthsLine);
        QCOMPARE(r.covered, covered);
    }

    // The decimal mark of the system is the one the amounts are written with.
    void decimalMark()
    {
        // With "." as decimal mark, 2.5 is written 2.50 and the words are unchanged.
        const ReceiptText r = ComposeReceiptText({due("Janeiro", 2025, 2.5, 2.5)}, QStringLiteral("Ana"), QString(),
                                                 QLatin1Char('.'));
        QCOMPARE(r.lines[1], QStringLiteral("A importância de: Dois Euros e Cinquenta Cêntimos (2.50 €)"));
    }

    // An amount that cannot be written in words leaves the words empty (the
    // issue refuses such a receipt).
    void amountBeyondWords()
    {
        const ReceiptText r = ComposeReceiptText({due("Janeiro", 2025, 1e12, 1e12)}, QStringLiteral("Ana"), QString(),
                                                 QLatin1Char(','));
        QVERIFY(r.words.isEmpty());
    }

    // Unpaid and covered are not opposites. Paid 0.004 is neither unpaid nor covered, while a
    // marked row with nothing paid is both.
    void unpaidAndCovered_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<int>("enabled");
        QTest::addColumn<bool>("unpaid");
        QTest::addColumn<bool>("covered");
        QTest::newRow("nothing paid") << 0.0 << 0 << true << false;
        QTest::newRow("marked, nothing paid") << 0.0 << 1 << true << true;
        QTest::newRow("less than a cent") << 0.004 << 0 << false << false;
        QTest::newRow("cents below half a euro") << 0.4 << 0 << false << true;
        QTest::newRow("a cent") << 0.01 << 0 << false << true;
        QTest::newRow("paid") << 10.0 << 1 << false << true;
    }
    void unpaidAndCovered()
    {
        QFETCH(double, paid);
        QFETCH(int, enabled);
        QFETCH(bool, unpaid);
        QFETCH(bool, covered);
        // Total 10 and an empty option; only paid and the mark vary between rows.
        const ReceiptDue d = due("Janeiro", 2025, 10, paid, "", enabled);
        QCOMPARE(IsDueUnpaid(d), unpaid);
        QCOMPARE(IsDueCovered(d), covered);
    }

    // The means of payment is written once: printing again with another
    // means replaces it.
    void meansOfPayment_data()
    {
        // WithMeansOfPayment rewrites the "Meio de Pagamento:" line as "Meio de Pagamento: " plus
        // a space and the means, replacing a means already there. When the text lacks the line, it
        // appends it after a CRLF. The head shows that lines before it stay as they are.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("means");
        QTest::addColumn<QString>("result");
        const QString head = QStringLiteral("Total Pago: 10,00 €\r\n\r\n");
        QTest::newRow("first print") << head + "Meio de Pagamento: " << "Numerário"
                                     << head + "Meio de Pagamento:  Numerário";
        QTest::newRow("printed again") << head + "Meio de Pagamento:  Numerário" << "Numerário"
                                       << head + "Meio de Pagamento:  Numerário";
        QTest::newRow("another means") << head + "Meio de Pagamento:  Numerário" << "Transferência"
                                       << head + "Meio de Pagamento:  Transferência";
        QTest::newRow("text edited without the line") << QStringLiteral("Recibo") << "Cheque"
                                                      << QStringLiteral("Recibo\r\nMeio de Pagamento:  Cheque");
        // An empty text gets the line alone, with no CRLF before it.
        QTest::newRow("empty text") << QString() << "Cheque" << QStringLiteral("Meio de Pagamento:  Cheque");
    }
    void meansOfPayment()
    {
        QFETCH(QString, text);
        QFETCH(QString, means);
        QFETCH(QString, result);
        QCOMPARE(WithMeansOfPayment(text, means), result);
        // Applying it twice gives the same result, so printing again never adds a second means.
        QCOMPARE(WithMeansOfPayment(WithMeansOfPayment(text, means), means), result);
    }
};

// No widgets are needed, so the test runs on a core application.
QTEST_GUILESS_MAIN(TestReceiptText)
#include "tst_receipt_text.moc"
