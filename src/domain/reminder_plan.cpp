/*
 * Decides, member by member, whether and how a reminder run reaches each one who owes.
 * ReminderWayText turns that decision into the list's words, counting days from the same today.
 */
#include "domain/reminder_plan.h"

#include "domain/mail_address.h"

QList<ReminderLine> PlanReminders(const QList<OwingMember> &owing, const ReminderChoice &choice, QDate today)
{
    QList<ReminderLine> lines;
    for (const OwingMember &m : owing) {
        if (m.owedCents <= 0)
            continue;
        ReminderLine line;
        line.member = m;
        // An e-mail is judged after trimming; a stored one that fails IsPlausibleAddress makes the
        // member a letter, marked badEmail.
        const bool hasEmail = !m.email.trimmed().isEmpty();
        line.badEmail = hasEmail && !IsPlausibleAddress(m.email.trimmed());
        // The first rule that holds wins, so a disabled member shows as Disabled even when
        // reminded yesterday; with minAgeDays 60 and an oldest month 45 days back, or none at all,
        // the member is TooRecent.
        if (!m.enabled && !choice.includeDisabled)
            line.way = ReminderWay::Disabled;
        else if (choice.failedOnly && !m.lastFailed)
            line.way = ReminderWay::NotFailed;
        else if (m.lastReminded.isValid() && m.lastReminded.daysTo(today) < choice.intervalDays)
            line.way = ReminderWay::RecentlyReminded;
        else if (choice.minAgeDays > 0 && (!m.oldestMonth.isValid() || m.oldestMonth.daysTo(today) < choice.minAgeDays))
            line.way = ReminderWay::TooRecent;
        else
            line.way = hasEmail && !line.badEmail ? ReminderWay::Email : ReminderWay::Letter;
        lines << line;
    }
    return lines;
}

QString ReminderWayText(const ReminderLine &line, QDate today)
{
    switch (line.way) {
    case ReminderWay::Email:
        return QStringLiteral("e-mail");
    case ReminderWay::Letter:
        return line.badEmail ? QStringLiteral("carta (e-mail inválido)") : QStringLiteral("carta");
    case ReminderWay::RecentlyReminded: {
        // A count of 1 reads "avisado há 1 dia", any other count "dias".
        const qint64 days = line.member.lastReminded.daysTo(today);
        return days == 0 ? QStringLiteral("não: avisado hoje")
                         : QStringLiteral("não: avisado há %1 %2").arg(days).arg(days == 1 ? "dia" : "dias");
    }
    case ReminderWay::TooRecent:
        return QStringLiteral("não: dívida recente");
    case ReminderWay::Disabled:
        return QStringLiteral("não: sócio desactivado");
    case ReminderWay::NotFailed:
        return QStringLiteral("não: último aviso não falhou");
    }
    return {};
}
