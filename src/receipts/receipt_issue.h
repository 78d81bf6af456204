#pragma once
// Issuing a receipt for dues rows selected on the member dues board: the
// rows are checked, the receipt stored with its whole text in one
// transaction, and the issue dialog (TfmFichaRecibo) opened on it.
#include <QList>

enum class ReceiptIssue {
    NothingSelected, // no row: nothing happens
    Unreachable,     // a selected row is no longer among the dues shown
    Unpaid,          // a selected row has nothing paid
    NothingCovered,  // no selected row counts towards a receipt
    NoWords,         // the amount cannot be written in words
    Failed,          // the database refused; nothing was stored
    Issued,
};

// Issues a receipt for the dues rows `dueIds` (ids, in grid order) of the
// enrolment current in ztModalidade_Socio, whose dues ztQuotasSocios shows.
ReceiptIssue ImprimirRecibo(const QList<qint64> &dueIds);
