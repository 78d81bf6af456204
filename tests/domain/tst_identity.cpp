// Check digits of the tax, identity-card and bank account numbers.
#include "domain/identity.h"

#include <QTest>

// Each check has a _data slot filling a table and a slot running the function on every row.
class TestIdentity : public QObject {
    Q_OBJECT
private slots:
    void isDigitsOnly_data();
    void isDigitsOnly();
    void checkNIF_data();
    void checkNIF();
    void checkBICC_data();
    void checkBICC();
    void checkNIB_data();
    void checkNIB();
    void checkIBAN_data();
    void checkIBAN();
    void ibanPrinted();
};

void TestIdentity::isDigitsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("every digit") << "0123456789" << true;
    // Empty text counts as digits only. The length rules belong to the checks that use it.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("letter inside") << "12a4" << false;
    QTest::newRow("leading blank") << " 1234" << false;
    QTest::newRow("trailing blank") << "1234 " << false;
    QTest::newRow("sign") << "-123" << false;
    QTest::newRow("other script digits") << QString::fromUtf8("١٢٣") << false; // Arabic-Indic
    // Only ASCII 0 to 9 count, so full-width and other-script digits fail.
    QTest::newRow("full-width digit") << QString::fromUtf8("12３") << false;
}

void TestIdentity::isDigitsOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsDigitsOnly(text), expected);
}

// Weights 9 down to 2 apply to the first eight digits. The check digit is 11 minus the sum mod 11,
// or 0 when that gives 10 or 11.
void TestIdentity::checkNIF_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // 1×9 + 2×8 + … + 8×2 = 156, remainder 2, check digit 9.
    QTest::newRow("valid") << "123456789" << true;
    QTest::newRow("wrong check digit") << "123456780" << false;
    QTest::newRow("first two digits swapped") << "213456789" << false; // 157, check digit 8
    // Each admitted first digit with its fitting check digit.
    QTest::newRow("first digit 2") << "200000004" << true; // 18, remainder 7
    QTest::newRow("first digit 5") << "500000000" << true; // 45, remainder 1
    // 6 × 9 = 54, which leaves 10, so the check digit is 1.
    QTest::newRow("first digit 6") << "600000001" << true; // 54, remainder 10
    QTest::newRow("first digit 8") << "800000005" << true; // 72, remainder 6
    QTest::newRow("first digit 9") << "900000007" << true; // 81, remainder 4
    // Numbers issued today: individuals since 2019 (3), non-resident
    // individuals (45), estates, funds, non-resident companies and official
    // assignments (70-72, 74, 75, 77-79).
    QTest::newRow("first digit 3") << "323456782" << true;
    QTest::newRow("first digit 3, wrong check digit") << "323456789" << false;
    // 4 × 9 + 5 × 8 = 76, which leaves 10, so the check digit is 1. A first digit of 4 or 7 is
    // admitted only with the second digits listed.
    QTest::newRow("45") << "450000001" << true;
    QTest::newRow("70") << "700000003" << true;
    QTest::newRow("71") << "710000006" << true;
    QTest::newRow("72") << "720000009" << true;
    QTest::newRow("74") << "740000004" << true;
    QTest::newRow("75") << "750000007" << true;
    QTest::newRow("77") << "770000002" << true;
    QTest::newRow("78") << "780000005" << true;
    QTest::newRow("79") << "790000008" << true;
    // Never issued, even where the check digit fits.
    QTest::newRow("40, fitting check digit") << "400000008" << false;
    QTest::newRow("44, fitting check digit") << "440000009" << false;
    QTest::newRow("46, fitting check digit") << "460000004" << false;
    QTest::newRow("73, fitting check digit") << "730000001" << false;
    QTest::newRow("76, fitting check digit") << "760000000" << false;
    // 147 mod 11 = 4 gives check digit 7, which fits, but a leading 0 is refused.
    QTest::newRow("first digit 0, fitting check digit") << "023456787" << false;
    // Remainder 0 or 1: only check digit 0 fits (11 - R would be 11 or 10).
    QTest::newRow("remainder 0, check 0") << "100000010" << true; // 9 + 2 = 11
    QTest::newRow("remainder 0, check 1") << "100000011" << false;
    QTest::newRow("remainder 1, check 0") << "100000070" << true; // 9 + 14 = 23
    QTest::newRow("remainder 1, check 1") << "100000071" << false;
    // Exactly nine characters are needed, with no trimming: a trailing blank fails.
    QTest::newRow("eight digits") << "12345678" << false;
    QTest::newRow("ten digits") << "1234567890" << false;
    QTest::newRow("valid with trailing blank") << "123456789 " << false;
    QTest::newRow("nine characters with a letter") << "12345678X" << false;
    QTest::newRow("empty") << "" << false;
}

void TestIdentity::checkNIF()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(CheckNIF(text), expected);
}

// Weights run from the length down to 1. The rows accept a sum whose remainder mod 11 is 0 or 10,
// and lengths 7 to 10 only.
void TestIdentity::checkBICC_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // 1×8 + 2×7 + 3×6 + 4×5 + 5×4 + 6×3 + 7×2 + 8×1 = 120, and 120 mod 11 = 10.
    QTest::newRow("eight digits, remainder 10") << "12345678" << true; // 120
    QTest::newRow("nine digits, remainder 0") << "123456789" << true;  // 165
    QTest::newRow("seven digits, remainder 7") << "1234567" << false;  // 84
    QTest::newRow("seven zeros") << "0000000" << true;
    // The weights are 10 and 1, so 10 + 1 = 11 leaves 0.
    QTest::newRow("ten digits, remainder 0") << "1000000001" << true; // 10 + 1
    QTest::newRow("remainder 1") << "00000001" << false;
    // The first digit weighs the length: 10 at ten digits, 9 at nine.
    QTest::newRow("first digit of ten") << "1000000000" << true;
    QTest::newRow("first digit of nine") << "100000000" << false;
    // Six or eleven zeros sum to 0 and still fail, because the length is outside 7 to 10.
    QTest::newRow("six digits summing to 0") << "000000" << false;
    QTest::newRow("eleven digits summing to 0") << "00000000000" << false;
    QTest::newRow("letter") << "1234567A" << false;
    QTest::newRow("valid with trailing blank") << "12345678 " << false;
    QTest::newRow("empty") << "" << false;
}

void TestIdentity::checkBICC()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(CheckBICC(text), expected);
}

void TestIdentity::checkNIB_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // A NIB has 21 digits. Its last two equal 98 minus (the first 19 digits × 100) mod 97, so
    // nineteen zeros need 98.
    const QString zeros19(19, u'0');
    QTest::newRow("nineteen zeros, check 98") << zeros19 + "98" << true;
    QTest::newRow("nineteen zeros, check 97") << zeros19 + "97" << false;
    // 10^16 × 100 mod 97 = 89, expected 98 - 89 = 9.
    QTest::newRow("0010 and fifteen zeros, check 09") << "0010" + QString(15, u'0') + "09" << true;
    QTest::newRow("0010 and fifteen zeros, check 90") << "0010" + QString(15, u'0') + "90" << false;
    // Bank 0035, branch 0123, account 00000123456: check digits 05.
    QTest::newRow("bank account") << "003501230000012345605" << true;
    // Swapping the two digits changes the remainder, so the check digits no longer fit.
    QTest::newRow("bank account, two digits swapped") << "003501230000012435605" << false; // wants 21
    // Only exactly 21 ASCII digits are accepted. Letters and blanks fail even at that length.
    QTest::newRow("twenty digits") << zeros19 + "9" << false;
    QTest::newRow("twenty-two digits") << zeros19 + "098" << false;
    QTest::newRow("letter among 21") << "00000000A0000000000" + QString("98") << false;
    QTest::newRow("blank among 21") << QString(18, u'0') + " 98" << false;
    QTest::newRow("empty") << "" << false;
}

void TestIdentity::checkNIB()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(CheckNIB(text), expected);
}

// CheckIBAN gives the verdict, and IBANProblem must explain it through the text in the problem
// column.
void TestIdentity::checkIBAN_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // The message names what is wrong; empty when right.
    QTest::addColumn<QString>("problem");
    QTest::newRow("Portuguese") << "PT50000201231234567890154" << true << "";
    // Blanks are removed and letters upper-cased before checking, so grouped lowercase input
    // passes.
    QTest::newRow("Portuguese, grouped, small letters") << "pt50 0002 0123 1234 5678 9015 4" << true << "";
    QTest::newRow("German") << "DE89 3704 0044 0532 0130 00" << true << "";
    // Outside Portugal, letters are admitted in the account part and take part in the mod 97.
    QTest::newRow("British, letters in the account") << "GB29 NWBK 6016 1331 9268 19" << true << "";
    // A mod 97 mismatch, from a changed digit, swap or letter, is reported with "controlo".
    QTest::newRow("Portuguese, last digit changed") << "PT50000201231234567890155" << false << "controlo";
    QTest::newRow("Portuguese, check digits changed") << "PT51000201231234567890154" << false << "controlo";
    QTest::newRow("Portuguese, two digits swapped") << "PT50000201231234567809154" << false << "controlo";
    QTest::newRow("British, letter changed") << "GB29NWBA60161331926819" << false << "controlo";
    // A wrong length is reported with the country's own length, 25 for Portugal.
    QTest::newRow("Portuguese, 24 characters") << "PT5000020123123456789015" << false << "25 caracteres";
    QTest::newRow("Portuguese, 26 characters") << "PT500002012312345678901540" << false << "25 caracteres";
    // Passes mod 97 (the letter stands for 10 … 35), but a Portuguese
    // account number has digits only.
    QTest::newRow("Portuguese, letter in the account") << "PT31A00201231234567890154" << false << "só tem algarismos";
    QTest::newRow("German, 21 characters") << "DE8937040044053201300" << false << "22 caracteres";
    QTest::newRow("no country") << "5000020123123456789015400" << false << "duas letras do país";
    // Only blanks are removed, so hyphens fail as characters other than letters and digits.
    QTest::newRow("punctuation") << "PT50-0002-0123-1234-5678-9015-4" << false << "letras e algarismos";
    // An unknown country is held only to the general length bounds, and 14 characters is below
    // them.
    QTest::newRow("unknown country, too short") << "XK051212012345" << false << "entre 15 e 34";
    // Empty text fails the check, yet IBANProblem returns no message for it.
    QTest::newRow("empty") << "" << false << "";

    // The registry's examples of SEPA countries, each at its own length.
    QTest::newRow("Portuguese, another bank") << "PT50003300004567890123437" << true << "";
    QTest::newRow("Spanish") << "ES91 2100 0418 4502 0005 1332" << true << "";
    QTest::newRow("French, letter in the account") << "FR14 2004 1010 0505 0001 3M02 606" << true << "";
    QTest::newRow("French territory with its own code") << "RE4220041010050500013M02606" << true << "";
    QTest::newRow("Irish") << "IE29 AIBK 9311 5212 3456 78" << true << "";
    // These rows cover the bounds of the lengths per country: Malta at 31 and Norway at 15.
    QTest::newRow("Maltese, 31 characters") << "MT84 MALT 0110 0001 2345 MTLC AST0 01S" << true << "";
    QTest::newRow("Norwegian, 15 characters") << "NO93 8601 1117 947" << true << "";
    QTest::newRow("Belgian") << "BE68539007547034" << true << "";
    QTest::newRow("Italian") << "IT60X0542811101000000123456" << true << "";
    QTest::newRow("Dutch") << "NL91ABNA0417164300" << true << "";
    QTest::newRow("Swiss") << "CH9300762011623852957" << true << "";
    QTest::newRow("Austrian") << "AT611904300234573201" << true << "";
    QTest::newRow("Bulgarian") << "BG80BNBG96611020345678" << true << "";
    QTest::newRow("Croatian") << "HR1210010051863000160" << true << "";
    QTest::newRow("Greek") << "GR1601101250000000012300695" << true << "";
    QTest::newRow("Hungarian") << "HU42117730161111101800000000" << true << "";
    QTest::newRow("Polish") << "PL61109010140000071219812874" << true << "";
    QTest::newRow("Slovak") << "SK3112000000198742637541" << true << "";
    QTest::newRow("Swedish") << "SE4550000000058398257466" << true << "";
    QTest::newRow("Gibraltar") << "GI75NWBK000000007099453" << true << "";
    QTest::newRow("Monaco") << "MC5811222000010123456789030" << true << "";
    QTest::newRow("San Marino") << "SM86U0322509800000000270100" << true << "";
    QTest::newRow("Vatican") << "VA59001123000012345678" << true << "";
    QTest::newRow("Spanish, check digits changed") << "ES9221000418450200051332" << false << "controlo";
    QTest::newRow("Maltese, letter changed") << "MT84MALT011000012345MTLCAST001T" << false << "controlo";
    QTest::newRow("French, two digits swapped") << "FR1420041010050500013M02660" << false << "controlo";
    QTest::newRow("Maltese, 30 characters") << "MT84MALT011000012345MTLCAST001" << false << "31 caracteres";
    // Each of these countries refuses one character more or less than its own length, and the
    // message names that length.
    QTest::newRow("Norwegian, 16 characters") << "NO938601111794700" << false << "15 caracteres";
    QTest::newRow("Swedish, 23 characters") << "SE455000000005839825746" << false << "24 caracteres";
    QTest::newRow("Gibraltar, 22 characters") << "GI75NWBK00000000709945" << false << "23 caracteres";
    QTest::newRow("Vatican, 23 characters") << "VA590011230000123456780" << false << "22 caracteres";
    QTest::newRow("French territory, 26 characters") << "RE4220041010050500013M0260" << false << "27 caracteres";
    // Portuguese accounts refuse a letter even at the last position.
    QTest::newRow("Portuguese, letter at the end") << "PT5000020123123456789015A" << false << "só tem algarismos";
    // NIB 0033 0000 45678901234 with check digits 99 instead of 37, and the
    // IBAN's check digits made to fit it: only the NIB's own check finds it.
    QTest::newRow("Portuguese, NIB check digits wrong")
        << "PT25003300004567890123499" << false << "NIB dentro do IBAN";
}

// The message check runs after the verdict. An empty expected message requires silence; otherwise
// the fragment must appear, and any failure prints the message returned.
void TestIdentity::checkIBAN()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QFETCH(QString, problem);
    QCOMPARE(CheckIBAN(text), expected);
    const QString said = IBANProblem(text);
    if (problem.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.contains(problem), qPrintable(said));
}

void TestIdentity::ibanPrinted()
{
    // The surrounding blanks are trimmed and the letters upper-cased, then the text is split into
    // groups of four with a shorter last group. Empty input gives empty text.
    QCOMPARE(IBANPrinted(" pt50000201231234567890154 "), QStringLiteral("PT50 0002 0123 1234 5678 9015 4"));
    QCOMPARE(IBANPrinted(""), QString());
}

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
