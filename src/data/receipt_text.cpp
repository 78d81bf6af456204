/*
 * Builds a receipt's lines from the covered dues, summing in whole cents, and puts the means of
 * payment on the last line of a stored text. ComposeReceiptText picks rows with IsDueCovered,
 * collects the options with addOption and formats every amount through euros. Its last line is the
 * prefix alone, the one WithMeansOfPayment later looks for. ReceiptDateFilter compares the issue
 * date through its split ano, mes and dia columns.
 */
#include "data/receipt_text.h"

#include "domain/extenso.h"
#include "domain/money.h"
#include "platform/dataset/format.h"

#include <QSet>

#include <algorithm>

namespace {

const QString MeansPrefix = QStringLiteral("Meio de Pagamento: ");
const QString LineBreak = QStringLiteral("\r\n");

// Every amount is formatted with EuroFormat and the caller's decimal separator.
QString euros(double value, QChar decimalSep) { return FormatFloat(EuroFormat(), value, decimalSep); }

// Adds `name` to the sorted list of distinct names (letter case ignored,
// both for the order and for telling duplicates).
void addOption(QStringList &options, const QString &name)
{
    const auto less = [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    // A binary search keeps the list sorted. A name equal to one already present except for case
    // is skipped, so "Mensal" and "mensal" appear once, spelled as first seen.
    const auto at = std::lower_bound(options.begin(), options.end(), name, less);
    if (at != options.end() && QString::compare(*at, name, Qt::CaseInsensitive) == 0)
        return;
    options.insert(at, name);
}

} // namespace

// The amount paid counts in cents as ToCents gives them; enabled 1 covers a row even when nothing
// was paid.
bool IsDueCovered(const ReceiptDue &due) { return due.enabled == 1 || ToCents(due.paid) != 0; }

// An exact comparison with zero, not in cents as in IsDueCovered.
bool IsDueUnpaid(const ReceiptDue &due) { return due.paid == 0; }

QString ReceiptText::text() const { return lines.join(LineBreak); }

ReceiptText ComposeReceiptText(const QList<ReceiptDue> &dues, const QString &memberName, const QString &nif,
                               QChar decimalSep)
{
    ReceiptText r;
    // Summed in whole cents; the discount of a due is what its total is
    // below its amount, so amount less discount is the total to the cent.
    qint64 amount = 0, discount = 0, total = 0, paid = 0, debt = 0;
    QStringList options;
    QString months;
    QString year;
    // One year and one activity read as "{ Janeiro (…) , Fevereiro (…) } de
    // 2026"; a receipt covering several (a direct debit of all a member
    // owes) names each due's activity and year instead.
    QSet<int> years;
    QSet<QString> activities;
    // Years and activities are gathered over covered rows only, so an uncovered row of another
    // year never makes the receipt name each due's year.
    for (const ReceiptDue &d : dues)
        if (IsDueCovered(d)) {
            years.insert(d.year);
            activities.insert(d.activity);
        }
    const bool eachYear = years.size() > 1, eachActivity = activities.size() > 1;
    for (int i = 0; i < dues.size(); ++i) {
        const ReceiptDue &d = dues[i];
        if (!IsDueCovered(d))
            continue;
        ++r.covered;
        addOption(options, d.option);
        amount += ToCents(d.amount);
        // The discount is amount less total per row, in cents; the stored percentage is not used.
        discount += ToCents(d.amount) - ToCents(d.total);
        total += ToCents(d.total);
        paid += ToCents(d.paid);
        debt += ToCents(d.debt);
        if (eachActivity && !d.activity.isEmpty())
            months += d.activity + QStringLiteral(" - ");
        months += d.month;
        // Over several years each month carries its year, as in "Dezembro 2025 (…) , Janeiro 2026
        // (…)", and the braces close with no "de" year after them.
        if (eachYear)
            months += QLatin1Char(' ') + QString::number(d.year);
        months += QStringLiteral(" (") + euros(d.total, decimalSep) + QLatin1Char(')');
        if (i != dues.size() - 1)
            months += QStringLiteral(" , ");
        // Ends as the year of the last covered row; with a single year that is every row's year.
        year = QString::number(d.year);
    }
    r.amount = FromCents(amount);
    r.discount = FromCents(discount);
    r.total = FromCents(total);
    r.paid = FromCents(paid);
    r.debt = FromCents(debt);
    // The words spell out the paid total, the same amount the second line prints in figures.
    r.words = Extenso(r.paid);
    // Thirteen lines: the 3rd, 6th and 12th are blank, the 7th to 11th are the totals, and the
    // 13th is MeansPrefix alone, ending in its space.
    r.lines << QStringLiteral("Recebemos de V.Ex.a: ") + memberName.toUpper() + QStringLiteral(", NIF ") + nif
            << QStringLiteral("A importância de: ") + r.words + QStringLiteral(" (") + euros(r.paid, decimalSep) +
                   QLatin1Char(')')
            << QString() << QStringLiteral("Referente a: ") + options.join(QStringLiteral(", ")) + QLatin1Char(' ')
            << QStringLiteral("{ ") + months + (eachYear ? QStringLiteral(" }") : QStringLiteral(" } de ") + year)
            << QString()
            << QStringLiteral("Total Montante: ") + euros(r.amount, decimalSep)
            << QStringLiteral("Total Desconto: ") + euros(r.discount, decimalSep)
            << QStringLiteral("Total A Pagar: ") + euros(r.total, decimalSep)
            << QStringLiteral("Total Pago: ") + euros(r.paid, decimalSep)
            << QStringLiteral("Total em Dívida: ") + euros(r.debt, decimalSep) << QString() << MeansPrefix;
    return r;
}

QString WithMeansOfPayment(const QString &text, const QString &means)
{
    // lastIndexOf gives -1 for a one-line text, so the search starts at 0. The prefix is looked
    // for on the last line only.
    const int lastLine = text.lastIndexOf(LineBreak) + 1; // 0 when one line
    const int at = text.indexOf(MeansPrefix, lastLine);
    if (at < 0)
        return text + (text.isEmpty() ? QString() : LineBreak) + MeansPrefix + QLatin1Char(' ') + means;
    // Whatever followed the prefix is cut and `means` is put in its place, so reprinting with
    // Numerário after Cheque leaves only Numerário.
    return text.left(at + MeansPrefix.size()) + QLatin1Char(' ') + means;
}

QString ReceiptDateFilter(const QDate &from, const QDate &to)
{
    const auto n = [](int v) { return QString::number(v); };
    // A lexicographic comparison on (ano, mes, dia): from 15/03/2026 it keeps ano 2026 with mes 3
    // and dia 15 or more, and any later month or year. Only numbers go into the text.
    return QStringLiteral("(ano > %1 OR (ano = %1 AND (mes > %2 OR (mes = %2 AND dia >= %3)))) AND "
                          "(ano < %4 OR (ano = %4 AND (mes < %5 OR (mes = %5 AND dia <= %6))))")
        .arg(n(from.year()), n(from.month()), n(from.day()), n(to.year()), n(to.month()), n(to.day()));
}
