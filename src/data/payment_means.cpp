/*
 * Stores the usual means of payment in pagamento_tipo, either as one multi-row INSERT for a new
 * table or as one guarded INSERT per name for a table that may already hold some.
 */
#include "data/payment_means.h"

#include "platform/dataset/connection.h"

#include <QSqlQuery>

QStringList UsualPaymentMeans()
{
    return {QStringLiteral("Numerário"), QStringLiteral("Multibanco"), QStringLiteral("Transferência Bancária"),
            QStringLiteral("Cheque"), QStringLiteral("Débito Directo")};
}

QString UsualPaymentMeansInsert()
{
    // The names are this file's own and hold no quote.
    QStringList rows;
    for (const QString &name : UsualPaymentMeans())
        rows << QStringLiteral("('") + name + QStringLiteral("')");
    return QStringLiteral("INSERT INTO pagamento_tipo (nome) VALUES ") + rows.join(QStringLiteral(", "));
}

bool HasPaymentMeans(ds::Connection &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pagamento_tipo)"));
    // No result row and an empty table both read as false.
    return q.next() && q.value(0).toBool();
}

int AddUsualPaymentMeans(ds::Connection &db)
{
    int added = 0;
    for (const QString &name : UsualPaymentMeans()) {
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO pagamento_tipo (nome) SELECT ? FROM DUAL WHERE NOT EXISTS "
                                             "(SELECT 1 FROM pagamento_tipo WHERE nome = ?)"),
                              {name, name});
        // When the name is already stored, WHERE NOT EXISTS selects nothing, so no row is affected
        // and the name is not counted.
        added += q.numRowsAffected() > 0 ? 1 : 0;
    }
    return added;
}
