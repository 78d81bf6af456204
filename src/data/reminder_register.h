#pragma once
// What dues reminders read and write: who owes what (the dues that have
// fallen due and are not fully paid, of enrolments of the association
// being kept, as the debt rule counts them), the level texts and the
// interval the club set, and every reminder per member with the dues it
// covered. Each reads with its own queries, set-based.
#include "domain/reminder_plan.h"

#include <QDate>
#include <QList>
#include <QString>

class TDMDB;

// Every member who owes, by name, with the last reminder sent or printed
// and whether the last one failed; `activity` above 0: only what is owed in
// that activity.
QList<OwingMember> OwingMembers(TDMDB &dm, qint64 activity = 0);

// One due a member still owes, for the statement.
struct OwedDue {
    qint64 id = 0;
    QString activity;
    int year = 0;
    int month = 0;         // 1 … 12
    QString monthName;     // as stored ("Janeiro", "Anual")
    qint64 amountCents = 0;   // what it comes to (after its discount)
    qint64 paidCents = 0;
    qint64 remainingCents = 0;
};
// A member's owed dues, oldest first (`activity` as for OwingMembers).
QList<OwedDue> MemberOwedDues(TDMDB &dm, qint64 member, qint64 activity = 0);
// "10/2026, 11/2026 e 12/2026", or "Anual 2026" for a year's due.
QString OwedMonthsText(const QList<OwedDue> &dues);
// What the dues still owe together, in cents.
qint64 OwedTotalCents(const QList<OwedDue> &dues);
// How many months they fall in (two activities' dues of one month: one),
// as OwingMembers counts them.
int OwedMonthCount(const QList<OwedDue> &dues);

// The subject and opening text of a level, as the club left them or the
// program's own.
struct ReminderText {
    int level = 1;
    QString subject;
    QString opening;
};
ReminderText ReminderLevelText(TDMDB &dm, int level);
ReminderText DefaultReminderText(int level);
void SaveReminderLevelText(TDMDB &dm, const ReminderText &text);
// Days a reminded member is left alone: the association's, 30 unless set.
int ReminderIntervalDays(TDMDB &dm);
void SetReminderIntervalDays(TDMDB &dm, int days);

// The outcomes and channels as stored.
inline constexpr const char *ReminderSent = "enviado";
inline constexpr const char *ReminderPrinted = "impresso";
inline constexpr const char *ReminderFailed = "falhou";
inline constexpr const char *ChannelEmail = "email";
inline constexpr const char *ChannelLetter = "carta";

struct ReminderRecord {
    qint64 id = 0;
    qint64 member = 0;
    QDate date;
    int level = 1;
    QString channel; // ChannelEmail or ChannelLetter
    QString to;      // the address a message went to
    qint64 owedCents = 0;
    int months = 0;
    QString monthsText;
    QString outcome; // ReminderSent, ReminderPrinted or ReminderFailed
    QString detail;  // the mail server's words when it failed
    // Read back: when every due it covered was paid (the last payment's
    // date), null while any is still owed.
    QDate paidOn;
};
// Stores one reminder with the dues it covered, in one transaction; its id.
qint64 RecordReminder(TDMDB &dm, const ReminderRecord &record, const QList<qint64> &dues);
// A member's reminders, newest first.
QList<ReminderRecord> MemberReminders(TDMDB &dm, qint64 member);
// What the history shows for a reminder's outcome ("enviado", "falhou:
// <words>", "pago em 12/01/2027").
QString ReminderOutcomeText(const ReminderRecord &record);
