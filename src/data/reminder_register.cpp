/*
 * Reads and writes dues reminders. owedDuesFrom builds the FROM/WHERE text for fallen-due,
 * still-owed dues of the current association's enrolments; OwingMembers groups those dues per
 * member, and MemberOwedDues lists them one by one. OwedMonthsText, OwedTotalCents and
 * OwedMonthCount summarise such a list. Level texts and the interval fall back to built-in values
 * when nothing is stored. RecordReminder writes a reminder and its due links in one WriteScope,
 * and MemberReminders reads them back with whether those dues have since been paid.
 */
#include "data/reminder_register.h"

#include "data/data_module.h"
#include "data/write_scope.h"
#include "domain/money.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// The fallen-due dues still owed of enrolments of `association`, as the
// debt rule counts them, as `q` (with `ms`, the enrolment, and `m`, the
// activity); `scope` (" AND …") narrows them further. The due's year and
// month are the only columns of those names here, so the rule's condition
// reads them unqualified.
QString owedDuesFrom(qint64 association, qint64 activity, const QString &scope = QString())
{
    // The inner join to modalidade_socio keeps only dues whose member is enrolled in that activity
    // in this association. The debt is compared in whole cents, so a remaining 0.004 rounds to 0
    // and is left out. The activity filter is added only for ids above 0, and `scope` is appended
    // as given.
    return QStringLiteral("quotas_socios q JOIN modalidade_socio ms ON ms.id_socio = q.id_socio AND "
                          "ms.id_modalidade = q.id_modalidade AND ms.id_assoc = %1 LEFT JOIN modalidade m ON m.id = "
                          "q.id_modalidade WHERE (%2) AND ROUND(q.total_divida * 100) > 0%3%4")
        .arg(association)
        .arg(FallenDueCondition())
        .arg(activity > 0 ? QStringLiteral(" AND q.id_modalidade = %1").arg(activity) : QString())
        .arg(scope);
}

// 202610 gives 1 October 2026; 0 or less gives a null date. OwingMembers clamps the month to 1 …
// 12 before this point.
QDate firstOfMonth(qint64 yearMonth)
{
    return yearMonth > 0 ? QDate(int(yearMonth / 100), int(yearMonth % 100), 1) : QDate();
}

} // namespace

// Subquery o sums each member's owed cents, counts distinct year*100+month keys and packs the
// months as "year:month:name" joined by '|'. Subquery r takes the latest date of any reminder that
// did not fail, plus the outcome of the newest reminder, ordered by date and then id. The inner
// join and o.owed > 0 keep only members who owe.
QList<OwingMember> OwingMembers(TDMDB &dm, qint64 activity)
{
    const qint64 association = dm.CurrentAssociationId();
    QList<OwingMember> out;
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT s.id, s.codigo_interno, s.nome, s.email, COALESCE(s.enabled, 0), o.owed, o.months, "
                       "o.oldest, r.last_ok, r.last_outcome, o.month_list FROM socio s JOIN (SELECT q.id_socio, "
                       "SUM(ROUND(q.total_divida * 100)) AS owed, COUNT(DISTINCT q.ano * 100 + q.mes_num) AS months, "
                       "GROUP_CONCAT(DISTINCT CONCAT(q.ano, ':', q.mes_num, ':', q.mes) ORDER BY q.ano, q.mes_num "
                       "SEPARATOR '|') AS month_list, MIN(q.ano * 100 + "
                       "LEAST(GREATEST(q.mes_num, 1), 12)) AS oldest FROM ") +
        owedDuesFrom(association, activity) +
        QStringLiteral(" GROUP BY q.id_socio) o ON o.id_socio = s.id LEFT JOIN (SELECT id_socio, MAX(CASE WHEN "
                       "resultado <> 'falhou' THEN data END) AS last_ok, SUBSTRING_INDEX(GROUP_CONCAT(resultado "
                       "ORDER BY data DESC, id DESC), ',', 1) AS last_outcome FROM aviso_socio GROUP BY id_socio) r "
                       "ON r.id_socio = s.id WHERE o.owed > 0 ORDER BY s.nome, s.id"));
    while (q.next()) {
        OwingMember m;
        m.id = q.value(0).toLongLong();
        m.code = q.value(1).toString();
        m.name = q.value(2).toString();
        m.email = q.value(3).toString().trimmed();
        // COALESCE turns a null flag into 0, so such a member counts as enabled.
        m.enabled = q.value(4).toInt() == 0; // socio.enabled 1 means deactivated
        m.owedCents = q.value(5).toLongLong();
        m.months = q.value(6).toInt();
        m.oldestMonth = firstOfMonth(q.value(7).toLongLong());
        m.lastReminded = q.value(8).toDate();
        // lastReminded skips failed reminders, but this flag looks only at the newest one. A
        // failure after an earlier sending therefore gives the older date with lastFailed true.
        m.lastFailed = q.value(9).toString() == QLatin1String(ReminderFailed);
        // The owed months, read with the sums: one query for the whole list.
        QList<OwedDue> months;
        // "2026:10:Outubro" gives year 2026, month 10 and name "Outubro". Section 2 takes the rest
        // of the string, so a name that contains ':' stays whole.
        for (const QString &month : q.value(10).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            OwedDue d;
            d.year = month.section(QLatin1Char(':'), 0, 0).toInt();
            d.month = month.section(QLatin1Char(':'), 1, 1).toInt();
            d.monthName = month.section(QLatin1Char(':'), 2);
            months << d;
        }
        m.monthsText = OwedMonthsText(months);
        out << m;
    }
    return out;
}

// Uses the same owed-dues filter, narrowed to one member. Amounts are rounded to cents. The
// activity name is empty when the modalidade row is missing, because of the left join. Rows are
// ordered by year, month number, activity name and id.
QList<OwedDue> MemberOwedDues(TDMDB &dm, qint64 member, qint64 activity)
{
    QList<OwedDue> out;
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT q.id, COALESCE(m.nome, ''), q.ano, q.mes_num, q.mes, ROUND(q.total_total * 100), "
                       "ROUND(q.total_pago * 100), ROUND(q.total_divida * 100) FROM ") +
            owedDuesFrom(dm.CurrentAssociationId(), activity, QStringLiteral(" AND q.id_socio = %1").arg(member)) +
            QStringLiteral(" ORDER BY q.ano, q.mes_num, m.nome, q.id"));
    while (q.next()) {
        OwedDue d;
        d.id = q.value(0).toLongLong();
        d.activity = q.value(1).toString();
        d.year = q.value(2).toInt();
        d.month = q.value(3).toInt();
        d.monthName = q.value(4).toString();
        d.amountCents = q.value(5).toLongLong();
        d.paidCents = q.value(6).toLongLong();
        d.remainingCents = q.value(7).toLongLong();
        out << d;
    }
    return out;
}

// A due named "Anual" in any case gives "Anual <year>"; any other gives a zero-padded "MM/YYYY".
// Repeated texts are dropped and the first order is kept, so two activities' October 2026 dues
// give one "10/2026". An empty list gives "", one text comes back alone, and two give "10/2026 e
// Anual 2026".
QString OwedMonthsText(const QList<OwedDue> &dues)
{
    QStringList months;
    for (const OwedDue &d : dues) {
        const QString text = d.monthName.compare(QLatin1String("Anual"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("Anual %1").arg(d.year)
                                 : QStringLiteral("%1/%2").arg(d.month, 2, 10, QLatin1Char('0')).arg(d.year);
        if (!months.contains(text))
            months << text;
    }
    if (months.size() < 2)
        return months.join(QString());
    const QString last = months.takeLast();
    return months.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

// Adds remainingCents as stored, with no rounding or clamping.
qint64 OwedTotalCents(const QList<OwedDue> &dues)
{
    qint64 cents = 0;
    for (const OwedDue &d : dues)
        cents += d.remainingCents;
    return cents;
}

// Uses the same year*100+month key as the SQL count, so an annual due counts under its stored
// month number.
int OwedMonthCount(const QList<OwedDue> &dues)
{
    QSet<int> months;
    for (const OwedDue &d : dues)
        months.insert(d.year * 100 + d.month);
    return int(months.size());
}

// Only levels 2 and 3 have their own text. Any other level, such as 0 or 4, gets the level-1 text
// with level set to 1.
ReminderText DefaultReminderText(int level)
{
    switch (level) {
    case 2:
        return {2, QStringLiteral("2.º aviso: quotas em atraso"),
                QStringLiteral("Ainda não recebemos o pagamento das quotas abaixo, de que já o avisámos. Pedimos-lhe "
                               "que as regularize com brevidade.")};
    case 3:
        return {3, QStringLiteral("Último aviso: quotas em atraso"),
                QStringLiteral("Apesar dos avisos anteriores, as quotas abaixo continuam por pagar. Pedimos-lhe que "
                               "as regularize ou que contacte a direcção do clube.")};
    default:
        return {1, QStringLiteral("Aviso de quotas em atraso"),
                QStringLiteral("Segundo os nossos registos, as quotas abaixo ainda não foram pagas. Se já as pagou, "
                               "por favor ignore este aviso.")};
    }
}

// Starts from the defaults, so level in the result is the one DefaultReminderText sets. A stored
// aviso_nivel row replaces only the subject and opening.
ReminderText ReminderLevelText(TDMDB &dm, int level)
{
    ReminderText text = DefaultReminderText(level);
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT assunto, texto FROM aviso_nivel WHERE nivel = ?"), {level});
    if (q.next()) {
        text.subject = q.value(0).toString();
        text.opening = q.value(1).toString();
    }
    return text;
}

// Inserts the level's row, or on a duplicate key updates its subject and text. The scope is
// committed once the statement has run.
void SaveReminderLevelText(TDMDB &dm, const ReminderText &text)
{
    WriteScope scope(dm);
    dm._db.exec(QStringLiteral("INSERT INTO aviso_nivel (nivel, assunto, texto) VALUES (?, ?, ?) ON DUPLICATE KEY "
                               "UPDATE assunto = VALUES(assunto), texto = VALUES(texto)"),
                {text.level, text.subject, text.opening});
    scope.commit();
}

int ReminderIntervalDays(TDMDB &dm)
{
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT aviso_intervalo_dias FROM associacao WHERE id = ?"),
                              {dm.CurrentAssociationId()});
    // If the association row is missing or the column is null, the result is 30.
    return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 30;
}

void SetReminderIntervalDays(TDMDB &dm, int days)
{
    WriteScope scope(dm);
    dm._db.exec(QStringLiteral("UPDATE associacao SET aviso_intervalo_dias = ? WHERE id = ?"),
                {days, dm.CurrentAssociationId()});
    scope.commit();
}

// An invalid date is stored as today, and an empty address or detail as NULL. monthsText is cut to
// 255 characters. The new id from lastInsertId becomes id_aviso in a single multi-row insert of
// links, which is skipped when `dues` is empty. The commit follows both inserts.
qint64 RecordReminder(TDMDB &dm, const ReminderRecord &r, const QList<qint64> &dues)
{
    WriteScope scope(dm);
    QSqlQuery q = dm._db.exec(
        QStringLiteral("INSERT INTO aviso_socio (id_socio, data, nivel, canal, destino, montante_centimos, meses, "
                       "meses_texto, resultado, detalhe) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.member, r.date.isValid() ? r.date : QDate::currentDate(), r.level, r.channel,
         r.to.isEmpty() ? QVariant() : QVariant(r.to), r.owedCents, r.months, r.monthsText.left(255), r.outcome,
         r.detail.isEmpty() ? QVariant() : QVariant(r.detail)});
    const qint64 id = q.lastInsertId().toLongLong();
    if (!dues.isEmpty()) {
        QStringList rows;
        for (qint64 due : dues)
            rows << QStringLiteral("(%1, %2)").arg(id).arg(due);
        dm._db.exec(QStringLiteral("INSERT INTO aviso_socio_quota (id_aviso, id_quota) VALUES ") +
                    rows.join(QLatin1Char(',')));
    }
    scope.commit();
    return id;
}

// Subquery p adds, per reminder, the linked dues' remaining cents with each clamped at 0. Dues of
// 500 and -200 cents give 500, not 300. A link to a due no longer stored adds 0. paidOn is filled
// only when the reminder has links and nothing is still owed.
QList<ReminderRecord> MemberReminders(TDMDB &dm, qint64 member)
{
    QList<ReminderRecord> out;
    // A reminder's dues are paid when none still owes; the last payment
    // among them says when.
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT a.id, a.data, a.nivel, a.canal, a.destino, a.montante_centimos, a.meses, "
                       "a.meses_texto, a.resultado, a.detalhe, p.still_owed, p.last_paid FROM aviso_socio a LEFT JOIN "
                       "(SELECT l.id_aviso, SUM(CASE WHEN q.id IS NULL THEN 0 ELSE GREATEST(ROUND(q.total_divida * "
                       "100), 0) END) AS still_owed, MAX(q.data_pagamento) AS last_paid, COUNT(q.id) AS found FROM "
                       "aviso_socio_quota l LEFT JOIN quotas_socios q ON q.id = l.id_quota GROUP BY l.id_aviso) p ON "
                       "p.id_aviso = a.id WHERE a.id_socio = ? ORDER BY a.data DESC, a.id DESC"),
        {member});
    while (q.next()) {
        ReminderRecord r;
        r.id = q.value(0).toLongLong();
        r.member = member;
        r.date = q.value(1).toDate();
        r.level = q.value(2).toInt();
        r.channel = q.value(3).toString();
        r.to = q.value(4).toString();
        r.owedCents = q.value(5).toLongLong();
        r.months = q.value(6).toInt();
        r.monthsText = q.value(7).toString();
        r.outcome = q.value(8).toString();
        r.detail = q.value(9).toString();
        if (!q.value(10).isNull() && q.value(10).toLongLong() == 0)
            r.paidOn = q.value(11).toDate();
        out << r;
    }
    return out;
}

// A failed reminder with detail shows "falhou: " and the detail with whitespace simplified.
// Otherwise the stored outcome is shown, with the payment date added as dd/MM/yyyy once paidOn is
// set.
QString ReminderOutcomeText(const ReminderRecord &r)
{
    QString text = r.outcome == QLatin1String(ReminderFailed) && !r.detail.isEmpty()
                       ? QStringLiteral("falhou: %1").arg(r.detail.simplified())
                       : r.outcome;
    if (r.paidOn.isValid())
        text += QStringLiteral("; pago em %1").arg(r.paidOn.toString(QStringLiteral("dd/MM/yyyy")));
    return text;
}
