/*
 * Builds the debt rule as SQL text: EnrolmentDuesFrom's alias `q` feeds EnrolmentDebt and
 * EnrolmentPaid, and MemberDebtsFrom's alias `m` feeds MemberDebt, so each expression only works
 * inside its own FROM clause.
 */
#include "data/debt_sums.h"

#include "data/data_module.h"

namespace debt_sums {

QString EnrolmentDuesFrom(qint64 activity)
{
    // An activity of 0 or less adds no scope, so every activity's dues are summed; 7 adds " AND
    // id_modalidade=7".
    const QString dueScope = activity > 0 ? QStringLiteral(" AND id_modalidade=") + QString::number(activity)
                                          : QString();
    return QStringLiteral("modalidade_socio ms LEFT JOIN (SELECT id_modalidade, id_socio, ROUND(SUM(total_divida), 2) "
                          "AS tdivida, ROUND(SUM(total_pago), 2) AS tpago FROM quotas_socios WHERE ") +
           FallenDueCondition() + dueScope +
           QStringLiteral(" GROUP BY id_modalidade, id_socio) q ON q.id_modalidade=ms.id_modalidade AND "
                          "q.id_socio=ms.id_socio");
}

// The LEFT JOIN leaves `q` NULL for an enrolment with no fallen-due dues, which then owes 0.
QString EnrolmentDebt() { return QStringLiteral("COALESCE(q.tdivida,0)"); }

QString EnrolmentPaid() { return QStringLiteral("COALESCE(q.tpago,0)"); }

QString MemberDebtsFrom(qint64 association, const QString &enrolments, const QString &sumScope)
{
    // `sumScope` is appended straight after the id_assoc condition, so it must begin with " AND".
    return QStringLiteral("socio s LEFT JOIN (SELECT id_socio, ROUND(SUM(divida), 2) AS tdivida FROM ") + enrolments +
           QStringLiteral(" WHERE id_assoc=") + QString::number(association) + sumScope +
           QStringLiteral(" GROUP BY id_socio) m ON m.id_socio=s.id");
}

QString MemberDebt() { return QStringLiteral("COALESCE(m.tdivida,0)"); }

} // namespace debt_sums
