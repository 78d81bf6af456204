// The rules of SEPA direct debits: identifiers, characters, the TARGET2
// calendar, remittance texts and return reasons.
#include "domain/sepa_rules.h"

#include <QSet>
#include <QTest>

// Registers QList<DueMonth> with Qt's meta-type system, so that remittanceText_data can add it as
// a column and remittanceText can read it with QFETCH.
Q_DECLARE_METATYPE(QList<DueMonth>)

class TestSepaRules : public QObject {
    Q_OBJECT
private slots:
    // QTest runs each private slot as a test. Where a slot has a companion ending in _data, that
    // companion fills a table first, and the test slot then runs once per row with that row's
    // values.
    void creditorId_data();
    void creditorId();
    void creditorIdCompact();
    void bic_data();
    void bic();
    void sameBank_data();
    void sameBank();
    void sepaText_data();
    void sepaText();
    void mandateReference_data();
    void mandateReference();
    void easterSunday_data();
    void easterSunday();
    void target2BusinessDay_data();
    void target2BusinessDay();
    void nextTarget2BusinessDay_data();
    void nextTarget2BusinessDay();
    void collectionDate_data();
    void collectionDate();
    void remittanceText_data();
    void remittanceText();
    void returnReasons_data();
    void returnReasons();
    void knownReturnReasons();
};

namespace {

// The check in a message: empty when the text should be right, else a
// piece of the message that says what to look at.
void VerifyProblem(const QString &said, const QString &problem)
{
    // An empty expected problem demands an empty message. Otherwise the message only has to
    // contain the given piece, so wording around it may change. qPrintable puts the actual message
    // in the failure report.
    if (problem.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.contains(problem), qPrintable(said));
}

} // namespace

void TestSepaRules::creditorId_data()
{
    // Each row checks a creditor identifier twice: the yes-or-no answer of CheckCreditorId, and
    // the text of CreditorIdProblem.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("problem");
    // Check digits over the national identifier, the country and "00":
    // 98 - (1234562529 × 100 mod 97) = 73.
    QTest::newRow("Portuguese") << "PT73ZZZ123456" << true << "";
    // Case and blanks are not significant: the lowercase, spaced form passes exactly as the
    // compact "PT73ZZZ123456" does.
    QTest::newRow("Portuguese, small letters and spaces") << " pt73 zzz 123456 " << true << "";
    QTest::newRow("Portuguese, another") << "PT50ZZZ000001" << true << "";
    // The three characters after the check digits do not enter the check, so "ABC" keeps the same
    // 73 that "ZZZ" gives.
    QTest::newRow("Portuguese, business code left out of the check") << "PT73ABC123456" << true << "";
    QTest::newRow("Portuguese, digits in the business code") << "PT73A1B123456" << true << "";
    QTest::newRow("German, the EPC's example") << "DE98ZZZ09999999999" << true << "";
    QTest::newRow("Spanish, letter in the national identifier") << "ES97ZZZB12345678" << true << "";
    QTest::newRow("Dutch") << "NL69ZZZ123456780000" << true << "";
    QTest::newRow("Portuguese, check digits changed") << "PT74ZZZ123456" << false << "controlo não conferem";
    QTest::newRow("Portuguese, two digits swapped") << "PT73ZZZ123465" << false << "controlo não conferem";
    // The check digits are 98 minus a remainder from 0 to 96, so they range from 02 to 98. These
    // two rows hit both ends.
    QTest::newRow("Portuguese, check digits 02") << "PT02ZZZ000089" << true << "";
    QTest::newRow("Portuguese, check digits 98") << "PT98ZZZ000010" << true << "";
    // 99 and 01 leave the remainder of 02 and 98, but are never issued.
    QTest::newRow("Portuguese, 99 for 02") << "PT99ZZZ000089" << false << "controlo não conferem";
    QTest::newRow("Portuguese, 01 for 98") << "PT01ZZZ000010" << false << "controlo não conferem";
    QTest::newRow("German, last digit changed") << "DE98ZZZ09999999998" << false << "controlo não conferem";
    // A Portuguese identifier must be exactly 13 characters, so one character short and one
    // character long both get the same message.
    QTest::newRow("Portuguese, 12 characters") << "PT73ZZZ12345" << false << "13 caracteres";
    QTest::newRow("Portuguese, 14 characters") << "PT73ZZZ1234567" << false << "13 caracteres";
    // The message quotes the character that is not allowed, here the letter sitting where a digit
    // must be.
    QTest::newRow("Portuguese, letter where digits go") << "PT73ZZZ12345A" << false << "\"A\" não serve";
    // A bad country letter and a bad check digit give the same message piece.
    QTest::newRow("digit in the country") << "P173ZZZ123456" << false << "duas letras do país";
    QTest::newRow("letter in the check digits") << "PTA3ZZZ123456" << false << "duas letras do país";
    QTest::newRow("punctuation") << "PT73-ZZZ-123456" << false << "\"-\" não serve";
    // For a German identifier the allowed length is a range. "DE98ZZZ" plus 29 nines makes 36
    // characters, one past the top. The next row, at 7 characters, is one below the bottom.
    QTest::newRow("German, 36 characters") << "DE98ZZZ" + QString(29, u'9') << false << "entre 8 e 35";
    QTest::newRow("German, 7 characters") << "DE98ZZZ" << false << "entre 8 e 35";
    // Empty or blank input is not a valid identifier, yet CreditorIdProblem returns no message for
    // it. The bool and the message can therefore disagree on empty input.
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("blanks only") << "   " << false << "";
}

void TestSepaRules::creditorId()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QFETCH(QString, problem);
    // Both functions receive the same raw text, so each must do its own trimming and upper-casing.
    QCOMPARE(CheckCreditorId(text), expected);
    VerifyProblem(CreditorIdProblem(text), problem);
}

void TestSepaRules::creditorIdCompact()
{
    // The tab inside the text is removed as well as the spaces, and the letters come back
    // upper-cased.
    QCOMPARE(CreditorIdCompact(" pt73 zzz\t123456 "), QStringLiteral("PT73ZZZ123456"));
    QCOMPARE(BICCompact(" cgdi ptpl xxx "), QStringLiteral("CGDIPTPLXXX"));
}

void TestSepaRules::bic_data()
{
    // Only a problem text is checked for a BIC. Here an empty BIC raises no problem, whereas an
    // empty mandate reference does.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("eight") << "CGDIPTPL"
                           << "";
    QTest::newRow("eleven") << "CGDIPTPLXXX"
                            << "";
    // Digits are allowed in the location characters and in the three branch characters, as long as
    // the first six are letters.
    QTest::newRow("digits in place and branch") << "BCOMPT2L123"
                                                << "";
    QTest::newRow("small letters and spaces") << "cgdi pt pl"
                                              << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("seven") << "CGDIPTP"
                           << "8 ou 11";
    QTest::newRow("ten") << "CGDIPTPLXX"
                         << "8 ou 11";
    QTest::newRow("twelve") << "CGDIPTPLXXXX"
                            << "8 ou 11";
    // A digit anywhere in the first six characters, whether in the bank part or the country part,
    // gives the same message.
    QTest::newRow("digit in the bank") << "CGD1PTPL"
                                       << "primeiros seis";
    QTest::newRow("digit in the country") << "CGDIP1PL"
                                          << "primeiros seis";
    // The location is refused when its first character is 0 or 1, or when its second character is
    // the letter O.
    QTest::newRow("place starting with 0") << "CGDIPT0L"
                                           << "localidade";
    QTest::newRow("place starting with 1") << "CGDIPT1L"
                                           << "localidade";
    QTest::newRow("place ending with the letter O") << "CGDIPTPO"
                                                    << "localidade";
    QTest::newRow("punctuation") << "CGDIPTP-"
                                 << "\"-\" não serve";
}

void TestSepaRules::bic()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    VerifyProblem(BICProblem(text), problem);
}

void TestSepaRules::sameBank_data()
{
    QTest::addColumn<QString>("ibanA");
    QTest::addColumn<QString>("bicA");
    QTest::addColumn<QString>("ibanB");
    QTest::addColumn<QString>("bicB");
    QTest::addColumn<bool>("expected");
    // cgd and cgdOther share the digits 0035 after "PT50", while bank2 has 0002 there. Rows pair
    // them to separate "same bank code" from "other bank code".
    const QString cgd = "PT50003501230000012345605";
    const QString cgdOther = "PT50003599990000054321073";
    const QString bank2 = "PT50000201231234567890154";
    // The two BICs match once case, spaces and the "XXX" branch are set aside. Because the BICs
    // decide, the differing IBANs do not matter and the result is true.
    QTest::newRow("same BIC, head office and branch") << bank2 << "CGDIPTPL" << cgd << "cgdi ptpl xxx" << true;
    // The BICs, when both are known, win over the IBANs.
    QTest::newRow("other BIC, same bank code") << cgd << "CGDIPTPL" << cgdOther << "BCOMPTPL" << false;
    // With a BIC on only one side, the comparison falls back on the IBANs. These IBANs share a
    // bank code, so the result is true.
    QTest::newRow("same bank code, one BIC") << cgd << "CGDIPTPL" << cgdOther << "" << true;
    // The second IBAN is lowercase and spaced, yet it still matches cgd's bank code.
    QTest::newRow("same bank code, no BIC") << cgd << ""
                                            << "pt50 0035 9999 0000 0543 2107 3"
                                            << "" << true;
    QTest::newRow("other bank code") << cgd << "" << bank2 << "" << false;
    // The Spanish IBAN has 0035 in the same place, but the countries differ, so the two are not
    // the same bank.
    QTest::newRow("same code, other country") << cgd << ""
                                              << "ES9100350000000000000000"
                                              << "" << false;
    // With one IBAN empty and no BICs, there is nothing to compare, and the result is false.
    QTest::newRow("no IBAN") << cgd << ""
                             << ""
                             << "" << false;
}

void TestSepaRules::sameBank()
{
    QFETCH(QString, ibanA);
    QFETCH(QString, bicA);
    QFETCH(QString, ibanB);
    QFETCH(QString, bicB);
    QFETCH(bool, expected);
    QCOMPARE(SameBank(ibanA, bicA, ibanB, bicB), expected);
    // Each row is also run with the two accounts swapped. SameBank must give the same answer
    // whichever account comes first.
    QCOMPARE(SameBank(ibanB, bicB, ibanA, bicA), expected);
}

void TestSepaRules::sepaText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    // SepaText maps accented letters to their plain forms and drops characters outside the SEPA
    // set. It then cuts the result to maxLength.
    QTest::newRow("Portuguese accents") << "João Conceição" << 70 << "Joao Conceicao";
    QTest::newRow("capitals with accents") << "ÂNGELA ÇÃO ÉÍÓÚ" << 70 << "ANGELA CAO EIOU";
    // "&" is not a SEPA character: dropped, with the space it leaves.
    QTest::newRow("letters without a plain form") << "Ângela Müller-Løvås & Cª" << 70 << "Angela Muller-Lovas Ca";
    QTest::newRow("sharp s, ligatures, stroke")
        << "Straße Æsir Œuvre Łódź Đorđe" << 70 << "Strasse AEsir OEuvre Lodz Dorde";
    QTest::newRow("ordinal signs") << "Rua 5 de Outubro, nº 12 – 3º Esq." << 70 << "Rua 5 de Outubro, no 12 - 3o Esq.";
    QTest::newRow("typographic apostrophe") << "Maria D’Almeida" << 70 << "Maria D'Almeida";
    QTest::newRow("euro sign") << "Quota 10 €" << 70 << "Quota 10 EUR";
    // These are the punctuation marks the tests keep. Together with letters, digits and the space,
    // they are also the marks allowed in mandate references.
    QTest::newRow("every SEPA sign kept") << "a/b-c?d:e(f)g.h,i'j+k" << 70 << "a/b-c?d:e(f)g.h,i'j+k";
    QTest::newRow("other signs dropped") << "a@b_c;d*e\"f!g#h%i" << 70 << "abcdefghi";
    QTest::newRow("other scripts dropped") << "Li 王 Wei Σ 😀" << 70 << "Li Wei";
    // Any run of blanks, including tabs and newlines, becomes a single space, and blanks at both
    // ends are removed.
    QTest::newRow("blanks collapsed and trimmed") << "  Ana \t\n Rita   Silva  " << 70 << "Ana Rita Silva";
    QTest::newRow("non-breaking space") << "Ana\u00a0Silva" << 70 << "Ana Silva";
    // Cutting happens after transliteration and is followed by trimming. At 5, "Joao Conceicao"
    // becomes "Joao ", and trimming that yields "Joao".
    QTest::newRow("cut") << "João Conceição" << 4 << "Joao";
    QTest::newRow("cut before a space") << "João Conceição" << 5 << "Joao";
    // The limit counts characters of the transliterated text: "Çççç" becomes "Cccc", which is cut
    // to "Cc".
    QTest::newRow("cut counts the plain letters") << "Çççç" << 2 << "Cc";
    QTest::newRow("empty") << "" << 70 << "";
    QTest::newRow("nothing left") << "王 😀" << 70 << "";
}

void TestSepaRules::sepaText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(SepaText(text, maxLength), expected);
}

void TestSepaRules::mandateReference_data()
{
    // A reference is accepted with 1 to 35 SEPA characters. A space or slash may appear inside it
    // but not at either end, and two slashes in a row are refused.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("usual") << "TSM-00123-001"
                           << "";
    QTest::newRow("one character") << "A"
                                   << "";
    // 35 characters is the longest reference accepted; the 36-character row below is refused and
    // names 35 in its message.
    QTest::newRow("35 characters") << QString(35, u'7') << "";
    QTest::newRow("space and slash inside") << "Socio 123/2026"
                                            << "";
    QTest::newRow("every SEPA sign") << "a/b-c?d:e(f)g.h,i'j+k l"
                                     << "";
    // An empty reference is refused with a prompt asking the user to enter one, unlike an empty
    // BIC.
    QTest::newRow("empty") << ""
                           << "Indique";
    QTest::newRow("36 characters") << QString(36, u'7') << "35";
    QTest::newRow("accent") << "Sócio-1"
                            << "\"ó\" não serve";
    QTest::newRow("underscore") << "A_1"
                                << "\"_\" não serve";
    QTest::newRow("leading space") << " A1"
                                   << "espaço";
    QTest::newRow("trailing space") << "A1 "
                                    << "espaço";
    QTest::newRow("leading slash") << "/A1"
                                   << "\"/\"";
    QTest::newRow("trailing slash") << "A1/"
                                    << "\"/\"";
    QTest::newRow("double slash") << "A//1"
                                  << "\"//\"";
}

void TestSepaRules::mandateReference()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    VerifyProblem(MandateReferenceProblem(text), problem);
}

void TestSepaRules::easterSunday_data()
{
    // The expected dates are Gregorian Easter Sundays. 2000 is a century year that is still a leap
    // year.
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("2026") << 2026 << QDate(2026, 4, 5);
    QTest::newRow("2027") << 2027 << QDate(2027, 3, 28);
    QTest::newRow("2028") << 2028 << QDate(2028, 4, 16);
    QTest::newRow("2008, early") << 2008 << QDate(2008, 3, 23);
    QTest::newRow("2038, latest possible") << 2038 << QDate(2038, 4, 25);
    QTest::newRow("2285, earliest possible") << 2285 << QDate(2285, 3, 22);
    QTest::newRow("2000") << 2000 << QDate(2000, 4, 23);
}

void TestSepaRules::easterSunday()
{
    QFETCH(int, year);
    QFETCH(QDate, expected);
    QCOMPARE(EasterSunday(year), expected);
}

void TestSepaRules::target2BusinessDay_data()
{
    // The rows show which days are closed: Saturdays, Sundays, 1 January, Good Friday, Easter
    // Monday, 1 May, 25 December and 26 December. 24 December and Portuguese national days stay
    // open.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("expected");
    QTest::newRow("2026-01-01, Thursday") << QDate(2026, 1, 1) << false;
    QTest::newRow("2026-01-02, Friday") << QDate(2026, 1, 2) << true;
    QTest::newRow("2026-01-03, Saturday") << QDate(2026, 1, 3) << false;
    QTest::newRow("2026-01-04, Sunday") << QDate(2026, 1, 4) << false;
    QTest::newRow("2026-04-02, before Good Friday") << QDate(2026, 4, 2) << true;
    QTest::newRow("2026-04-03, Good Friday") << QDate(2026, 4, 3) << false;
    QTest::newRow("2026-04-06, Easter Monday") << QDate(2026, 4, 6) << false;
    QTest::newRow("2026-04-07, Tuesday after Easter") << QDate(2026, 4, 7) << true;
    QTest::newRow("2026-05-01, Friday") << QDate(2026, 5, 1) << false;
    // Christmas Eve is open even though the next day is closed.
    QTest::newRow("2026-12-24, Thursday") << QDate(2026, 12, 24) << true;
    QTest::newRow("2026-12-25, Friday") << QDate(2026, 12, 25) << false;
    QTest::newRow("2026-12-28, Monday") << QDate(2026, 12, 28) << true;
    QTest::newRow("2027-01-01, Friday") << QDate(2027, 1, 1) << false;
    QTest::newRow("2027-03-25, Thursday") << QDate(2027, 3, 25) << true;
    QTest::newRow("2027-03-26, Good Friday") << QDate(2027, 3, 26) << false;
    QTest::newRow("2027-03-29, Easter Monday") << QDate(2027, 3, 29) << false;
    QTest::newRow("2027-03-30, Tuesday") << QDate(2027, 3, 30) << true;
    // Portuguese holidays are not TARGET2 closing days.
    QTest::newRow("2027-06-10, Portugal Day") << QDate(2027, 6, 10) << true;
    QTest::newRow("2027-12-24, Friday") << QDate(2027, 12, 24) << true;
    QTest::newRow("2027-12-27, Monday") << QDate(2027, 12, 27) << true;
    QTest::newRow("2028-02-29, leap day") << QDate(2028, 2, 29) << true;
    QTest::newRow("2028-04-14, Good Friday") << QDate(2028, 4, 14) << false;
    QTest::newRow("2028-04-17, Easter Monday") << QDate(2028, 4, 17) << false;
    QTest::newRow("2028-04-25, Freedom Day") << QDate(2028, 4, 25) << true;
    QTest::newRow("2028-05-01, Monday") << QDate(2028, 5, 1) << false;
    QTest::newRow("2028-12-25, Monday") << QDate(2028, 12, 25) << false;
    // 26 December is closed in its own right; in 2028 it falls on a Tuesday, so the weekend is not
    // the cause.
    QTest::newRow("2028-12-26, Tuesday") << QDate(2028, 12, 26) << false;
    QTest::newRow("2028-12-27, Wednesday") << QDate(2028, 12, 27) << true;
    // An invalid QDate is never a business day.
    QTest::newRow("invalid date") << QDate() << false;
}

void TestSepaRules::target2BusinessDay()
{
    QFETCH(QDate, date);
    QFETCH(bool, expected);
    QCOMPARE(IsTarget2BusinessDay(date), expected);
}

void TestSepaRules::nextTarget2BusinessDay_data()
{
    // The result is the first business day strictly after the given date. Monday therefore gives
    // Tuesday, even though Monday is itself open.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("Monday to Tuesday") << QDate(2026, 3, 2) << QDate(2026, 3, 3);
    QTest::newRow("Friday to Monday") << QDate(2026, 3, 6) << QDate(2026, 3, 9);
    QTest::newRow("Saturday to Monday") << QDate(2026, 1, 3) << QDate(2026, 1, 5);
    // From Thursday 25 March 2027, the search skips Good Friday 26, the weekend and Easter Monday
    // 29, and lands on Tuesday 30.
    QTest::newRow("over Easter 2027") << QDate(2027, 3, 25) << QDate(2027, 3, 30);
    QTest::newRow("over Easter 2028") << QDate(2028, 4, 13) << QDate(2028, 4, 18);
    QTest::newRow("over Christmas 2026") << QDate(2026, 12, 24) << QDate(2026, 12, 28);
    // From Friday 22 December 2028, the search skips Saturday 23, Sunday 24 and Christmas on 25
    // and 26, and lands on Wednesday 27.
    QTest::newRow("over Christmas 2028") << QDate(2028, 12, 22) << QDate(2028, 12, 27);
    // From Thursday 31 December 2026, the search skips Friday 1 January and the weekend, and lands
    // on Monday 4 January.
    QTest::newRow("over New Year 2027") << QDate(2026, 12, 31) << QDate(2027, 1, 4);
    QTest::newRow("over 1 May 2026") << QDate(2026, 4, 30) << QDate(2026, 5, 4);
}

void TestSepaRules::nextTarget2BusinessDay()
{
    QFETCH(QDate, date);
    QFETCH(QDate, expected);
    QCOMPARE(NextTarget2BusinessDay(date), expected);
}

void TestSepaRules::collectionDate_data()
{
    QTest::addColumn<QDate>("date");
    // The earliest acceptable date is the first business day after today. A date is accepted when
    // it is a business day on or after that one.
    QTest::addColumn<QDate>("today");
    // Pieces the message must have, none when the date serves.
    QTest::addColumn<QStringList>("problem");
    QTest::addColumn<QDate>("suggested");
    // A message names the refused date as dd/MM/yyyy, the reason (the holiday's name, the weekday,
    // or that the date is too early), and the date to take instead.
    const QDate thursday(2027, 3, 25); // before Easter: the next business day is Tuesday 30
    QTest::newRow("Easter Monday, too early")
        << QDate(2027, 3, 29) << thursday << QStringList{"29/03/2027", "Segunda-Feira de Páscoa", "30/03/2027"}
        << QDate(2027, 3, 30);
    QTest::newRow("Good Friday") << QDate(2027, 3, 26) << thursday
                                 << QStringList{"26/03/2027", "Sexta-Feira Santa", "30/03/2027"} << QDate(2027, 3, 30);
    QTest::newRow("the first business day") << QDate(2027, 3, 30) << thursday << QStringList() << QDate(2027, 3, 30);
    QTest::newRow("later") << QDate(2027, 4, 15) << thursday << QStringList() << QDate(2027, 4, 15);
    // Today itself is refused, because collection must fall on a business day after today.
    QTest::newRow("today") << thursday << thursday << QStringList{"25/03/2027", "dia útil antes", "30/03/2027"}
                           << QDate(2027, 3, 30);
    QTest::newRow("in the past") << QDate(2027, 3, 22) << thursday
                                 << QStringList{"22/03/2027", "dia útil antes", "30/03/2027"} << QDate(2027, 3, 30);
    // A later closing day: the business day after it is the one to take.
    QTest::newRow("later Saturday") << QDate(2027, 4, 10) << thursday
                                    << QStringList{"10/04/2027", "sábado", "12/04/2027"} << QDate(2027, 4, 12);
    QTest::newRow("Christmas 2028") << QDate(2028, 12, 25) << QDate(2028, 12, 1)
                                    << QStringList{"25/12/2028", "Natal", "27/12/2028"} << QDate(2028, 12, 27);
    QTest::newRow("1 May 2028") << QDate(2028, 5, 1) << QDate(2028, 4, 20)
                                << QStringList{"01/05/2028", "1 de Maio", "02/05/2028"} << QDate(2028, 5, 2);
    // The next business day after Monday 2 March is Tuesday 3, so a collection tomorrow is
    // accepted.
    QTest::newRow("tomorrow") << QDate(2026, 3, 3) << QDate(2026, 3, 2) << QStringList() << QDate(2026, 3, 3);
    // Without a date, the message asks for one and still offers the earliest business day.
    QTest::newRow("no date") << QDate() << thursday << QStringList{"Indique", "30/03/2027"} << QDate(2027, 3, 30);
}

void TestSepaRules::collectionDate()
{
    QFETCH(QDate, date);
    QFETCH(QDate, today);
    QFETCH(QStringList, problem);
    QFETCH(QDate, suggested);
    // The optional out-parameter receives the suggested date even when there is no problem. In
    // that case the suggestion equals the given date.
    QDate said;
    const QString message = CollectionDateProblem(date, today, &said);
    QCOMPARE(said, suggested);
    // Calling without the out-parameter must produce the identical message.
    QCOMPARE(CollectionDateProblem(date, today), message);
    // An empty list means the date serves and no message may appear. Otherwise every piece in the
    // list must occur in the message.
    if (problem.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    for (const QString &piece : problem)
        QVERIFY2(message.contains(piece), qPrintable(message));
}

namespace {

// Builds one DueMonth per listed month, all in the same year. The rows use month 0 for a year's
// due, which is shown as "Anual".
QList<DueMonth> Months(int year, std::initializer_list<int> months)
{
    QList<DueMonth> out;
    for (const int m : months)
        out << DueMonth{year, m};
    return out;
}

} // namespace

void TestSepaRules::remittanceText_data()
{
    // The text begins "Quotas", lists years in ascending order with their months sorted and
    // deduplicated, and joins consecutive months as "Jan-Mar". It ends with "Socio" and the member
    // number.
    QTest::addColumn<QList<DueMonth>>("months");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one quarter") << Months(2026, {1, 2, 3}) << "00123"
                                 << "Quotas 2026 Jan-Mar Socio 00123";
    QTest::newRow("unsorted, repeated") << Months(2026, {3, 1, 2, 1, 3}) << "00123"
                                        << "Quotas 2026 Jan-Mar Socio 00123";
    QTest::newRow("ranges and single months") << Months(2026, {8, 1, 2, 3, 5, 7}) << "00123"
                                              << "Quotas 2026 Jan-Mar, Mai, Jul-Ago Socio 00123";
    QTest::newRow("one month") << Months(2026, {12}) << "7"
                               << "Quotas 2026 Dez Socio 7";
    // Nov-Dez of 2025 and Jan-Mar of 2026 are consecutive months, but runs never cross a year
    // boundary. They stay as two groups under their own years.
    QTest::newRow("two years, not joined over the new year")
        << Months(2026, {1, 2, 3}) + Months(2025, {12, 11}) << "00123"
        << "Quotas 2025 Nov-Dez 2026 Jan-Mar Socio 00123";
    QTest::newRow("every month's abbreviation")
        << Months(2026, {1, 3, 5, 7, 9, 11}) + Months(2027, {2, 4, 6, 8, 10, 12}) << "1"
        << "Quotas 2026 Jan, Mar, Mai, Jul, Set, Nov 2027 Fev, Abr, Jun, Ago, Out, Dez Socio 1";
    QTest::newRow("years' dues") << Months(2026, {0}) + Months(2025, {0}) << "00123"
                                 << "Quotas 2025 Anual 2026 Anual Socio 00123";
    // The year's due comes before the months of that year, separated by a comma.
    QTest::newRow("year's due and months") << Months(2026, {2, 0, 1}) << "00123"
                                           << "Quotas 2026 Anual, Jan-Fev Socio 00123";
    // Months 13 and -1 are left out without a trace; only January remains.
    QTest::newRow("month out of range left out") << Months(2026, {13, 1, -1}) << "00123"
                                                 << "Quotas 2026 Jan Socio 00123";
    // The member number also goes through SEPA transliteration, so "º" becomes "o".
    QTest::newRow("member number in SEPA characters") << Months(2026, {1}) << "Nº 12"
                                                      << "Quotas 2026 Jan Socio No 12";
    // Without a member number, the " Socio" part is left out entirely.
    QTest::newRow("no member number") << Months(2026, {1}) << ""
                                      << "Quotas 2026 Jan";

    // Three years of odd months fill 115 characters before the member
    // number: one of 25 gives exactly 140, one of 26 the short form.
    QList<DueMonth> odd;
    for (int year = 2020; year <= 2022; ++year)
        odd += Months(year, {1, 3, 5, 7, 9, 11});
    const QString number25(25, u'1');
    QTest::newRow("140 characters")
        << odd << number25
        << "Quotas 2020 Jan, Mar, Mai, Jul, Set, Nov 2021 Jan, Mar, Mai, Jul, Set, Nov 2022 Jan, Mar, Mai, Jul, Set, "
           "Nov Socio " +
               number25;
    const QString number26(26, u'1');
    // When the full text would exceed 140 characters, a short form is used instead. It gives the
    // count of months and the span from the first month to the last.
    QTest::newRow("141 characters") << odd << number26 << "Quotas 18 meses Jan 2020-Nov 2022 Socio " + number26;
    QList<DueMonth> years;
    for (int year = 2000; year <= 2015; ++year)
        years << DueMonth{year, 0};
    // Sixteen "YYYY Anual" groups alone run past 140 characters. The short form then counts the
    // years' dues and the months apart, and the span runs from 2000 to Mar 2016.
    QTest::newRow("too many years' dues") << years + Months(2016, {1, 2, 3}) << "00123"
                                          << "Quotas 16 anuais e 3 meses 2000-Mar 2016 Socio 00123";
    // The year's due for 2024 is the latest entry, so the span ends at the bare year 2024. The 24
    // months are the 6 from 2019 plus 18 from 2020 to 2022.
    QTest::newRow("too many, one year's due") << Months(2024, {0}) + Months(2019, {1, 3, 5, 7, 9, 11}) + odd << "00123"
                                              << "Quotas 1 anual e 24 meses Jan 2019-2024 Socio 00123";
}

void TestSepaRules::remittanceText()
{
    QFETCH(QList<DueMonth>, months);
    QFETCH(QString, member);
    QFETCH(QString, expected);
    const QString text = RemittanceText(months, member);
    QCOMPARE(text, expected);
    // Every result must fit in 140 characters. Passing it through SepaText must leave it
    // unchanged, so it already contains only SEPA characters.
    QVERIFY(text.size() <= 140);
    QCOMPARE(SepaText(text, 140), text);
}

void TestSepaRules::returnReasons_data()
{
    // Each return code maps to a Portuguese text and to whether the return suggests revoking the
    // mandate.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("revoke");
    QTest::newRow("AM04") << "AM04"
                          << "Saldo insuficiente" << false;
    QTest::newRow("AC04") << "AC04"
                          << "Conta encerrada" << true;
    QTest::newRow("AC06") << "AC06"
                          << "Conta bloqueada" << true;
    QTest::newRow("MD01") << "MD01"
                          << "Sem autorização de débito (mandato inexistente)" << true;
    QTest::newRow("MD07") << "MD07"
                          << "Devedor falecido" << true;
    QTest::newRow("AG01") << "AG01"
                          << "A conta não aceita débitos directos" << true;
    QTest::newRow("MS02") << "MS02"
                          << "Recusado pelo devedor" << false;
    QTest::newRow("MD06") << "MD06"
                          << "Reembolso pedido pelo devedor" << false;
    // A wrong IBAN is corrected on the mandate, which stands.
    QTest::newRow("AC01") << "AC01"
                          << "IBAN incorrecto" << false;
    // The code is trimmed and upper-cased before lookup, so " md01 " finds MD01.
    QTest::newRow("small letters and blanks") << " md01 "
                                              << "Sem autorização de débito (mandato inexistente)" << true;
    // An unknown code falls back to "Motivo " followed by the code itself.
    QTest::newRow("unknown") << "XY99"
                             << "Motivo XY99" << false;
    QTest::newRow("empty") << ""
                           << "Motivo " << false;
}

void TestSepaRules::returnReasons()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, revoke);
    // Both sides are trimmed because the empty code yields "Motivo " with a trailing space.
    QCOMPARE(ReturnReasonText(code).trimmed(), text.trimmed());
    QCOMPARE(ReturnSuggestsRevoking(code), revoke);
}

void TestSepaRules::knownReturnReasons()
{
    // The list must contain every wanted code and no duplicates, which is checked by comparing the
    // list's size with the size of a set built from it. AM04 must come first, and every listed
    // code must have its own text rather than the fallback.
    const QStringList known = KnownReturnReasons();
    const QStringList wanted = {"AC01", "AC04", "AC06", "AG01", "AG02", "AM04", "AM05", "BE05", "CNOR",
                                "DNOR", "FF01", "MD01", "MD02", "MD06", "MD07", "MS02", "MS03", "RC01",
                                "RR01", "RR02", "RR03", "RR04", "SL01", "FOCR", "DUPL", "TECH"};
    for (const QString &code : wanted)
        QVERIFY2(known.contains(code), qPrintable(code));
    QCOMPARE(QSet<QString>(known.cbegin(), known.cend()).size(), known.size());
    QCOMPARE(known.first(), QStringLiteral("AM04"));
    for (const QString &code : known)
        QVERIFY2(ReturnReasonText(code) != QStringLiteral("Motivo ") + code, qPrintable(code));
}

// A GUI-less main runs the tests without a graphical application, since none of these tests
// creates a widget.
QTEST_GUILESS_MAIN(TestSepaRules)
#include "tst_sepa_rules.moc"
