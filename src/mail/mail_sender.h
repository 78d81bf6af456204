#pragma once
// TFeedback sends one message through the mail service, from the user's
// account to blind-copy recipients, after the user confirms. One object
// sends once.
#include "mail/mail_delivery.h"

#include <QString>
#include <QStringList>

class TFeedback {
public:
    TFeedback();

    // Called while the message uploads (bytes sent, bytes in all); the
    // window that sends lets its events run here.
    void setProgress(UploadProgress progress) { progress_ = std::move(progress); }

    // Asks "Deseja enviar esta Mensagem?"; on Yes composes and sends.
    // Success and a failure while sending are announced when `announce` is
    // set; a failure to connect or log in, and a message that cannot be
    // composed, are always shown with their reason. True when sent.
    bool Send(const QString &login, const QString &password, bool announce,
              const QStringList &attachments, const QString &body,
              const QString &subject, const QString &recipients);

    // Why the last Send failed (empty after a success or a No).
    QString failureReason() const { return reason_; }
    DeliveryResult::Outcome outcome() const { return outcome_; }

private:
    UploadProgress progress_;
    QString reason_;
    DeliveryResult::Outcome outcome_ = DeliveryResult::SendFailed;
    bool used_ = false;
};
