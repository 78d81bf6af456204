#pragma once
// A receipt of one member stored through the receipts' table object (opened
// by the caller with OpenReceiptTable), issued on 14/03/2026 for `amount`
// with no discount, its text in words as given.
#include <QString>

// The new receipt's id, or 0 when it could not be stored.
qint64 StoreReceipt(qint64 member, const QString &name, double amount, const QString &text);
