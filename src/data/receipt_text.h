#pragma once
// The printable text of a receipt, composed once when it is issued from the
// dues rows it covers and stored as it is; printing and editing show the
// stored text. Pure functions on values.
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One selected dues row, as the receipt reads it.
struct ReceiptDue {
    QString month;      // quotas_socios.mes ("Janeiro", "JOIA")
    int year = 0;       // ano
    double amount = 0;  // montante
    double discount = 0; // desconto, a percentage
    double total = 0;   // total_total
    double paid = 0;    // total_pago
    double debt = 0;    // total_divida
    int enabled = 0;
    QString option;     // the payment option's name (empty when none)
    QString activity;   // the activity's name; named on a receipt covering several
};

// A row counts towards the receipt when it is marked (enabled 1) or
// anything was paid, to the cent.
bool IsDueCovered(const ReceiptDue &due);
// A row nothing was paid for: the receipt is refused while one is selected.
bool IsDueUnpaid(const ReceiptDue &due);

struct ReceiptText {
    // The 13 lines; the last one is "Meio de Pagamento: ", to which the
    // issue dialog adds the means of payment.
    QStringList lines;
    int covered = 0;          // rows that counted
    double amount = 0;        // sum of montante
    double discount = 0;      // sum of montante less total_total
    double total = 0;         // sum of total_total
    double paid = 0;          // sum of total_pago
    double debt = 0;          // sum of total_divida
    QString words;            // the amount paid in words (empty: not writable)

    // The text as stored: lines joined by CR LF, none after the last.
    QString text() const;
};

// Composes the receipt for the selected rows (in grid order) of the member
// `memberName` with fiscal number `nif`; amounts formatted as EuroText does
// ("1.234,50 €") with `decimalSep`.
ReceiptText ComposeReceiptText(const QList<ReceiptDue> &dues, const QString &memberName, const QString &nif,
                               QChar decimalSep);

// The stored text with `means` as its one means of payment: whatever an
// earlier print put after "Meio de Pagamento: " on the last line is
// replaced, so printing again never adds a second one. A text edited so
// that its last line is another gets that line added.
QString WithMeansOfPayment(const QString &text, const QString &means);

// The table-object filter that keeps the receipts issued (ano, mes, dia)
// from `from` to `to`, both days included.
QString ReceiptDateFilter(const QDate &from, const QDate &to);
