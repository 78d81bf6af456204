// Receipts: the member's name as issued and the date parts of the issue date.
#include "data/data_module.h"
#include "data/rules.h"

#include <QDate>
#include <QSqlQuery>

using ds::DataSet;

namespace {

// Fills ano, mes and dia from a date field when it is set.
void setDateParts(DataSet &t, const QString &dateField)
{
    if (t.isBlank(dateField))
        return;
    const QDate d = t.value(dateField).toDate();
    t.setValue(QStringLiteral("ano"), d.year());
    t.setValue(QStringLiteral("mes"), d.month());
    t.setValue(QStringLiteral("dia"), d.day());
}

} // namespace

void InstallReceiptRules(TDMDB &dm)
{
    dm.ztRecibo->beforePost = [&dm](DataSet &t) {
        // Read by its own query: the members' table object, and the row a
        // window shows on it, stay where they are.
        if (t.isBlank(QStringLiteral("nome_socio"))) {
            QSqlQuery q = dm._db.exec(QStringLiteral("SELECT nome FROM socio WHERE id = ?"),
                                      {t.value(QStringLiteral("id_socio"))});
            if (q.next())
                t.setValue(QStringLiteral("nome_socio"), q.value(0));
        }
        setDateParts(t, QStringLiteral("data_emisao"));
    };
}

void AttachDatePartsRule(DataSet &t, const QString &dateField)
{
    t.beforePost = [dateField](DataSet &row) { setDateParts(row, dateField); };
}
