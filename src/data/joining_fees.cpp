/*
 * Works out which month a joining fee row belongs under, and moves fees stored under December to
 * that month. Both functions read the joining date of the enrolment's oldest row (lowest id) and
 * let JoiningFeeMonth choose the month.
 */
#include "data/joining_fees.h"

#include "domain/dues_plan.h"
#include "platform/dataset/connection.h"

#include <QDate>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The joining date of the oldest enrolment of the fee's row, as a column.
const QString JoinedOfRow = QStringLiteral(
    "(SELECT ms.data_adesao FROM modalidade_socio ms WHERE ms.id_assoc=q.id_assoc AND"
    " ms.id_modalidade=q.id_modalidade AND ms.id_socio=q.id_socio ORDER BY ms.id LIMIT 1)");

} // namespace

int JoiningFeeMonthOf(ds::Connection &db, qint64 assoc, qint64 activity, qint64 member, int year)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT data_adesao FROM modalidade_socio WHERE id_assoc=? AND"
                                         " id_modalidade=? AND id_socio=? ORDER BY id LIMIT 1"),
                          {assoc, activity, member});
    // With no enrolment an invalid date is passed, and JoiningFeeMonth decides the month from it.
    return JoiningFeeMonth(q.next() ? q.value(0).toDate() : QDate(), year);
}

int MoveJoiningFeesToTheirMonth(ds::Connection &db)
{
    // The fees to move, grouped by the month they belong under.
    QMap<int, QStringList> byMonth;
    {
        // The query is scoped so that it is finished before the updates run.
        QSqlQuery q = db.exec(QStringLiteral("SELECT q.id, q.ano, ") + JoinedOfRow +
                              QStringLiteral(" FROM quotas_socios q WHERE q.mes='JOIA' AND q.mes_num=12"));
        while (q.next()) {
            const int month = JoiningFeeMonth(q.value(2).toDate(), q.value(1).toInt());
            if (month != 12)
                byMonth[month] << QString::number(q.value(0).toLongLong());
        }
    }
    int moved = 0;
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it) {
        // There is one update per month, with its ids listed. mes='JOIA' is checked again so only
        // fee rows change.
        db.exec(QStringLiteral("UPDATE quotas_socios SET mes_num=") + QString::number(it.key()) +
                QStringLiteral(" WHERE mes='JOIA' AND id IN (") + it.value().join(QLatin1Char(',')) +
                QLatin1Char(')'));
        // This counts the ids listed, not the rows the driver reports.
        moved += int(it.value().size());
    }
    return moved;
}
