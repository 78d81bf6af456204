#pragma once
// Who gets a dues reminder, and how, apart from any window or server: the
// members who owe, as the register says, sifted by the treasurer's choices.
#include <QDate>
#include <QList>
#include <QString>

// One member who owes dues that have fallen due.
struct OwingMember {
    qint64 id = 0;
    QString code; // codigo_interno
    QString name;
    QString email;
    bool enabled = true;
    qint64 owedCents = 0;  // what the fallen-due dues still owe
    int months = 0;        // how many months they fall in (two activities' dues of one month: one)
    QDate oldestMonth;     // the first day of the oldest of them
    QDate lastReminded;    // the last reminder sent or printed; null when none
    bool lastFailed = false; // the member's last reminder failed
    QString monthsText;    // the owed months as the list shows them ("10/2026 e 11/2026")
};

// The three levels of reminder.
inline constexpr int ReminderLevels = 3;

// What the treasurer chose for a run.
struct ReminderChoice {
    int level = 1;             // 1, 2 or 3
    int minAgeDays = 0;        // the oldest owed month at least this old (0: every member who owes)
    int intervalDays = 30;     // members reminded fewer days ago are left out
    bool includeDisabled = false;
    bool failedOnly = false;   // only members whose last reminder failed
};

enum class ReminderWay {
    Email,           // a message with the statement attached
    Letter,          // a page of the letters to print (no e-mail, or one that is no address)
    RecentlyReminded, // left out: reminded fewer than intervalDays ago
    TooRecent,       // left out: the oldest owed month is younger than minAgeDays
    Disabled,        // left out: the member is disabled
    NotFailed,       // left out: a run for the failed ones only, and this one did not fail
};

struct ReminderLine {
    OwingMember member;
    ReminderWay way = ReminderWay::Letter;
    bool badEmail = false; // an e-mail is stored, but it is no address (IsPlausibleAddress)
    bool goes() const { return way == ReminderWay::Email || way == ReminderWay::Letter; }
};

// Every owing member with what the run does for them, in the order given.
// Members who owe nothing are never in `owing`; when they are, they are
// left out silently.
QList<ReminderLine> PlanReminders(const QList<OwingMember> &owing, const ReminderChoice &choice, QDate today);

// What the list shows for a line's way ("e-mail", "carta", "avisado há 12
// dias"…).
QString ReminderWayText(const ReminderLine &line, QDate today);
