#pragma once
// A run of dues reminders: the list shown before anything goes, and the run
// itself. Members with an address get one message each through the mail
// service, their statement attached; the others get a page of the letters
// PDF. Every reminder is recorded per member as it happens, each in its own
// transaction, so a run that stops halfway leaves what was done recorded and
// the next run (which leaves out those reminded lately) goes on from there.
#include "domain/reminder_plan.h"
#include "mail/account_choice.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TDMDB;
class WorkProgress;

// The choice with the club's interval (ReminderIntervalDays) filled in.
ReminderChoice ClubReminderChoice(TDMDB &dm, int level = 1);

// The list the window and `avisos` show before anything is sent: every
// member who owes, with how the run reaches them or why it leaves them out.
// `activity` above 0: only what is owed in that activity.
QList<ReminderLine> PreviewReminders(TDMDB &dm, const ReminderChoice &choice, qint64 activity = 0,
                                     QDate today = QDate::currentDate());

// The account reminders are sent from: the first mail account stored
// (Contas Gmail); none when there is none.
std::optional<MailAccount> ConfiguredMailAccount(TDMDB &dm);

// Where the letters of a run go unless told otherwise:
// AppData/avisos/cartas_<yyyy-MM-dd>.pdf, numbered (_2, _3…) when a run of
// that day already left its letters there.
QString DefaultLettersFile(QDate today = QDate::currentDate());

struct ReminderRunResult {
    int sent = 0;         // messages the server accepted
    int printed = 0;      // pages in the letters PDF
    int failed = 0;       // members whose reminder failed (recorded as failed)
    QString lettersPdf;   // the letters written; empty when there were none
    QStringList failures; // "Nome <endereço>: what went wrong", one per failed member
    bool stopped = false; // the run ended before every member was reached
    QString stopReason;   // why (connection lost, no account, cancelled)
    QStringList notes;    // what went but was not fully kept (a mail log row not stored)
    bool allWent() const { return failed == 0 && !stopped; }
};

// Runs the reminders of `choice` as planned now: the letters first (one PDF
// written to `lettersFile`, a page per member, each recorded as printed),
// then one message per member with an address, each recorded as sent, or
// as failed with the server's words when the server refused it (the run
// goes on). A connection that cannot be made or is lost stops the run
// there; the member it was on is not recorded. `progress` (may be null)
// counts members and is asked between them whether to stop. `account`:
// the configured one when not given.
ReminderRunResult RunReminders(TDMDB &dm, const ReminderChoice &choice, qint64 activity, const QString &lettersFile,
                               WorkProgress *progress, const std::optional<MailAccount> &account = std::nullopt);
