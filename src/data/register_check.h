#pragma once
// The register's check: stored debts the dues do not bear out, and rows
// whose links lead nowhere. Read-only and set-based: a fixed handful of
// queries whatever the register's size, amounts compared in whole cents.
#include <QList>
#include <QString>

#include <optional>

namespace ds {
class Connection;
}

struct RegisterFinding {
    enum class Kind {
        MemberDebt,             // a member's stored debt against its enrolments' dues
        EnrolmentDebt,          // an enrolment's stored debt against its dues
        EnrolmentPaid,          // an enrolment's stored paid total against its dues
        DuesWithoutEnrolment,   // dues of a member in an activity without that enrolment
        EnrolmentWithoutMember, // an enrolment whose member is not stored
        DuplicateEnrolment,     // a member enrolled more than once in one activity
        ReceiptLineWithoutDue,  // a receipt line whose due is not stored
    };
    Kind kind = Kind::MemberDebt;

    // Who: the member as the row names it (the id, and the number and name
    // when the member is stored) and the activity (its name when stored).
    qint64 member = 0;
    bool memberStored = false;
    QString memberNumber;
    QString memberName;
    qint64 activity = 0;
    QString activityName;

    // Which rows: the enrolment (debts, without a member), the enrolments
    // (duplicates), the receipt line, its receipt and its due.
    QList<qint64> enrolments;
    qint64 receiptLine = 0;
    qint64 receipt = 0;
    bool receiptStored = false;
    bool receiptCancelled = false;
    qint64 due = 0;
    bool dueGiven = false;

    // Amounts: the stored value (none when the column is empty) and what
    // the dues make it.
    std::optional<qint64> storedCents;
    qint64 expectedCents = 0;

    // Dues without an enrolment: how many, the first and last month they
    // cover (year * 100 + month, 0 when none has one), what they still
    // owe.
    int dues = 0;
    int firstPeriod = 0;
    int lastPeriod = 0;
    qint64 owedCents = 0;
};

// Checks the register of `association` (whose members' debts add up its
// enrolments, as TDMDB::RecalculateAllDebts does): every stored debt and
// paid total against what the dues make it by the program's own rule
// (debt_sums), dues without an enrolment, enrolments without a member,
// repeated enrolments and receipt lines whose due is gone. Findings come
// grouped by kind, each kind in the order of its rows. Reads one
// consistent view of the register (a transaction of its own unless one is
// open). Throws ds::DbError.
QList<RegisterFinding> CheckRegister(ds::Connection &db, qint64 association);

// One line a treasurer reads: who, what is wrong, what is stored and what
// it should be.
QString FindingText(const RegisterFinding &finding);
// The closing line: how many findings of each kind, or that all is in order.
QString FindingsSummary(const QList<RegisterFinding> &findings);
