/*
 * Helpers for runs that send mail by themselves. LogSentMessage appends each sent message to the
 * ztEmails dataset and turns a failure to store it into a note, never into an exception.
 * RunFailureLine and RunStopReason write the lines a run's report lists.
 */
#include "reminders/sent_mail_log.h"

#include "data/data_module.h"

#include <exception>

void LogSentMessage(TDMDB &dm, const QString &category, const QString &to, const QString &subject, const QString &body,
                    QDate today, QStringList *notes)
{
    ds::DataSet *log = dm.ztEmails;
    try {
        // The dataset is opened only when it is not already active.
        if (!log->isActive())
            log->open();
        log->append();
        // The address and the subject are cut to their first 80 characters; the body is stored
        // whole.
        log->setValue(QStringLiteral("email_destino"), to.left(80));
        log->setValue(QStringLiteral("assunto"), subject.left(80));
        log->setValue(QStringLiteral("assunto_detalhe"), category);
        log->setValue(QStringLiteral("mensagem"), body);
        log->setValue(QStringLiteral("data_envio"), today);
        log->setValue(QStringLiteral("enabled"), 0);
        // A failed post is cancelled, so the dataset is not left holding a half-added row.
        if (!log->post()) {
            log->cancel();
            *notes
                << QStringLiteral("A mensagem para %1 foi enviada, mas não ficou na Lista de Correio Enviado.").arg(to);
        }
    } catch (const std::exception &e) {
        // Cancel runs only while a row is still being edited, since the error may come from open()
        // before any row was added.
        if (log->isEditing())
            log->cancel();
        *notes << QStringLiteral("A mensagem para %1 foi enviada, mas não ficou na Lista de Correio Enviado: %2")
                      .arg(to, QString::fromUtf8(e.what()));
    }
}

QString RunFailureLine(const QString &name, const QString &email, const QString &what)
{
    const QString who = email.trimmed().isEmpty() ? name : QStringLiteral("%1 <%2>").arg(name, email.trimmed());
    return QStringLiteral("%1: %2").arg(who, what.simplified());
}

QString RunStopReason(const DeliveryResult &delivery)
{
    // ConnectFailed gets the "could not connect" text; any other outcome gets the lost-connection
    // text.
    return (delivery.outcome == DeliveryResult::ConnectFailed
                ? QStringLiteral("Impossível estabelecer ligação ao servidor de correio: %1.")
                : QStringLiteral("A ligação ao servidor de correio perdeu-se: %1."))
        .arg(delivery.reason.simplified());
}
