/*
 * Counts members, activities, dues and receipts in one round trip: a single SELECT of four scalar
 * subqueries gives one row, read by column.
 */
#include "data/register_counts.h"

#include "platform/dataset/connection.h"

#include <QSqlQuery>

RegisterCounts CountRegister(ds::Connection &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM socio), (SELECT COUNT(*) FROM modalidade), "
                                         "(SELECT COUNT(*) FROM quotas_socios), (SELECT COUNT(*) FROM recibo_header)"));
    RegisterCounts counts;
    // With no row, every count stays zero.
    if (q.next()) {
        counts.members = q.value(0).toLongLong();
        counts.activities = q.value(1).toLongLong();
        counts.dues = q.value(2).toLongLong();
        counts.receipts = q.value(3).toLongLong();
    }
    return counts;
}
