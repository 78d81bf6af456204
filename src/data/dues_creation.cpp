#include "data/dues_creation.h"

#include "data/data_module.h"
#include "data/joining_fees.h"
#include "platform/prompt/progress.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

// Enrolments per INSERT of a bulk creation: a few thousand keep each
// statement short and still let the progress count.
constexpr int EnrolmentsPerInsert = 2000;

const QString InsertHead = QStringLiteral(
    "INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, id_pagamento_tipo, id_pagamento_opcao, ano, mes,"
    " mes_num, montante, total_pago, total_divida, desconto, total_total, data_pagamento, enabled) VALUES ");

// An amount as SQL text that reads back as exactly the same double.
QString sqlAmount(double value) { return QString::number(value, 'g', 17); }

// The values of one new, unpaid dues row: payment type and option 0, the
// amount as amount, total and debt, nothing paid, no discount, no payment
// date, not settled. Numbers come from the database, texts from the
// fixed month table.
QString rowValues(const EnrolmentKey &e, int year, const DuePlanRow &row)
{
    const QString amount = sqlAmount(row.amount);
    return QStringLiteral("(") + QString::number(e.assoc) + QLatin1Char(',') + QString::number(e.activity) +
           QLatin1Char(',') + QString::number(e.member) + QStringLiteral(",0,0,") + QString::number(year) +
           QLatin1Char(',') + ds::SqlQuote(row.mes) + QLatin1Char(',') + QString::number(row.mesNum) +
           QLatin1Char(',') + amount + QStringLiteral(",0,") + amount + QStringLiteral(",0,") + amount +
           QStringLiteral(",NULL,0)");
}

QList<DuePlanRow> planFor(QDate joined, QDate left, const DuesRequest &request)
{
    return PlanDuesYear(joined, left, request.year, request.amount, request.kind, request.split);
}

} // namespace

int CriarQuotasAno(TDMDB &dm, const EnrolmentKey &enrolment, QDate joined, QDate left, const DuesRequest &request)
{
    const QList<DuePlanRow> plan = planFor(joined, left, request);
    if (plan.isEmpty())
        return 0;
    QStringList values;
    for (const DuePlanRow &row : plan)
        values << rowValues(enrolment, request.year, row);
    dm._db.exec(InsertHead + values.join(QLatin1Char(',')));
    return int(plan.size());
}

bool HasDuesOfYear(TDMDB &dm, const EnrolmentKey &enrolment, int year)
{
    return dm._db
        .exec(QStringLiteral("SELECT 1 FROM quotas_socios WHERE id_assoc=? AND id_modalidade=? AND id_socio=? AND"
                             " ano=? AND mes<>'JOIA' LIMIT 1"),
              {enrolment.assoc, enrolment.activity, enrolment.member, year})
        .next();
}

bool CriarJoia(TDMDB &dm, const EnrolmentKey &enrolment, int year, qint64 amountCents)
{
    // One joining fee per enrolment, whatever its year.
    if (dm._db
            .exec(QStringLiteral("SELECT 1 FROM quotas_socios WHERE id_assoc=? AND id_modalidade=? AND id_socio=? AND"
                                 " mes='JOIA' LIMIT 1"),
                  {enrolment.assoc, enrolment.activity, enrolment.member})
            .next())
        return false;
    const int month = JoiningFeeMonthOf(dm._db, enrolment.assoc, enrolment.activity, enrolment.member, year);
    const double amount = double(amountCents) / 100.0;
    dm._db.exec(InsertHead + QStringLiteral("(?, ?, ?, 0, 0, ?, 'JOIA', ?, ?, 0, ?, 0, ?, NULL, 0)"),
                {enrolment.assoc, enrolment.activity, enrolment.member, year, month, amount, amount, amount});
    return true;
}

namespace {

// The enrolments that share one plan (the same months and amounts).
struct PlanGroup {
    QList<DuePlanRow> plan;
    QList<qint64> enrolments;
};

// The rows of a plan as a derived table the server joins with the
// enrolments: (n, mes, a) per month.
QString planTable(const QList<DuePlanRow> &plan)
{
    QStringList rows;
    for (const DuePlanRow &row : plan)
        rows << QStringLiteral("SELECT ") + QString::number(row.mesNum) + QStringLiteral(" AS n, ") +
                    ds::SqlQuote(row.mes) + QStringLiteral(" AS mes, CAST(") + sqlAmount(row.amount) +
                    QStringLiteral(" AS DOUBLE) AS a");
    return rows.join(QStringLiteral(" UNION ALL "));
}

} // namespace

int CreateDuesForActivity(TDMDB &dm, qint64 assoc, qint64 activity, const DuesRequest &request,
                          const DuesProgress &progress)
{
    const QString ofActivity = QStringLiteral(" WHERE id_assoc=") + QString::number(assoc) +
                               QStringLiteral(" AND id_modalidade=") + QString::number(activity);
    int stored = 0;
    const bool done = dm.RunInTransaction(
        [&]() {
            try {
                // The enrolments that already have dues of the year are left
                // as they are; a joining fee of the year, or dues of other
                // years, annual or not, do not count.
                QSet<qint64> skipped;
                {
                    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT DISTINCT id_socio FROM quotas_socios") +
                                              ofActivity + QStringLiteral(" AND ano=") + QString::number(request.year) +
                                              QStringLiteral(" AND mes<>'JOIA'"));
                    while (q.next())
                        skipped.insert(q.value(0).toLongLong());
                }
                // Each enrolment's plan; enrolments with the same plan are
                // stored together, the server making their rows.
                QHash<QString, PlanGroup> groups;
                QStringList order;
                int total = 0;
                {
                    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id, id_socio, data_adesao, data_saida FROM "
                                                             "modalidade_socio") +
                                              ofActivity + QStringLiteral(" ORDER BY id"));
                    while (q.next()) {
                        ++total;
                        const qint64 member = q.value(1).toLongLong();
                        if (skipped.contains(member))
                            continue;
                        const QList<DuePlanRow> plan = planFor(q.value(2).toDate(), q.value(3).toDate(), request);
                        if (plan.isEmpty())
                            continue;
                        // A second enrolment of the same member shares these
                        // dues: it has the year now.
                        skipped.insert(member);
                        const QString key = planTable(plan);
                        if (!groups.contains(key)) {
                            groups.insert(key, {plan, {}});
                            order << key;
                        }
                        groups[key].enrolments << q.value(0).toLongLong();
                    }
                }
                const QString head = InsertHead.left(InsertHead.indexOf(QStringLiteral(" VALUES "))) +
                                     QStringLiteral(" SELECT ms.id_assoc, ms.id_modalidade, ms.id_socio, 0, 0, ") +
                                     QString::number(request.year) +
                                     QStringLiteral(
                                         ", m.mes, m.n, m.a, 0, m.a, 0, m.a, NULL, 0 FROM modalidade_socio ms"
                                         " JOIN (");
                int done = 0;
                for (const QString &key : std::as_const(order)) {
                    const PlanGroup &group = groups[key];
                    for (qsizetype from = 0; from < group.enrolments.size(); from += EnrolmentsPerInsert) {
                        QStringList ids;
                        for (qint64 id : group.enrolments.mid(from, EnrolmentsPerInsert))
                            ids << QString::number(id);
                        dm._db.exec(head + key + QStringLiteral(") m WHERE ms.id IN (") + ids.join(QLatin1Char(',')) +
                                    QStringLiteral(") ORDER BY ms.id, m.n"));
                        stored += int(ids.size() * group.plan.size());
                        done += int(ids.size());
                        if (progress)
                            progress(std::min(done, total), total);
                        // The progress shown offers "Cancelar": nothing of
                        // the year stays then.
                        if (WorkProgress *shown = dm.progress()) {
                            shown->setMaximum(total);
                            shown->setValue(done);
                            shown->checkCancelled();
                        }
                    }
                }
                if (progress)
                    progress(total, total);
            } catch (...) {
                dm.HideProgress();
                throw;
            }
        },
        QStringLiteral("Não foi possível criar as quotas; nenhuma quota foi criada."),
        {dm.ztModalidade_Socio, dm.ztQuotasSocios});
    // The debts show their own progress window.
    dm.HideProgress();
    if (!done)
        return -1;
    // Only this activity's dues changed: its enrolments and their members.
    dm.RecalculateActivityDebts(activity);
    return stored;
}
