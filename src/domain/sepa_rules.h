#pragma once
// The rules of SEPA Core direct debits that need nothing but the values:
// the creditor identifier and BIC checks, the characters a bank takes, the
// TARGET2 calendar that collection dates follow, the text that tells a
// member which months a debit pays, and the banks' return reasons. The
// IBAN check itself is in domain/identity.
#include <QDate>
#include <QList>
#include <QString>

// The SEPA creditor identifier: the country's two letters, two check
// digits, a three-character business code and the national identifier
// (for Portugal, "PT" + 2 digits + "ZZZ" + 6 digits). The check digits are
// ISO 7064 mod 97-10 over the national identifier followed by the country
// code and "00" (the business code is left out of the check).
QString CreditorIdCompact(const QString &text); // without spaces, in capitals
// What is wrong with it, in Portuguese; empty when right (or empty).
QString CreditorIdProblem(const QString &text);
bool CheckCreditorId(const QString &text); // false for the empty text

// A BIC: 8 or 11 letters and digits (bank 4 letters, country 2 letters,
// place 2, optional branch 3). What is wrong, empty when right or empty.
QString BICProblem(const QString &text);
QString BICCompact(const QString &text); // without spaces, in capitals

// Whether two accounts are at the same bank: the same BIC when both are
// known, else the same country and bank code of the IBAN (for Portugal the
// four digits after the check digits; elsewhere the first four characters
// of the account part).
bool SameBank(const QString &ibanA, const QString &bicA, const QString &ibanB, const QString &bicB);

// The text as a bank takes it: only the SEPA Latin characters (a-z A-Z
// 0-9 / - ? : ( ) . , ' + and space); letters with accents become their
// plain letter ("João Conceição" → "Joao Conceicao", "ß" → "ss"), any other
// character is dropped, runs of spaces become one, and the result is cut
// to `maxLength` characters.
QString SepaText(const QString &text, int maxLength);
// What is wrong with a mandate reference (1 to 35 of the characters
// above, not starting or ending with a space, no "//"), empty when right.
QString MandateReferenceProblem(const QString &text);

// Easter Sunday of the Gregorian year.
QDate EasterSunday(int year);
// A TARGET2 business day: not Saturday or Sunday, 1 January, Good Friday,
// Easter Monday, 1 May, 25 or 26 December.
bool IsTarget2BusinessDay(const QDate &date);
// The first business day after `date`.
QDate NextTarget2BusinessDay(const QDate &date);
// Why `date` cannot be a collection date when the file is made on `today`
// (not a business day, or earlier than the next business day after
// `today`), with the first date that can, in Portuguese; empty when it can.
// `suggested` (may be null) receives that first valid date.
QString CollectionDateProblem(const QDate &date, const QDate &today, QDate *suggested = nullptr);

// What a debit pays, as its remittance line: "Quotas 2026 Jan-Mar Socio
// 00123", the months of one year as ranges ("Jan-Mar, Mai"), a year's due
// as "Anual", several years one after the other; in SEPA characters, at
// most 140 (the months shortened to "N meses" when they do not fit).
struct DueMonth {
    int year = 0;
    int month = 0; // 1 … 12; 0 for a year's due
};
QString RemittanceText(QList<DueMonth> months, const QString &memberNumber);

// The bank's reason for a returned debit, in Portuguese ("AM04" → "Saldo
// insuficiente"); for a code it does not know, "Motivo <code>".
QString ReturnReasonText(const QString &code);
// The codes a treasurer picks from when typing a return, in the order shown.
QStringList KnownReturnReasons();
// Whether the reason means the mandate cannot serve again (closed account,
// no mandate): AC04, MD01 and the like.
bool ReturnSuggestsRevoking(const QString &code);
