#pragma once
// The debt rule as SQL text, one copy for every statement that computes
// debts: the recomputation of the stored debts (TDMDB::RecalculateAllDebts,
// RecalculateActivityDebts) and the register check (CheckRegister). An
// enrolment owes what the fallen-due dues of its member in its activity
// still owe, summed to the cent, and has paid what they were paid; a member
// owes the sum, to the cent, of the debts of its enrolments in the
// association being kept.
#include <QString>

namespace debt_sums {

// FROM clause: every enrolment as `ms`, beside `q`, the sums of the
// fallen-due dues of its member and activity (only `activity`'s dues are
// added up when it is above 0).
QString EnrolmentDuesFrom(qint64 activity = 0);
// Over EnrolmentDuesFrom: what the dues make the enrolment's debt and its
// paid total.
QString EnrolmentDebt();
QString EnrolmentPaid();

// FROM clause: every member as `s`, beside `m`, the sum of the debts of its
// enrolments of `association` as `enrolments` holds them (a table, or a
// derived table with its alias, with the columns id_assoc, id_socio and
// divida); `sumScope` (" AND …") narrows the enrolments added up.
QString MemberDebtsFrom(qint64 association, const QString &enrolments = QStringLiteral("modalidade_socio"),
                        const QString &sumScope = QString());
// Over MemberDebtsFrom: what the enrolments make the member's debt.
QString MemberDebt();

} // namespace debt_sums
