#include "domain/identity.h"

#include <QStringList>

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

namespace {

bool IsAsciiLetter(QChar c) { return c >= u'A' && c <= u'Z'; }

// The lengths of the IBANs of the countries in the SEPA scheme, as the ISO
// 13616 registry has them: the EU and EEA, Switzerland, the United Kingdom,
// Monaco, San Marino, Andorra, the Vatican and Gibraltar, and the countries
// admitted lately (Albania, Moldova, Montenegro, North Macedonia). The
// French overseas territories use FR; some older documents print their IBANs
// with the territory's own code and the French length.
int KnownIBANLength(const QString &country)
{
    static const struct {
        const char *country;
        int length;
    } lengths[] = {
        {"AD", 24}, {"AL", 28}, {"AT", 20}, {"BE", 16}, {"BG", 22}, {"CH", 21}, {"CY", 28}, {"CZ", 24},
        {"DE", 22}, {"DK", 18}, {"EE", 20}, {"ES", 24}, {"FI", 18}, {"FR", 27}, {"GB", 22}, {"GI", 23},
        {"GR", 27}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IS", 26}, {"IT", 27}, {"LI", 21}, {"LT", 20},
        {"LU", 20}, {"LV", 21}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MT", 31}, {"NL", 18},
        {"NO", 15}, {"PL", 28}, {"PT", 25}, {"RO", 24}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27},
        {"VA", 22},
        // French territories
        {"BL", 27}, {"GF", 27}, {"GP", 27}, {"MF", 27}, {"MQ", 27}, {"NC", 27}, {"PF", 27}, {"PM", 27},
        {"RE", 27}, {"TF", 27}, {"WF", 27}, {"YT", 27},
    };
    for (const auto &l : lengths)
        if (country == QLatin1String(l.country))
            return l.length;
    return 0;
}

// The remainder modulo 97 of the number the IBAN stands for: its first four
// characters moved to the end.
int IBANRemainder(const QString &iban) { return Mod97(iban.mid(4) + iban.left(4)); }

} // namespace

int Mod97(const QString &text)
{
    int acc = 0;
    for (const QChar c : text) {
        if (IsAsciiDigit(c))
            acc = (acc * 10 + (c.unicode() - u'0')) % 97;
        else
            acc = (acc * 100 + (c.unicode() - u'A' + 10)) % 97;
    }
    return acc;
}

QString IBANCompact(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}

QString IBANProblem(const QString &text)
{
    const QString iban = IBANCompact(text);
    if (iban.isEmpty())
        return QString();
    for (const QChar c : iban)
        if (!IsAsciiDigit(c) && !IsAsciiLetter(c))
            return QStringLiteral("O IBAN só pode ter letras e algarismos (\"%1\" não serve).").arg(c);
    if (iban.size() < 4 || !IsAsciiLetter(iban.at(0)) || !IsAsciiLetter(iban.at(1)) || !IsAsciiDigit(iban.at(2)) ||
        !IsAsciiDigit(iban.at(3)))
        return QStringLiteral("O IBAN começa pelas duas letras do país (PT em Portugal) e dois algarismos de "
                              "controlo, por exemplo PT50 0002 0123 1234 5678 9015 4.");
    const QString country = iban.left(2);
    if (country == QLatin1String("PT")) {
        if (iban.size() != 25)
            return QStringLiteral("Um IBAN português tem 25 caracteres (PT, dois algarismos de controlo e os 21 "
                                  "algarismos do NIB); este tem %1.")
                .arg(iban.size());
        if (!IsDigitsOnly(iban.mid(2)))
            return QStringLiteral("Um IBAN português só tem algarismos depois de PT.");
    } else if (const int length = KnownIBANLength(country); length != 0 && iban.size() != length) {
        return QStringLiteral("Um IBAN começado por %1 tem %2 caracteres; este tem %3.")
            .arg(country)
            .arg(length)
            .arg(iban.size());
    } else if (iban.size() < 15 || iban.size() > 34) {
        return QStringLiteral("Um IBAN tem entre 15 e 34 caracteres; este tem %1.").arg(iban.size());
    }
    if (IBANRemainder(iban) != 1)
        return QStringLiteral("O IBAN não está correcto: os algarismos de controlo não conferem com o resto do "
                              "número. Verifique se foi bem copiado.");
    // A Portuguese IBAN holds the NIB, whose own check digits catch what the
    // IBAN's may let through.
    if (country == QLatin1String("PT") && !CheckNIB(iban.mid(4)))
        return QStringLiteral("O NIB dentro do IBAN (os 21 algarismos depois de %1) não está correcto: os seus dois "
                              "últimos algarismos não conferem com os outros. Verifique se foi bem copiado.")
            .arg(iban.left(4));
    return QString();
}

bool CheckIBAN(const QString &text)
{
    return !IBANCompact(text).isEmpty() && IBANProblem(text).isEmpty();
}

QString IBANPrinted(const QString &text)
{
    const QString iban = IBANCompact(text);
    QStringList groups;
    for (qsizetype i = 0; i < iban.size(); i += 4)
        groups << iban.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}
