/*
 * Builds the rows of dues one enrolment owes for a year, and reads amounts typed in prompts as
 * whole cents. PlanDuesYear clips the months to joining and leaving within the year and spreads a
 * monthly amount in cents. ParseAmountCents decides which mark, if any, is the decimal mark, then
 * checks the thousands grouping of the rest. ParseTypedAmount and JoiningFeeMonth derive from
 * these: the latter uses the same first-month rule as PlanDuesYear.
 */
#include "domain/dues_plan.h"

#include "domain/calendar_names.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

QList<DuePlanRow> PlanDuesYear(QDate joined, QDate left, int year, double amount, DueKind kind, DueSplit split)
{
    if (year < 1000 || year > 9999)
        return {};
    if ((joined.isValid() && joined.year() > year) || (left.isValid() && left.year() < year))
        return {};
    if (kind == DueKind::Annual)
        return {{QStringLiteral("Anual"), 1, amount}};

    const int first = joined.isValid() && joined.year() == year ? joined.month() : 1;
    const int last = left.isValid() && left.year() == year ? left.month() : 12;
    // Leaving in an earlier month than joining within the same year, e.g. joined May, left March,
    // yields no rows.
    if (first > last)
        return {};
    const int months = last - first + 1;
    // In cents, so the months add up to the amount exactly.
    const qint64 totalCents = std::llround(amount * 100);
    const qint64 eachCents = split == DueSplit::Divide ? totalCents / months : totalCents;
    QList<DuePlanRow> rows;
    for (int m = first; m <= last; ++m) {
        qint64 cents = eachCents;
        if (split == DueSplit::Divide && m == last)
            cents = totalCents - eachCents * (months - 1);
        rows.append({MonthName(m), m, double(cents) / 100.0});
    }
    if (split == DueSplit::SameEachMonth)
        for (DuePlanRow &r : rows)
            r.amount = amount;
    return rows;
}

std::optional<qint64> ParseAmountCents(const QString &text, QChar decimalSep)
{
    QString t = text;
    t.remove(QChar(0x20AC));
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    auto isMark = [](QChar c) { return c == u'.' || c == u','; };
    for (const QChar c : t)
        if (!isMark(c) && (c < u'0' || c > u'9'))
            return std::nullopt;

    // The decimal mark, when there is one, is the last mark.
    QString whole = t, fraction;
    const qsizetype last = std::max(t.lastIndexOf(u'.'), t.lastIndexOf(u','));
    if (last >= 0) {
        const QChar mark = t.at(last);
        const bool bothKinds = t.contains(u'.') && t.contains(u',');
        const qsizetype after = t.size() - last - 1;
        // With decimalSep ',': "1.250" groups thousands (125000 cents), "1,250" is decimal with
        // three digits and refused, "12.5" is decimal (1250 cents).
        const bool decimal = t.count(mark) == 1 && (bothKinds || after != 3 || mark == decimalSep);
        if (decimal) {
            fraction = t.mid(last + 1);
            whole = t.left(last);
            if (fraction.size() > 2)
                return std::nullopt;
        }
    }
    // What is left of the decimal mark: digits, or groups of three after a
    // first group of one to three, all marked alike.
    QString digits;
    const qsizetype firstMark = std::max(whole.indexOf(u'.'), whole.indexOf(u','));
    if (firstMark >= 0) {
        const QChar group = whole.at(firstMark);
        const QStringList groups = whole.split(group);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QString &g = groups.at(i);
            // A group still holding a mark means two kinds of mark in the integer part, which is
            // refused.
            if (g.contains(u'.') || g.contains(u',') || g.isEmpty() || g.size() > 3 || (i > 0 && g.size() != 3))
                return std::nullopt;
            digits += g;
        }
    } else {
        digits = whole;
    }
    if (digits.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Stripping leading zeros makes the twelve-digit limit count significant digits; twelve keep
    // euros × 100 well inside qint64.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 12)
        return std::nullopt;
    const qint64 euros = digits.isEmpty() ? 0 : digits.toLongLong();
    // One decimal digit is padded, so ",5" means 50 cents.
    const qint64 cents = fraction.isEmpty() ? 0 : QString(fraction).leftJustified(2, u'0').toLongLong();
    return euros * 100 + cents;
}

double ParseTypedAmount(const QString &text, QChar decimalSep)
{
    const std::optional<qint64> cents = ParseAmountCents(text, decimalSep);
    // An unreadable text and "0" both give 0 here.
    return cents ? double(*cents) / 100.0 : 0;
}

int JoiningFeeMonth(QDate joined, int year)
{
    return joined.isValid() && joined.year() == year ? joined.month() : 1;
}
