#pragma once
// What runs of messages the program sends on its own share (the dues
// reminders and the direct debits' pre-notices): the mail log ("Lista de
// Correio Enviado") each message goes into as the mail window logs its
// own, and the words a run reports its failures in.
#include "mail/mail_delivery.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TDMDB;

// Logs a message that went under `category` (one of the mail window's,
// "Dívidas", "Pagamento de Quota"). The message went whatever happens
// here, so a row that cannot be stored is only added to `notes`.
void LogSentMessage(TDMDB &dm, const QString &category, const QString &to, const QString &subject, const QString &body,
                    QDate today, QStringList *notes);

// A failure of one addressee, as the run's report lists it: "Nome
// <endereço>: what went wrong" (the name alone when there is no address).
QString RunFailureLine(const QString &name, const QString &email, const QString &what);

// Why a run stopped when a delivery could not even reach the server or lost
// it (a refusal of one addressee does not stop it).
QString RunStopReason(const DeliveryResult &delivery);
