#include "domain/dues_plan.h"

#include "domain/calendar_names.h"

#include <QLocale>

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

double ParseTypedAmount(const QString &text, QChar decimalSep)
{
    QString t = text;
    t.remove(QChar(0x20AC));
    t = t.trimmed();
    t.replace(QLatin1Char('.'), decimalSep);
    t.replace(QLatin1Char(','), decimalSep);
    if (t.isEmpty() || t.count(decimalSep) > 1)
        return 0;
    for (const QChar c : t)
        if (c != decimalSep && (c < u'0' || c > u'9'))
            return 0;
    if (t == QString(decimalSep))
        return 0;
    t.replace(decimalSep, QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    return ok ? value : 0;
}
