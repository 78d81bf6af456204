#include "reminders/reminder_run.h"

ReminderChoice ClubReminderChoice(TDMDB &, int level)
{
    ReminderChoice choice;
    choice.level = level;
    return choice;
}

QList<ReminderLine> PreviewReminders(TDMDB &, const ReminderChoice &, qint64, QDate) { return {}; }

std::optional<MailAccount> ConfiguredMailAccount(TDMDB &) { return std::nullopt; }

QString DefaultLettersFile(QDate) { return {}; }

ReminderRunResult RunReminders(TDMDB &, const ReminderChoice &, qint64, const QString &, WorkProgress *,
                               const std::optional<MailAccount> &)
{
    return {};
}
