#include "domain/identity.h"

namespace {

// Only ASCII digits count: QChar::isDigit would also accept other scripts' digits.
bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int DigitAt(const QString &text, qsizetype index)
{
    return text.at(index).unicode() - u'0';
}

} // namespace

bool IsDigitsOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

bool CheckNIF(const QString &text)
{
    if (text.size() != 9 || !IsDigitsOnly(text))
        return false;
    // The first digits of the numbers issued today: 1, 2 and 3 individuals
    // (3 since 2019), 45 non-resident individuals, 5 and 6 companies and
    // public bodies, 70-72, 74, 75, 77-79 estates, funds, non-resident
    // companies and official assignments, 8 and 9 others. 0, the other 4x,
    // 73 and 76 are not issued.
    const int first = DigitAt(text, 0);
    const int firstTwo = first * 10 + DigitAt(text, 1);
    bool issued = false;
    switch (first) {
    case 1: case 2: case 3: case 5: case 6: case 8: case 9:
        issued = true;
        break;
    case 4:
        issued = firstTwo == 45;
        break;
    case 7:
        issued = firstTwo != 73 && firstTwo != 76;
        break;
    default:
        break;
    }
    if (!issued)
        return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += DigitAt(text, i) * (9 - i);
    const int remainder = sum % 11;
    const int expected = remainder < 2 ? 0 : 11 - remainder;
    return DigitAt(text, 8) == expected;
}

bool CheckBICC(const QString &text)
{
    const qsizetype length = text.size();
    if (length < 7 || length > 10 || !IsDigitsOnly(text))
        return false;
    // The last digit weighs 1, the first weighs the length.
    int sum = 0;
    for (qsizetype i = 0; i < length; ++i)
        sum += DigitAt(text, i) * int(length - i);
    const int remainder = sum % 11;
    return remainder == 0 || remainder == 10;
}

bool CheckNIB(const QString &text)
{
    if (text.size() != 21 || !IsDigitsOnly(text))
        return false;
    // The 19-digit account number times 10, modulo 97, digit by digit so nothing overflows.
    int acc = 0;
    for (int i = 0; i < 19; ++i)
        acc = ((acc + DigitAt(text, i)) * 10) % 97;
    const int expected = 98 - (acc * 10) % 97;
    const int check = DigitAt(text, 19) * 10 + DigitAt(text, 20);
    return check == expected;
}
