#include "forms/dues/dues_creation.h"

#include "data/data_module.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

namespace {

// Rows per INSERT of a bulk creation: a few thousand keep each statement
// well under the server's packet size and still let the progress count.
constexpr int RowsPerInsert = 3000;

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

int CreateDuesForActivity(TDMDB &dm, qint64 assoc, qint64 activity, const DuesRequest &request,
                          const DuesProgress &progress)
{
    const QString ofActivity = QStringLiteral(" WHERE id_assoc=") + QString::number(assoc) +
                               QStringLiteral(" AND id_modalidade=") + QString::number(activity);
    int stored = 0;
    const bool done = dm.RunInTransaction(
        [&]() {
            try {
                struct Enrolment {
                    qint64 member;
                    QDate joined, left;
                };
                QVector<Enrolment> enrolments;
                {
                    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id_socio, data_adesao, data_saida FROM "
                                                             "modalidade_socio") +
                                              ofActivity + QStringLiteral(" ORDER BY id"));
                    while (q.next())
                        enrolments.push_back({q.value(0).toLongLong(), q.value(1).toDate(), q.value(2).toDate()});
                }
                // The enrolments that already have the year, or an annual
                // due of any year, are left as they are.
                QSet<qint64> skipped;
                {
                    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT DISTINCT id_socio FROM quotas_socios") +
                                              ofActivity + QStringLiteral(" AND (ano=") +
                                              QString::number(request.year) + QStringLiteral(" OR mes='Anual')"));
                    while (q.next())
                        skipped.insert(q.value(0).toLongLong());
                }
                const int total = int(enrolments.size());
                QStringList values;
                auto flush = [&]() {
                    if (values.isEmpty())
                        return;
                    dm._db.exec(InsertHead + values.join(QLatin1Char(',')));
                    values.clear();
                };
                for (int i = 0; i < total; ++i) {
                    const Enrolment &e = enrolments[i];
                    if (!skipped.contains(e.member)) {
                        const QList<DuePlanRow> plan = planFor(e.joined, e.left, request);
                        const EnrolmentKey key{assoc, activity, e.member};
                        for (const DuePlanRow &row : plan)
                            values << rowValues(key, request.year, row);
                        stored += int(plan.size());
                        // A second enrolment of the same member shares these
                        // dues: it has the year now.
                        if (!plan.isEmpty())
                            skipped.insert(e.member);
                    }
                    if (values.size() >= RowsPerInsert) {
                        flush();
                        if (progress)
                            progress(i + 1, total);
                    }
                }
                flush();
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
