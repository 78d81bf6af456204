#include "reminders/statement.h"

report::Layout StatementLayout(TDMDB &, qint64, qint64) { return {}; }

bool WriteStatementPdf(TDMDB &, qint64, const QString &, QString *error, qint64)
{
    if (error)
        *error = QStringLiteral("Ainda não disponível.");
    return false;
}

bool WriteLettersPdf(TDMDB &, const QList<qint64> &, int, const QString &, WorkProgress *, QString *error, qint64)
{
    if (error)
        *error = QStringLiteral("Ainda não disponível.");
    return false;
}
