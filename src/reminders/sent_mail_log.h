#pragma once
// The mail log ("Lista de Correio Enviado") of messages the program sends
// on its own, in runs: the dues reminders and the direct debits'
// pre-notices log each message as the mail window logs its own.
#include <QDate>
#include <QString>
#include <QStringList>

class TDMDB;

// Logs a message that went under `category` (one of the mail window's,
// "Dívidas", "Pagamento de Quota"). The message went whatever happens
// here, so a row that cannot be stored is only added to `notes`.
void LogSentMessage(TDMDB &dm, const QString &category, const QString &to, const QString &subject, const QString &body,
                    QDate today, QStringList *notes);
