// The client-side filter: every filter text the windows build, the NULL and
// conversion rules, operator precedence, and texts that must be refused.
#include "platform/dataset/filter.h"

#include <QDate>
#include <QTest>

#include <stdexcept>

using ds::FilterExpr;

// Registers the map type so the data tables can carry a whole row as one column and QFETCH can
// read it back.
Q_DECLARE_METATYPE(QVariantMap)

namespace {

// Parses the filter and evaluates it against one row. The field lookup throws
// std::invalid_argument for any name the row lacks, so a filter naming an absent field fails
// loudly instead of reading it as NULL; unknownFieldReachesCaller depends on that exception
// passing through matches unchanged.
bool run(const QString &filter, const QVariantMap &row)
{
    const auto expr = FilterExpr::parse(filter);
    return expr->matches([&row](const QString &name) {
        if (!row.contains(name))
            throw std::invalid_argument("unknown field");
        return row.value(name);
    });
}

// An invalid QVariant is the NULL the rows use; a typed but null QString, as in the "null text"
// row, must count as NULL too.
QVariant null() { return QVariant(); }

} // namespace

class TestFilter : public QObject {
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void fieldNames();
    void unknownFieldReachesCaller();
    void badText_data();
    void badText();
    void quoteFilterText();
    void likePrefixFilter_data();
    void likePrefixFilter();
};

// Each row gives a filter text, the field values it is evaluated on, and the result matches must
// return.
void TestFilter::matches_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<bool>("expected");

    const QVariantMap year2013{{"ano", 2013}};
    const QVariantMap year2014{{"ano", 2014}};
    QTest::newRow("ano =2013 hit") << "ano =2013" << year2013 << true;
    QTest::newRow("ano =2013 miss") << "ano =2013" << year2014 << false;
    QTest::newRow("id_socio= hit") << "id_socio=17" << QVariantMap{{"id_socio", 17}} << true;
    QTest::newRow("id_socio= other") << "id_socio=17" << QVariantMap{{"id_socio", 171}} << false;
    // The same 17 held as qlonglong must still equal the literal, so equality goes by numeric
    // value and not by the variant's type.
    QTest::newRow("id_socio as longlong") << "id_socio=17" << QVariantMap{{"id_socio", qlonglong(17)}} << true;

    const QVariantMap noDebt{{"divida", 0.0}};
    const QVariantMap smallDebt{{"divida", 0.4}};
    const QVariantMap nullDebt{{"divida", null()}};
    QTest::newRow("divida=0 on 0") << "divida=0" << noDebt << true;
    QTest::newRow("divida=0 on 0.4") << "divida=0" << smallDebt << false;
    QTest::newRow("divida<>0 on 0.4") << "divida<>0" << smallDebt << true;
    QTest::newRow("divida<>0 on 0") << "divida<>0" << noDebt << false;
    // A quoted literal on a numeric field is read as a number with either decimal mark, so "0,00"
    // and "0.00" both equal 0.0 and "0,40" equals 0.4.
    QTest::newRow("divida = \"0,00\" on 0") << "divida = \"0,00\"" << noDebt << true;
    QTest::newRow("divida = \"0.00\" on 0") << "divida = \"0.00\"" << noDebt << true;
    QTest::newRow("divida <> \"0,00\" on 0.4") << "divida <> \"0,00\"" << smallDebt << true;
    QTest::newRow("divida <> \"0.00\" on 0") << "divida <> \"0.00\"" << noDebt << false;
    QTest::newRow("divida = \"0,40\" on 0.4") << "divida = \"0,40\"" << smallDebt << true;
    QTest::newRow("decimal literal") << "divida = 0.4" << smallDebt << true;
    QTest::newRow("negative literal") << "divida > -1" << noDebt << true;

    // NULL compares false to anything, <> included, and is not LIKE anything.
    QTest::newRow("null =") << "divida=0" << nullDebt << false;
    QTest::newRow("null <>") << "divida<>0" << nullDebt << false;
    QTest::newRow("null <") << "divida<1" << nullDebt << false;
    QTest::newRow("null LIKE *") << "divida LIKE '*'" << nullDebt << false;
    // NOT turns the false of a NULL comparison into true; it negates the plain boolean and does
    // not keep an unknown state.
    QTest::newRow("NOT of null comparison") << "NOT divida=0" << nullDebt << true;
    QTest::newRow("null text") << "nome = ''" << QVariantMap{{"nome", QVariant(QMetaType(QMetaType::QString))}}
                               << false;

    const QVariantMap ana{{"nome", QStringLiteral("Ana Sofia")}, {"codigo_interno", QStringLiteral("A12")}};
    QTest::newRow("LIKE prefix") << "nome LIKE 'Ana*'" << ana << true;
    // LIKE ignores case, and a pattern with no * must cover the whole value, so 'Ana' misses "Ana
    // Sofia" while 'ana sofia' hits.
    QTest::newRow("LIKE prefix other case") << "nome LIKE 'ana*'" << ana << true;
    QTest::newRow("LIKE prefix miss") << "nome LIKE 'Sofia*'" << ana << false;
    QTest::newRow("LIKE contains") << "nome LIKE '*sof*'" << ana << true;
    QTest::newRow("LIKE contains miss") << "nome LIKE '*maria*'" << ana << false;
    QTest::newRow("LIKE without wildcard is whole") << "nome LIKE 'Ana'" << ana << false;
    QTest::newRow("LIKE exact") << "nome LIKE 'ana sofia'" << ana << true;
    QTest::newRow("LIKE inner wildcard") << "nome LIKE 'A*a'" << ana << true;
    // On "Ana Sofia" the final 'a' of '*a*a' must line up with the last character, after the first
    // 'a' has matched earlier in the text.
    QTest::newRow("LIKE backtracking") << "nome LIKE '*a*a'" << ana << true;
    QTest::newRow("NOT LIKE") << "nome NOT LIKE 'Ana*'" << ana << false;
    QTest::newRow("like keyword lower case") << "nome like 'ana*'" << ana << true;
    QTest::newRow("LIKE other field") << "codigo_interno LIKE 'A1*'" << ana << true;
    // A doubled quote inside a single-quoted literal stands for one quote, giving the pattern
    // O'Neil*.
    QTest::newRow("LIKE quote inside")
        << "nome LIKE 'O''Neil*'" << QVariantMap{{"nome", QStringLiteral("O'Neill")}} << true;
    // Case folding covers accented letters, so 'joão*' matches "JOÃO Pires".
    QTest::newRow("LIKE accented")
        << "nome LIKE 'joão*'" << QVariantMap{{"nome", QStringLiteral("JOÃO Pires")}} << true;
    // Only * is a wildcard; the % is matched as a character, so '100%*' cannot match "1000".
    QTest::newRow("LIKE star matches literally nothing else")
        << "nome LIKE '100%*'" << QVariantMap{{"nome", QStringLiteral("1000")}} << false;

    const QVariantMap id123{{"id", 123}, {"montante", 10.5}};
    // LIKE on a number matches its text: 123 against '12*', 10.5 against both '10,5*' and '10.5',
    // and 10.0 written as "10" with no decimals.
    QTest::newRow("LIKE on integer") << "id LIKE '12*'" << id123 << true;
    QTest::newRow("LIKE on integer miss") << "id LIKE '13*'" << id123 << false;
    QTest::newRow("LIKE on amount") << "montante LIKE '10*'" << id123 << true;
    QTest::newRow("LIKE on amount with comma") << "montante LIKE '10,5*'" << id123 << true;
    QTest::newRow("LIKE on amount with point") << "montante LIKE '10.5'" << id123 << true;
    QTest::newRow("LIKE on whole amount") << "montante LIKE '10'"
                                          << QVariantMap{{"montante", 10.0}} << true;

    // Text comparisons ignore case: "Ana Sofia" is below 'B' and, for the same reason, not at or
    // above 'b'.
    QTest::newRow("text = other case") << "nome = 'ANA SOFIA'" << ana << true;
    QTest::newRow("text <") << "nome < 'B'" << ana << true;
    QTest::newRow("text >=") << "nome >= 'b'" << ana << false;
    // A text field holding "7" equals the number 7.
    QTest::newRow("text field holding a number") << "codigo = 7"
                                                 << QVariantMap{{"codigo", QStringLiteral("7")}} << true;

    const QVariantMap sent{{"data_envio", QDate(2026, 12, 5)}};
    // Dates in double quotes with slashes are year first; both ends of the range are inclusive, as
    // the first-day and last-day rows show.
    const QString range = "data_envio>=\"2026/12/01\" AND data_envio<=\"2026/12/11\"";
    QTest::newRow("date range inside") << range << sent << true;
    QTest::newRow("date range first day") << range << QVariantMap{{"data_envio", QDate(2026, 12, 1)}} << true;
    QTest::newRow("date range last day") << range << QVariantMap{{"data_envio", QDate(2026, 12, 11)}} << true;
    QTest::newRow("date range after") << range << QVariantMap{{"data_envio", QDate(2026, 12, 12)}} << false;
    QTest::newRow("date range before") << range << QVariantMap{{"data_envio", QDate(2026, 11, 30)}} << false;
    QTest::newRow("date range across months")
        << "data_envio>=\"2026/01/20\" AND data_envio<=\"2026/03/10\""
        << QVariantMap{{"data_envio", QDate(2026, 2, 15)}} << true;
    QTest::newRow("date range null") << range << QVariantMap{{"data_envio", null()}} << false;
    // ISO and day-first texts give the same date, 5 December.
    QTest::newRow("date iso") << "data_envio = '2026-12-05'" << sent << true;
    QTest::newRow("date day first") << "data_envio = '05/12/2026'" << sent << true;
    // A datetime at 18:30 on the last day still falls inside the range, so date-times are compared
    // by their day.
    QTest::newRow("datetime on its day")
        << range << QVariantMap{{"data_envio", QDateTime(QDate(2026, 12, 11), QTime(18, 30))}} << true;

    const QVariantMap row{{"ano", 2013}, {"mes", 5}, {"nome", QStringLiteral("Rui")}};
    QTest::newRow("AND both") << "ano = 2013 AND mes = 5" << row << true;
    QTest::newRow("AND one") << "ano = 2013 and mes = 6" << row << false;
    QTest::newRow("OR one") << "ano = 2014 Or mes = 5" << row << true;
    // AND binds tighter: (2013 = 2014 AND 5 = 6) OR 'Rui' = 'rui' gives false OR true, which is
    // true; were OR tighter the result would be false.
    QTest::newRow("AND binds tighter") << "ano = 2014 AND mes = 6 OR nome = 'rui'" << row << true;
    QTest::newRow("AND binds tighter right") << "nome = 'rui' OR ano = 2014 AND mes = 6" << row << true;
    // Parentheses override precedence: (true OR false) AND false is false.
    QTest::newRow("parentheses") << "(nome = 'rui' OR ano = 2014) AND mes = 6" << row << false;
    QTest::newRow("NOT") << "NOT ano = 2014" << row << true;
    QTest::newRow("NOT parentheses") << "not (ano = 2013 AND mes = 5)" << row << false;
    // Parentheses and operators split tokens without blanks.
    QTest::newRow("no spaces") << "(ano=2013)AND(mes<>4)" << row << true;
    // A blank filter matches every row.
    QTest::newRow("blank text") << "   " << row << true;
    QTest::newRow("literal on the left") << "2013 = ano" << row << true;
}

void TestFilter::matches()
{
    QFETCH(QString, filter);
    QFETCH(QVariantMap, row);
    QFETCH(bool, expected);
    QCOMPARE(run(filter, row), expected);
}

// Names come in order of first appearance, each once: ano appears twice but is listed once. A
// filter of literals only yields an empty list.
void TestFilter::fieldNames()
{
    const auto expr = FilterExpr::parse("(ano = 2013 OR mes > ano) AND nome LIKE 'a*' AND NOT id_socio = 3");
    QCOMPARE(expr->fieldNames(), (QStringList{"ano", "mes", "nome", "id_socio"}));
    QVERIFY(FilterExpr::parse("'a' = 'a'")->fieldNames().isEmpty());
}

// The lookup's exception leaves matches untouched, so callers see the failure for a field their
// rows lack.
void TestFilter::unknownFieldReachesCaller()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, run("nada = 1", QVariantMap{{"ano", 1}}));
}

// Each bad text is paired with the token its error message must quote.
void TestFilter::badText_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("named"); // what the message must point at

    QTest::newRow("field alone") << "divida" << "divida";
    QTest::newRow("missing value") << "divida =" << "=";
    QTest::newRow("missing field") << "= 0" << "=";
    QTest::newRow("open parenthesis") << "(ano = 1" << "(";
    QTest::newRow("extra parenthesis") << "ano = 1)" << ")";
    QTest::newRow("unterminated text") << "nome = 'abc" << "'abc";
    QTest::newRow("unterminated double quoted") << "nome = \"abc" << "\"abc";
    // In "==" the second = is the token named.
    QTest::newRow("double equals") << "ano == 1" << "=";
    QTest::newRow("dangling AND") << "ano = 1 AND" << "AND";
    // Two comparisons with no AND or OR between them are refused at the second "ano".
    QTest::newRow("two comparisons") << "ano = 1 ano = 2" << "ano";
    QTest::newRow("unknown operator") << "ano @ 1" << "@";
    // The message quotes "12a", the digits together with the first character that cannot belong to
    // a number.
    QTest::newRow("bad number") << "ano = 12abc" << "12a";
    QTest::newRow("LIKE without pattern") << "nome LIKE" << "LIKE";
}

// parse must throw std::invalid_argument with a message that starts "Filtro inválido" and contains
// the named token. Acceptance fails the test; any other exception type escapes the catch and
// errors the test.
void TestFilter::badText()
{
    QFETCH(QString, filter);
    QFETCH(QString, named);
    try {
        FilterExpr::parse(filter);
        QFAIL("the text was accepted");
    } catch (const std::invalid_argument &e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.startsWith("Filtro inválido"), qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
    }
}

// The quote in the typed name survives QuoteFilterText, while the * appended before quoting still
// acts as a wildcard; matching ignores case, accents included, and "Davila" misses because the
// quote is required.
void TestFilter::quoteFilterText()
{
    const QString typed = "D'Ávila";
    const QString filter = "nome LIKE " + ds::QuoteFilterText(typed + "*");
    QVERIFY(run(filter, QVariantMap{{"nome", QStringLiteral("d'ávila costa")}}));
    QVERIFY(!run(filter, QVariantMap{{"nome", QStringLiteral("Davila")}}));
}

// Whatever the user types is matched literally as the start of the field.
void TestFilter::likePrefixFilter_data()
{
    // The typed text is handed to LikePrefixFilter unchanged, and the row holds value in the field
    // nome.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain prefix") << "Ma" << "Maria" << true;
    QTest::newRow("quote") << "O'Ne" << "O'Neill" << true;
    QTest::newRow("quote, other text") << "O'Ne" << "ONeill" << false;
    // A typed * is matched literally, "A*B" hits and "AB" misses; a typed backslash, %, _ or
    // double quote is likewise taken as itself.
    QTest::newRow("star is a star") << "A*" << "A*B" << true;
    QTest::newRow("star is no wildcard") << "A*" << "AB" << false;
    QTest::newRow("backslash") << "C:\\x" << "C:\\xy" << true;
    QTest::newRow("backslash before star") << "a\\*" << "a\\*b" << true;
    QTest::newRow("backslash before star, no wildcard") << "a\\*" << "a\\b" << false;
    QTest::newRow("percent and underscore") << "10%_" << "10%_a" << true;
    QTest::newRow("percent is no wildcard") << "1%" << "10" << false;
    QTest::newRow("blanks inside") << "Ana  Sofia" << "Ana  Sofia Reis" << true;
    QTest::newRow("double quote") << "\"Os" << "\"Os Leões\"" << true;
    QTest::newRow("trailing backslash") << "ab\\" << "ab\\c" << true;
}

void TestFilter::likePrefixFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(bool, expected);
    // LikePrefixFilter builds the filter text for nome, and run evaluates it against the one-field
    // row.
    QCOMPARE(run(ds::LikePrefixFilter("nome", typed), QVariantMap{{"nome", value}}), expected);
}

// The filter needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
