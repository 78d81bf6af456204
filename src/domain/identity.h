#pragma once
// Check-digit rules of the Portuguese tax, identity-card and bank account numbers.
// Each takes the text as stored (no trimming) and answers false for anything that
// is not a valid number; none of them fails for any input.
#include <QString>

// True when every character is one of "0" … "9"; the empty text passes.
bool IsDigitsOnly(const QString &text);
// Tax number (NIF): 9 digits starting as the numbers issued today (1, 2, 3, 45, 5, 6,
// 70-79 but 73 and 76, 8, 9), modulo-11 check digit.
bool CheckNIF(const QString &text);
// Identity-card or citizen-card number (B.I/C.C): 7 to 10 digits whose weighted sum,
// weights 1, 2, … from the right, leaves remainder 0 or 10 modulo 11.
bool CheckBICC(const QString &text);
// Bank account number (NIB): 19 digits and two check digits, 98 - (number × 100 mod 97).
bool CheckNIB(const QString &text);

// International bank account number (IBAN, ISO 13616): two letters of the
// country, two check digits and the account's letters and digits, the whole
// leaving remainder 1 modulo 97 once the first four are moved to the end.
// A Portuguese one is "PT", the check digits and the 21 digits of the NIB
// (25 characters). Spaces are not part of the number: the checks take the
// text as IBANCompact leaves it.
// The text without spaces, in capitals (the form an IBAN, BIC or SEPA
// creditor identifier is checked and stored in).
QString IBANCompact(const QString &text);
// The remainder modulo 97 of the number the letters (A = 10 … Z = 35) and
// digits stand for, as ISO 7064 mod 97-10 checks IBANs and creditor
// identifiers; the text compact, in capitals.
int Mod97(const QString &text);
bool CheckIBAN(const QString &text);
// What is wrong with the IBAN, in Portuguese and saying what to check; empty
// when it is right (or empty).
QString IBANProblem(const QString &text);
// The IBAN as it is printed: compact, in groups of four ("PT50 0002 0123 …").
QString IBANPrinted(const QString &text);
