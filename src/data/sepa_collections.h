#pragma once
// Collections by SEPA direct debit: what a collection would take from each
// member with an active mandate (the remaining amounts of the dues fallen
// due by the end of a month, less those already in a collection waiting
// for the bank), the checks a bank would make, the collection stored with
// its lines and dues and its pain.008 file written, and the bank's answer:
// confirmed (the dues paid by the payment rules, "Débito Directo"), a debit
// returned (its dues owed again, its payment and receipt cancelled), or the
// whole collection cancelled before the answer. Sums in whole cents; every
// action is one transaction; reads are set-based.
#include "domain/sepa_file.h"
#include "domain/sepa_rules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TDMDB;
class WorkProgress;

// States of a collection and of its lines, as stored.
inline constexpr const char *CollectionSent = "enviada"; // waiting for the bank
inline constexpr const char *CollectionConfirmed = "confirmada";
inline constexpr const char *CollectionCancelled = "anulada";
inline constexpr const char *DebitPending = "enviada";
inline constexpr const char *DebitCollected = "cobrada";
inline constexpr const char *DebitReturned = "devolvida";

struct CollectionChoice {
    QDate collectionDate;
    int untilYear = 0;   // dues fallen due by the end of this month
    int untilMonth = 0;  // 1 … 12
    qint64 activity = 0; // above 0: only dues of that activity
};

// One debit the collection would make.
struct PlannedDebit {
    qint64 member = 0;
    QString memberName;
    QString memberNumber; // codigo_interno, or the id
    QString email;
    qint64 mandate = 0;
    SepaDebit debit;        // as the file states it (endToEndId filled when stored)
    QList<qint64> dues;     // the dues it pays
    QList<qint64> dueCents; // what each of them still owes
    QList<DueMonth> months;
};

// A member with something to collect that the collection leaves out, and why.
struct LeftOutMember {
    qint64 member = 0;
    QString memberName;
    QString memberNumber;
    QString reason; // "IBAN inválido: …", "Autorização sem data de assinatura", …
};

struct CollectionPlan {
    QStringList blocking; // creditor data, collection date: nothing can be written
    QDate suggestedDate;  // when the date was refused: the first date that can
    QList<PlannedDebit> debits;
    QList<LeftOutMember> leftOut;
    qint64 totalCents = 0;
    bool canWrite() const { return blocking.isEmpty() && !debits.isEmpty(); }
};
// What a collection made now would take; reads only.
CollectionPlan PlanCollection(TDMDB &dm, const CollectionChoice &choice, const QDate &today = QDate::currentDate());

// The collection stored (state "enviada", its lines and dues) and its file
// written, or neither: the plan is made again inside the transaction, the
// file written beside and put in place only when the collection is stored.
struct CreatedCollection {
    qint64 id = 0; // 0 when nothing was made
    int debits = 0;
    qint64 totalCents = 0;
    CollectionPlan plan; // as made inside the transaction (its left-out members)
    QString error;       // why nothing was made: blocking problems, nothing to collect, the file
};
CreatedCollection CreateCollection(TDMDB &dm, const CollectionChoice &choice, const QString &xmlFile,
                                   const QDate &today = QDate::currentDate());

struct CollectionSummary {
    qint64 id = 0;
    QDate collectionDate;
    int untilYear = 0;
    int untilMonth = 0;
    qint64 activity = 0;
    QString state;
    QDateTime created;
    QString messageId;
    QString file;
    int debits = 0;
    qint64 totalCents = 0;
    int returned = 0;
    qint64 returnedCents = 0;
};
// Every collection, newest first.
QList<CollectionSummary> Collections(TDMDB &dm);
std::optional<CollectionSummary> FindCollection(TDMDB &dm, qint64 id);

struct CollectionLine {
    qint64 id = 0;
    qint64 member = 0;
    QString memberName;
    QString memberNumber;
    QString email;
    qint64 mandate = 0;
    QString mandateReference;
    QString debtorName;
    QString iban;
    QString sequence;
    QString endToEndId;
    QString remittance;
    qint64 amountCents = 0;
    QString state;  // DebitPending, DebitCollected, DebitReturned
    QString reason; // the return's code
    QDate returnedOn;
    qint64 receipt = 0; // the receipt issued at confirmation, if any
    QString prenotice;  // "email 2026-12-13", "carta 2026-12-13", empty when none
};
// The lines of a collection, by member name.
QList<CollectionLine> CollectionLines(TDMDB &dm, qint64 collection);

// Confirms a collection the bank took: the dues of every line not returned
// are paid (payment means "Débito Directo", added when missing; paid on the
// collection date; at most what each due still owes, the rest told in
// `notes`), the debts recomputed, with `receipts` one receipt per member,
// and the mandates used marked so their next debit is RCUR (a one-off one
// is spent). Refused (nothing done, `refusal` says why) unless the
// collection is "enviada".
struct ConfirmOutcome {
    QString refusal;
    int paidDues = 0;
    int members = 0;
    int receipts = 0;
    QStringList notes;
};
ConfirmOutcome ConfirmCollection(TDMDB &dm, qint64 collection, bool receipts, WorkProgress *progress = nullptr);

// A debit the bank returned: its line marked with the reason, its dues put
// back to what they owed (when the collection was confirmed, the payment
// and the receipt cancelled, the debts recomputed). Refused for a line
// already returned or of a cancelled collection.
struct ReturnOutcome {
    QString refusal;
    QString memberName;
    QString reasonText; // ReturnReasonText(code)
    bool suggestRevoking = false;
    qint64 mandate = 0;
};
ReturnOutcome ReturnDebit(TDMDB &dm, qint64 line, const QString &reason, const QDate &on = QDate::currentDate());

// The returns a bank's answer names, applied to the collection in one
// transaction: each matched by its EndToEndId; what does not match a line
// of it, or was already returned, is told in `unmatched`.
struct AnswerOutcome {
    QString refusal;
    QList<ReturnOutcome> returned;
    QStringList unmatched;
};
AnswerOutcome ApplyBankAnswer(TDMDB &dm, qint64 collection, const QList<ReturnedDebit> &answer,
                              const QDate &on = QDate::currentDate());

// Cancels a collection still waiting for the bank: its dues become
// collectable again. Refused otherwise.
QString CancelCollection(TDMDB &dm, qint64 collection); // empty when cancelled, else why not

// Records that a line's debtor was told of the coming debit.
void RecordPrenotice(TDMDB &dm, qint64 line, const QString &channel, const QDate &on = QDate::currentDate());
