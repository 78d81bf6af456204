#pragma once
// Receipts as the register keeps them: the header with its whole text and
// the dues it covers (recibo_header, recibo_details), numbered on from the
// last one inside the transaction that stores them, so a failed issue
// leaves no gap; and their cancellation, which keeps the receipt with its
// reason. Meant to run inside the action's write scope; throws ds::DbError.
#include <QDate>
#include <QList>
#include <QString>

class TDMDB;

struct ReceiptToStore {
    qint64 member = 0;
    QString memberName;
    QDate issued;
    double paid = 0;     // the amount received (montante and total_total)
    double discount = 0; // total_desconto
    QString text;        // the receipt's text as printed (montante_extenso)
    QList<qint64> dues;  // the dues it covers
};

// Stores the receipts of the association being kept, in order; answers
// their numbers.
QList<qint64> StoreReceipts(TDMDB &dm, const QList<ReceiptToStore> &receipts);

// Cancels (deactivates) the receipts, keeping `reason` as the cause.
void CancelStoredReceipts(TDMDB &dm, const QList<qint64> &receiptIds, const QString &reason);
