/*
 * Reads the years that have dues and deletes dues and enrolments straight from the register
 * through the connection, a few plain statements per call with no state kept between calls.
 */
#include "data/dues_removal.h"

#include "platform/dataset/connection.h"

#include <QSqlQuery>

QList<int> DuesYears(ds::Connection &db)
{
    QList<int> years;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT DISTINCT ano FROM quotas_socios WHERE ano IS NOT NULL ORDER BY ano DESC"));
    while (q.next())
        years << q.value(0).toInt();
    return years;
}

bool RemoveEnrolmentWithDues(ds::Connection &db, qint64 enrolmentId)
{
    // The enrolment's own row says whose dues go, not what a window holds.
    QSqlQuery e = db.exec(QStringLiteral("SELECT id_assoc, id_modalidade, id_socio FROM modalidade_socio WHERE id = ?"),
                          {enrolmentId});
    // The key is read before anything is deleted, because once the enrolment row is gone its
    // association, activity and member can no longer be found. An unknown id removes nothing.
    if (!e.next())
        return false;
    db.exec(QStringLiteral("DELETE FROM quotas_socios WHERE id_assoc = ? AND id_modalidade = ? AND id_socio = ?"),
            {e.value(0), e.value(1), e.value(2)});
    db.exec(QStringLiteral("DELETE FROM modalidade_socio WHERE id = ?"), {enrolmentId});
    return true;
}

int RemoveDuesOfYear(ds::Connection &db, qint64 assoc, qint64 activity, qint64 member, int year)
{
    QSqlQuery q = db.exec(QStringLiteral("DELETE FROM quotas_socios WHERE id_assoc = ? AND id_modalidade = ? AND "
                                         "id_socio = ? AND ano = ?"),
                          {assoc, activity, member, year});
    // numRowsAffected gives -1 when the driver cannot tell, and that is reported as 0.
    return std::max(0, q.numRowsAffected());
}
