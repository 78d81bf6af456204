/*
 * Turns doubles into display text under Delphi-style number formats, translates Delphi edit masks
 * to Qt input masks, and reads amounts users type. FormatFloat keeps the format only up to its
 * first unquoted ';'. It then splits the format into a literal prefix, a digits pattern and a
 * suffix, and derives from the pattern the minimum integer digits, the minimum and maximum
 * decimals, and whether to group thousands. It asks roundDecimal for the unsigned digit strings
 * and adds the separators and the sign itself. EuroText reads the shared DecimalSep that
 * UseProgramLocale sets.
 */
#include "platform/dataset/format.h"

#include "platform/globals.h"

#include <QStringList>

#include <algorithm>

#include <cmath>
#include <cstdio>

namespace {

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, taken from its 15 significant digits (so 2.675 gives 2.68, as the
// user expects and Delphi does, although the double is a hair below it).
// Returns the integer part and the fraction part as digit strings.
void roundDecimal(double value, int decimals, QString *intDigits, QString *fracDigits)
{
    char buf[40];
    // Fifteen significant digits in scientific form, for example 2.675 prints as
    // "2.67500000000000e+00": digits "267500000000000", exponent 0. Rounding these as text hides
    // the binary error below the 15th digit.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    QString digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += QLatin1Char(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Zero prints with exponent 0, and inf or nan print without an 'e', so exponent stays 0 and
    // the digits reduce to a single "0".
    if (value == 0 || !std::isfinite(value)) {
        digits = QStringLiteral("0");
    }
    // value = 0.digits × 10^(exponent + 1)
    const int pointAt = exponent + 1; // digits before the decimal point
    // For 2.675 and 2 decimals: pointAt 1, keep 3, kept "267". digits[3] is '5', so kept becomes
    // "268", giving whole "2" and frac "68".
    const int keep = pointAt + decimals;  // digits kept from the left
    QString kept;
    // For 0.006 and 2 decimals: exponent -3, keep 0, and the first digit '6' rounds up to "1",
    // read as 0.01. For 0.004 the result is "0".
    if (keep <= 0) {
        // Everything lies below the last kept place; only a first digit of 5
        // or more right at that place rounds up to one unit.
        const bool up = keep == 0 && digits[0] >= QLatin1Char('5');
        kept = up ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        kept = digits.left(keep).leftJustified(keep, QLatin1Char('0'));
        if (keep < digits.size() && digits[keep] >= QLatin1Char('5')) {
            // Carries leftward through nines: 9.995 at 2 decimals gives "999", which becomes "000"
            // and then "1000", so whole "10" and frac "00".
            int i = int(kept.size()) - 1;
            for (; i >= 0; --i) {
                if (kept[i] == QLatin1Char('9')) {
                    kept[i] = QLatin1Char('0');
                } else {
                    kept[i] = QChar(kept[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                kept.prepend(QLatin1Char('1'));
        }
    }
    // kept holds the value × 10^decimals as a whole number.
    if (kept.size() <= decimals)
        kept = kept.rightJustified(decimals + 1, QLatin1Char('0'));
    QString whole = kept.left(kept.size() - decimals);
    // Keeps one zero, so values below one still give whole "0", which FormatFloat tests for.
    while (whole.size() > 1 && whole[0] == QLatin1Char('0'))
        whole.remove(0, 1);
    *intDigits = whole;
    *fracDigits = kept.right(decimals);
}

bool isPlaceholder(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

QString generalText(double value, QChar decimalSep)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), decimalSep);
}

} // namespace

QLocale ProgramLocale() { return QLocale(QLocale::Portuguese, QLocale::Portugal); }

void UseProgramLocale()
{
    QLocale::setDefault(ProgramLocale());
    // EuroText reads DecimalSep at each call, so text made before this call uses whatever mark it
    // held then.
    DecimalSep = QLatin1Char(',');
}

QString EuroFormat() { return QStringLiteral("#,##0.00 €"); }

QString EuroText(double value) { return FormatFloat(EuroFormat(), value, DecimalSep); }

QString DateText(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString FormatFloat(const QString &format, double value, QChar decimalSep)
{
    // Only the first section (positive;negative;zero) is used by the program.
    QString fmt = format;
    {
        // A ';' inside quoted literal text does not end the first section.
        QChar quote;
        for (int i = 0; i < fmt.size(); ++i) {
            const QChar c = fmt[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char(';')) {
                fmt.truncate(i);
                break;
            }
        }
    }

    // Split into literal prefix, digits part and literal suffix; quoted
    // literals lose their quotes.
    QString prefix, digitsPart, suffix;
    // For "#,##0.00 €": prefix is empty, digits part is "#,##0.00", suffix is " €". A '.' or ','
    // before the first placeholder stays in the prefix, and a quote met inside the digits part
    // ends it.
    int stage = 0; // 0 prefix, 1 digits, 2 suffix
    QChar quote;
    for (const QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (stage == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (stage == 1)
                stage = 2;
            quote = c;
            continue;
        }
        const bool digitChar = isPlaceholder(c) || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (stage == 0 && isPlaceholder(c))
            stage = 1;
        else if (stage == 1 && !digitChar)
            stage = 2;
        if (stage == 1)
            digitsPart += c;
        else
            (stage == 0 ? prefix : suffix) += c;
    }
    // A format with no '0' or '#', such as an empty one, falls back to the general 15-digit text
    // with the prefix and suffix kept.
    if (digitsPart.isEmpty() || !std::isfinite(value))
        return prefix + generalText(value, decimalSep) + suffix;

    const int dot = int(digitsPart.indexOf(QLatin1Char('.')));
    const QString intPattern = dot < 0 ? digitsPart : digitsPart.left(dot);
    const QString fracPattern = dot < 0 ? QString() : digitsPart.mid(dot + 1);
    const bool grouping = intPattern.contains(QLatin1Char(','));
    // For "#,##0", minInt is 1. For "#" it is 0, which lets a zero whole part vanish.
    const int minInt = int(intPattern.count(QLatin1Char('0')));
    int maxDec = 0, minDec = 0;
    // minDec is the position of the last '0'. For "0.0#", maxDec is 2 and minDec is 1, so 1.5
    // rounds to frac "50" and is trimmed to "5".
    for (const QChar c : fracPattern) {
        if (!isPlaceholder(c))
            continue;
        ++maxDec;
        if (c == QLatin1Char('0'))
            minDec = maxDec;
    }

    QString whole, frac;
    roundDecimal(value, maxDec, &whole, &frac);
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Decides the sign after rounding, so -0.001 under "0.00" gives "0,00" and not "-0,00".
    bool isZero = whole == QLatin1String("0");
    for (const QChar c : frac)
        isZero = isZero && c == QLatin1Char('0');
    // With "#.##", 0.5 gives ",5". If both parts end up empty (0 with "#"), number falls back to
    // "0" below.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    else if (whole.size() < minInt)
        whole = whole.rightJustified(minInt, QLatin1Char('0'));
    if (grouping) {
        // The group mark is whichever of '.' and ',' is not the decimal mark.
        const QChar groupSep = decimalSep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        // Inserts from the right: "1234567" gets a mark at 4, then at 1, giving "1.234.567".
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, groupSep);
    }

    QString number = whole;
    if (!frac.isEmpty())
        number += decimalSep + frac;
    if (number.isEmpty())
        number = QStringLiteral("0");
    if (value < 0 && !isZero)
        number.prepend(QLatin1Char('-'));
    return prefix + number + suffix;
}

QString DelphiMaskToQt(const QString &mask)
{
    if (mask.isEmpty())
        return QString();

    // Delphi: "<mask>;<save literals>;<blank>", ';' inside the mask escaped
    // with '\'.
    QString body;
    QStringList parts;
    {
        QString current;
        for (int i = 0; i < mask.size(); ++i) {
            const QChar c = mask[i];
            // Backslash pairs are kept whole only in the first part, so an escaped ';' stays in
            // the mask body and is turned into a literal below.
            if (c == QLatin1Char('\\') && i + 1 < mask.size() && parts.isEmpty()) {
                current += c;
                current += mask[++i];
            } else if (c == QLatin1Char(';')) {
                parts << current;
                current.clear();
            } else {
                current += c;
            }
        }
        parts << current;
    }
    body = parts.value(0);
    QChar blank = QLatin1Char('_');
    if (parts.size() >= 3 && !parts[2].isEmpty())
        blank = parts[2][0];

    // Characters Qt reads as mask syntax. Any Delphi literal among them gets a backslash.
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;");
    auto literal = [](QChar c) {
        return qtMeta.contains(c) ? QString(QLatin1Char('\\')) + c : QString(c);
    };

    QString out;
    // Example: "!99/99/0000;1;_" has body "!99/99/0000" and becomes "00/00/9999;_". The second
    // part is not used.
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (i == 0 && c == QLatin1Char('!'))
            continue; // Delphi's "trim leading blanks" has no Qt counterpart
        switch (c.unicode()) {
        case '9':
            out += QLatin1Char('0');
            break;
        case '0':
            out += QLatin1Char('9');
            break;
        case '#':
            out += QLatin1Char('#');
            break;
        case 'L':
            out += QLatin1Char('A');
            break;
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break;
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break;
        case 'c':
            out += QLatin1Char('x');
            break;
        case '>':
        case '<':
            out += c;
            break;
        case '_':
            out += QLatin1Char(' '); // Delphi's inserted blank
            break;
        case '\\':
            if (i + 1 < body.size())
                out += literal(body[++i]);
            break;
        default:
            out += literal(c);
            break;
        }
    }
    // Qt takes the character after ';' as the blank shown in empty positions.
    return out + QLatin1Char(';') + blank;
}

bool ParseAmount(const QString &text, double *value)
{
    QString t;
    for (const QChar c : text) {
        if (c.isSpace() || c == QChar(0x20AC)) // blanks and '€'
            continue;
        t += c;
    }
    if (t.isEmpty())
        return false;
    int i = 0;
    QString normal;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        if (t[0] == QLatin1Char('-'))
            normal += QLatin1Char('-');
        i = 1;
    }
    // Thousands grouped with the other mark: only where both marks occur,
    // the last one being the decimal mark, the groups of three digits.
    const qsizetype lastMark = std::max(t.lastIndexOf(QLatin1Char('.')), t.lastIndexOf(QLatin1Char(',')));
    // For "1.234,50", the last mark is ',', so '.' groups. "1.234" splits into "1" and "234", both
    // valid, leaving "1234,50". With "12.34,5" the group "34" is refused. With only one kind of
    // mark, that mark is the decimal mark, so "1.234" reads as 1.234.
    if (t.contains(QLatin1Char('.')) && t.contains(QLatin1Char(','))) {
        const QChar group = t[lastMark] == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        const QStringList groups = t.mid(i, lastMark - i).split(group);
        for (int g = 0; g < groups.size(); ++g)
            if (groups[g].isEmpty() || groups[g].size() > 3 || (g > 0 && groups[g].size() != 3))
                return false;
        t = t.left(i) + groups.join(QString()) + t.mid(lastMark);
    }
    bool mark = false, digit = false;
    // After grouping is removed, a second mark is refused, so "1.234.567" fails. Any sign other
    // than a leading one also fails.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = true;
            normal += c;
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !mark) {
            mark = true;
            normal += QLatin1Char('.');
        } else {
            return false;
        }
    }
    if (!digit)
        return false;
    bool ok = false;
    // The C locale reads '.' as the decimal point whatever default locale UseProgramLocale has
    // set.
    const double d = QLocale::c().toDouble(normal, &ok);
    if (!ok)
        return false;
    *value = d;
    return true;
}
