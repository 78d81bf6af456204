#pragma once
// The files a bank exchanges for SEPA Core direct debits: the collection
// the club sends (ISO 20022 pain.008.001.02, the version Portuguese banks
// take) and the answers it gets back (pain.002 status reports and camt.054
// debit notifications) naming the debits that were returned. Values in,
// bytes out: amounts are whole cents, texts are cut and cleaned to what a
// bank takes when the file is written.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One debit of a collection.
struct SepaDebit {
    QString endToEndId;       // unique in the file, at most 35 characters
    qint64 amountCents = 0;   // above 0
    QString sequence;         // "FRST", "RCUR" or "OOFF"
    QString mandateReference; // at most 35
    QDate mandateSigned;
    QString debtorName;
    QString debtorIban; // compact
    QString debtorBic;  // empty: "NOTPROVIDED"
    QString remittance; // what it pays, at most 140
    // The account changed since the mandate's last collection: the
    // amendment indicator with the original account; when the bank
    // changed, the original agent "SMNDA" instead (and the sequence FRST).
    bool amended = false;
    QString originalIban;
    bool bankChanged = false;
};

// A whole collection: the group header, one PmtInf per sequence type (all
// on one collection date), the creditor once.
struct SepaCollectionFile {
    QString messageId; // unique per file, at most 35
    QDateTime created;
    QDate collectionDate;
    QString creditorName;
    QString creditorIban;
    QString creditorBic; // empty: "NOTPROVIDED"
    QString creditorId;  // the SEPA creditor identifier
    QList<SepaDebit> debits;
};

// Sums in cents, as the group header and each PmtInf state them.
qint64 SepaControlSumCents(const QList<SepaDebit> &debits);
// "1234.50": two decimals, a point, no grouping.
QString SepaAmount(qint64 cents);

// What a bank would refuse in the file, one Portuguese line each ("Débito
// de Maria Silva: IBAN …"): creditor data, every IBAN, BIC, reference and
// date, the lengths of every text, sequence types, repeated EndToEndIds,
// amounts of zero. Empty when the file can be written.
QStringList SepaFileProblems(const SepaCollectionFile &file);

// The pain.008.001.02 document (UTF-8, texts in SEPA characters); call it
// only when SepaFileProblems found nothing.
QByteArray Pain008Xml(const SepaCollectionFile &file);

// One debit the bank returned or refused.
struct ReturnedDebit {
    QString endToEndId;
    QString reason; // the ISO reason code (AM04, MD01, …); empty when not given
};
// What a pain.002 (payment status report) or a camt.054 (debit/credit
// notification) says was returned or refused: the transactions with a
// rejected status (RJCT) or a return reason. `error` (may be null) gets a
// Portuguese line when the bytes are neither, or when the bank refused the
// whole file or a whole batch without naming its debits (and the list is
// empty).
QList<ReturnedDebit> ReadBankAnswer(const QByteArray &xml, QString *error = nullptr);
