/*
 * Gives the shared receipts dataset its fields, two member lookup fields and its display formats
 * when a caller first asks, without opening it. OpenReceiptTable then opens it and reports whether
 * this call was the one that did.
 */
#include "receipts/receipt_table.h"

#include "data/data_module.h"
#include "data/schema.h"
#include "platform/dataset/format.h"

namespace {

void setFormat(ds::DataSet &t, const char *name, const QString &display, const QString &edit)
{
    ds::Field &f = t.field(QString::fromLatin1(name));
    f.displayFormat = display;
    f.editFormat = edit;
}

} // namespace

ds::DataSet &ReceiptTable()
{
    ds::DataSet &t = *DM()->ztRecibo;
    // Fields are defined from the schema only while the dataset has none, so later calls leave an
    // existing field list alone.
    if (t.fields().isEmpty())
        DM()->DefineTableFields(&t, *FindTable(t.tableName()));
    // The member's number and NIF beside the name tell namesakes apart.
    if (!t.hasField(QStringLiteral("socio_nif"))) {
        DM()->AddLookupField(&t, QStringLiteral("socio_numero"), 11, QStringLiteral("id_socio"), DM()->ztSocio,
                             QStringLiteral("id"), QStringLiteral("codigo_interno"));
        DM()->AddLookupField(&t, QStringLiteral("socio_nif"), 9, QStringLiteral("id_socio"), DM()->ztSocio,
                             QStringLiteral("id"), QStringLiteral("nif"));
    }
    // Also when something else opened it first with the fields it read.
    if (t.hasField(QStringLiteral("montante")) && t.field(QStringLiteral("montante")).displayFormat.isEmpty()) {
        const QString euro = EuroFormat(), amount = QStringLiteral("0.00");
        setFormat(t, "montante", euro, amount);
        setFormat(t, "total_desconto", euro, amount);
        setFormat(t, "total_total", euro, amount);
        t.field(QStringLiteral("data_emisao")).editMask = QStringLiteral("!99/99/0000;1;_");
    }
    return t;
}

bool OpenReceiptTable()
{
    ds::DataSet &t = ReceiptTable();
    // An already open table gives false, so only the caller that opened it closes it.
    if (t.isActive())
        return false;
    t.open();
    return true;
}
