/*
 * Writes receipts in batches of multi-row INSERTs. The headers go first, numbered on from one read
 * of the highest stored id; then come the detail rows that tie each receipt to its dues.
 * Cancelling is a single UPDATE over an id list.
 */
#include "data/receipt_store.h"

#include "data/data_module.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// Rows per INSERT: large enough that thousands of receipts take a few
// statements, small enough for the server's limit on bound values.
constexpr int HeadersPerStatement = 200;
constexpr int DetailsPerStatement = 1000;

// The ids joined by commas for an IN list; they are numbers, so nothing needs quoting.
QString idList(const QList<qint64> &ids)
{
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

} // namespace

QList<qint64> StoreReceipts(TDMDB &dm, const QList<ReceiptToStore> &receipts)
{
    QList<qint64> numbers;
    if (receipts.isEmpty())
        return numbers;
    // FOR UPDATE holds locks on what it reads until the caller's transaction ends. An empty table
    // gives 1. Receipt i then gets first + i, so three receipts after a highest id of 41 get 42,
    // 43 and 44.
    QSqlQuery next = dm._db.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM recibo_header FOR UPDATE"));
    const qint64 first = next.next() ? next.value(0).toLongLong() : 1;
    const qint64 association = dm.CurrentAssociationId();

    for (qsizetype start = 0; start < receipts.size(); start += HeadersPerStatement) {
        const qsizetype end = std::min<qsizetype>(start + HeadersPerStatement, receipts.size());
        QStringList rows;
        QVariantList binds;
        for (qsizetype i = start; i < end; ++i) {
            const ReceiptToStore &r = receipts.at(i);
            // Twelve bound values per row, with enabled written as 0.
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
            // paid goes into both montante and total_total. The issue date is also split into ano,
            // mes and dia, the columns ReceiptDateFilter compares.
            binds << first + i << association << r.member << r.memberName << r.issued << r.paid << r.discount << r.paid
                  << r.text << r.issued.year() << r.issued.month() << r.issued.day();
            numbers << first + i;
        }
        dm._db.exec(QStringLiteral("INSERT INTO recibo_header (id, id_assoc, id_socio, nome_socio, data_emisao, "
                                   "montante, total_desconto, total_total, montante_extenso, ano, mes, dia, "
                                   "enabled) VALUES ") +
                        rows.join(QStringLiteral(", ")),
                    binds);
    }

    QStringList rows;
    QVariantList binds;
    // Sends what has been gathered and empties both buffers. It is called on each full batch and
    // once at the end for the rest.
    const auto flush = [&]() {
        if (rows.isEmpty())
            return;
        dm._db.exec(QStringLiteral("INSERT INTO recibo_details (id_recibo, id_socio, id_quota) VALUES ") +
                        rows.join(QStringLiteral(", ")),
                    binds);
        rows.clear();
        binds.clear();
    };
    // Detail rows run on across receipts, so a batch may mix several receipts' dues. A receipt
    // with no dues adds no row.
    for (qsizetype i = 0; i < receipts.size(); ++i)
        for (qint64 due : receipts.at(i).dues) {
            rows << QStringLiteral("(?, ?, ?)");
            binds << first + i << receipts.at(i).member << due;
            // With 2500 dues in all, the statements carry 1000, 1000 and, from the last flush, 500
            // rows.
            if (rows.size() == DetailsPerStatement)
                flush();
        }
    flush();
    return numbers;
}

void CancelStoredReceipts(TDMDB &dm, const QList<qint64> &receiptIds, const QString &reason)
{
    if (receiptIds.isEmpty())
        return;
    // enabled 1 marks a receipt cancelled; it stays, with its reason.
    dm._db.exec(QStringLiteral("UPDATE recibo_header SET enabled = 1, motivo_anulacao = ? WHERE id IN (") +
                    idList(receiptIds) + QLatin1Char(')'),
                {reason.left(255)});
}
