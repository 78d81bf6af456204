/*
 * Appends one row to the shared receipt table object, fills it with the given member, name, amount
 * and text on a fixed issue date, and posts it.
 */
#include "support/stored_receipt.h"

#include "platform/dataset/dataset.h"
#include "receipts/receipt_table.h"

#include <QDate>

qint64 StoreReceipt(qint64 member, const QString &name, double amount, const QString &text)
{
    ds::DataSet &r = ReceiptTable();
    r.append();
    r.setValue(QStringLiteral("id_socio"), member);
    r.setValue(QStringLiteral("nome_socio"), name);
    // The date is fixed, and ano, mes and dia repeat the same day as data_emisao.
    r.setValue(QStringLiteral("data_emisao"), QDate(2026, 3, 14));
    r.setValue(QStringLiteral("montante"), amount);
    r.setValue(QStringLiteral("total_desconto"), 0.0);
    r.setValue(QStringLiteral("total_total"), amount);
    r.setValue(QStringLiteral("montante_extenso"), text);
    r.setValue(QStringLiteral("ano"), 2026);
    r.setValue(QStringLiteral("mes"), 3);
    r.setValue(QStringLiteral("dia"), 14);
    r.setValue(QStringLiteral("enabled"), 0);
    // After a successful post the new row's id is read back; 0 marks failure.
    return r.post() ? r.value(QStringLiteral("id")).toLongLong() : 0;
}
