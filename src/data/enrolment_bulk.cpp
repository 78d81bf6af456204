/*
 * Enrols every member into an activity, or removes an activity's enrolments with their dues, in a
 * few set-based statements. Each function first reads the sorted ids it works on, then walks the
 * ranges stepsOver makes, in order. It runs one statement (or one pair) per range and calls the
 * progress callback after each. No state is kept between calls.
 */
#include "data/enrolment_bulk.h"

#include "data/data_module.h"

#include <QDate>
#include <QSqlQuery>
#include <QVector>

namespace {

// The steps: ranges of consecutive ids of the list, at most 8 of them,
// each at least 500 ids long (one range for a small list).
struct IdRange {
    qint64 first, last;
    int count;
};

// The ids are sorted, so each slice's first and last id bound it exactly in a BETWEEN. The step
// size is max(500, ceil(n/8)). For example, 1200 ids give a size of 500 and steps of 500, 500 and
// 200, while 8000 ids give eight steps of 1000. An empty list gives no step, and both callers then
// return 0.
QVector<IdRange> stepsOver(const QVector<qint64> &ids)
{
    QVector<IdRange> steps;
    const int n = int(ids.size());
    const int size = std::max(500, (n + 7) / 8);
    for (int start = 0; start < n; start += size) {
        const int end = std::min(n, start + size);
        steps.push_back({ids[start], ids[end - 1], end - start});
    }
    return steps;
}

QVector<qint64> readIds(TDMDB &dm, const QString &sql)
{
    QVector<qint64> ids;
    QSqlQuery q = dm._db.exec(sql);
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    return ids;
}

} // namespace

int EnrolAllMembers(TDMDB &dm, qint64 assocId, qint64 activityId, const BulkProgress &progress)
{
    const QString assoc = QString::number(assocId);
    const QString activity = QString::number(activityId);
    const QVector<qint64> members = readIds(dm, QStringLiteral("SELECT id FROM socio ORDER BY id"));
    int added = 0, done = 0;
    for (const IdRange &step : stepsOver(members)) {
        // The activity's ids are put into the text and only today's date is bound. NOT EXISTS
        // skips members already enrolled, so running it again adds nothing.
        QSqlQuery q = dm._db.exec(
            QStringLiteral("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao, data_saida,"
                           " promocao, divida, total_pago) SELECT ") +
                assoc + QStringLiteral(", ") + activity +
                QStringLiteral(", s.id, ?, NULL, 0, 0, 0 FROM socio s WHERE s.id BETWEEN ") +
                QString::number(step.first) + QStringLiteral(" AND ") + QString::number(step.last) +
                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM modalidade_socio e WHERE e.id_socio = s.id"
                               " AND e.id_modalidade = ") +
                activity + QStringLiteral(" AND e.id_assoc = ") + assoc + QStringLiteral(") ORDER BY s.id"),
            {QDate::currentDate()});
        added += std::max(0, q.numRowsAffected());
        // Progress counts the members looked at, whether they were enrolled or skipped.
        done += step.count;
        if (progress)
            progress(done);
    }
    return added;
}

int RemoveAllEnrolments(TDMDB &dm, qint64 assocId, qint64 activityId, const BulkProgress &progress)
{
    const QString assoc = QString::number(assocId);
    const QString activity = QString::number(activityId);
    const QString ofActivity = QStringLiteral("id_assoc = ") + assoc + QStringLiteral(" AND id_modalidade = ") +
                               activity;
    const QVector<qint64> enrolled = readIds(dm,
                                             QStringLiteral("SELECT DISTINCT id_socio FROM modalidade_socio WHERE ") +
                                                 ofActivity + QStringLiteral(" ORDER BY id_socio"));
    int removed = 0;
    for (const IdRange &step : stepsOver(enrolled)) {
        const QString members = QStringLiteral(" BETWEEN ") + QString::number(step.first) + QStringLiteral(" AND ") +
                                QString::number(step.last);
        // The dues of exactly the enrolled members, in this activity.
        dm._db.exec(QStringLiteral("DELETE q FROM quotas_socios q JOIN (SELECT DISTINCT id_socio FROM modalidade_socio"
                                   " WHERE ") +
                    ofActivity + QStringLiteral(" AND id_socio") + members +
                    QStringLiteral(") e ON e.id_socio = q.id_socio WHERE q.id_assoc = ") + assoc +
                    QStringLiteral(" AND q.id_modalidade = ") + activity);
        // This runs after the dues delete, whose join finds the members through these enrolments.
        // In the other order the dues would stay.
        QSqlQuery q = dm._db.exec(QStringLiteral("DELETE FROM modalidade_socio WHERE ") + ofActivity +
                                  QStringLiteral(" AND id_socio") + members);
        removed += std::max(0, q.numRowsAffected());
        // Progress here is enrolments removed, which can exceed the members looked at when a
        // member is enrolled twice.
        if (progress)
            progress(removed);
    }
    return removed;
}
