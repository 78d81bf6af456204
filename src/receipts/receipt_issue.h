#pragma once
// Issuing a receipt for dues rows selected on the member dues board: the
// rows are checked, the receipt stored with its whole text in one
// transaction, and the issue dialog (TfmFichaRecibo) opened on it.
#include <QDate>
#include <QList>
#include <QString>

enum class ReceiptIssue {
    NothingSelected, // no row: nothing happens
    Unreachable,     // a selected row is no longer among the dues shown
    Unpaid,          // a selected row has nothing paid
    NothingCovered,  // no selected row counts towards a receipt
    NoWords,         // the amount cannot be written in words
    AlreadyIssued,   // a selected row is on a receipt in force already
    Failed,          // the database refused (or a typed value); nothing was stored
    Issued,
};

// Issues a receipt for the dues rows `dueIds` (ids, in grid order) of the
// enrolment current in ztModalidade_Socio, whose dues ztQuotasSocios shows.
ReceiptIssue ImprimirRecibo(const QList<qint64> &dueIds);


// A receipt in force (not deactivated) that covers a due.
struct CoveringReceipt {
    qint64 due = 0;
    qint64 receipt = 0;
    QDate issued;
    QString what; // the due as the user knows it: "Março 2025"
};

// The receipts in force that cover any of the dues `dueIds`.
QList<CoveringReceipt> ActiveReceiptsCovering(const QList<qint64> &dueIds);
// Deactivates the receipts, keeping `reason` as the cancellation's reason.
// Throws ds::DbError; meant to run inside the action's write scope.
void CancelReceipts(const QList<qint64> &receiptIds, const QString &reason);
