#pragma once
// The dues of one enrolment for one year, as a plan of rows, apart from any
// window or table: what "Criar Quotas" stores. And the reading of an amount
// typed in a prompt.
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

enum class DueKind { Annual, Monthly };
// How a monthly amount is laid on the months: spread over them, or the
// same on each.
enum class DueSplit { Divide, SameEachMonth };

struct DuePlanRow {
    QString mes; // "Janeiro" … "Dezembro", or "Anual"
    int mesNum;  // 1 … 12; 1 for "Anual"
    double amount;
    bool operator==(const DuePlanRow &o) const = default;
};

// The rows of `year` for an enrolment that began on `joined` and ended on
// `left` (a null date: none). No rows when the enrolment began after the
// year or ended before it, or when the year is not a four-digit year.
// Annual: one row "Anual" with the amount. Monthly: one row per month from
// the joining month (when it joined that year, else January) to the leaving
// month (when it left that year, else December); with Divide the amount is
// spread over those months in cents, the last month taking what is left so
// they add up to it exactly; with SameEachMonth every month carries it.
QList<DuePlanRow> PlanDuesYear(QDate joined, QDate left, int year, double amount, DueKind kind, DueSplit split);

// An amount typed by the user, in cents: "€" removed and blanks trimmed;
// "1250", "1250,00", "1.250,00" and "1,250.00" are one amount. A mark
// followed by one or two digits at the end is the decimal mark, "." or ","
// alike ("12.5" is 12,50). A mark that groups thousands is followed by
// exactly three digits; a single mark so followed groups thousands unless
// it is `decimalSep` (three decimals are no amount of money). Nothing when
// the text is blank or holds anything else (letters, a sign, blanks
// inside, misplaced marks, more than twelve integer digits).
std::optional<qint64> ParseAmountCents(const QString &text, QChar decimalSep);

// ParseAmountCents in euros; 0 when the text is not understood.
double ParseTypedAmount(const QString &text, QChar decimalSep);

// The month a joining fee of `year` is owed from, and stored under
// (mes_num): the month of joining when the enrolment began that year,
// January otherwise - the first month a monthly due of that year would
// have.
int JoiningFeeMonth(QDate joined, int year);
