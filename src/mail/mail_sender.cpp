/*
 * Sends one message per TFeedback. Send confirms with the user, builds the message with
 * ComposeMessage, passes the bytes to DeliverMail under a busy cursor, and turns the result into a
 * dialog. The outcome and reason of the last attempt stay in the object for the caller to read
 * afterwards.
 */
#include "mail/mail_sender.h"

#include "mail/mail_message.h"
#include "platform/busy_cursor.h"
#include "platform/prompt/prompt.h"

namespace {

// Puts the reason after a blank line (CR LF CR LF), and leaves the text alone when there is no
// reason.
QString WithReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + reason;
}

} // namespace

TFeedback::TFeedback() = default;

bool TFeedback::Send(const QString &login, const QString &password, bool announce,
                     const QStringList &attachments, const QString &body,
                     const QString &subject, const QString &recipients)
{
    // Reset first, so a call that is refused or ends early reports SendFailed with its own reason,
    // not the previous attempt's.
    reason_.clear();
    outcome_ = DeliveryResult::SendFailed;
    if (used_) {
        reason_ = QStringLiteral("Esta mensagem já foi enviada.");
        return false;
    }
    if (ShowMessageDialog(QStringLiteral("Deseja enviar esta Mensagem?"), MsgKind::Confirmation,
                          mbYes | mbNo) != mbYes)
        return false;
    // Set before composing, so even a message that cannot be composed uses up this object.
    used_ = true;

    MailDraft draft;
    draft.fromAddress = login.trimmed();
    draft.recipients = recipients;
    draft.subject = subject;
    draft.body = body;
    draft.attachments = attachments;
    const ComposedMail mail = ComposeMessage(draft);
    if (!mail.ok()) {
        reason_ = mail.error;
        ShowMessageDialog(WithReason(QStringLiteral("Impossível enviar Mensagem!"), reason_), MsgKind::Error, mbOK);
        return false;
    }

    // The inner block ends the busy cursor's lifetime as soon as DeliverMail returns, before any
    // dialog opens.
    DeliveryResult result;
    {
        BusyCursor hourglass; // while the message is on its way
        result = DeliverMail(ConfiguredSmtpServer(), login.trimmed(), password,
                                              draft.fromAddress, mail.recipients, mail.bytes,
                             progress_);
    }
    outcome_ = result.outcome;
    reason_ = result.reason;
    switch (result.outcome) {
    case DeliveryResult::Delivered:
        if (announce)
            ShowMessageDialog(QStringLiteral("Mensagem enviada com sucesso!"),
                              MsgKind::Information, mbOK);
        return true;
    case DeliveryResult::ConnectFailed:
        ShowMessageDialog(WithReason(QStringLiteral("Impossível estabelecer ligação!"), reason_), MsgKind::Error, mbOK);
        return false;
    case DeliveryResult::SendFailed:
        if (announce)
            ShowMessageDialog(WithReason(QStringLiteral("Impossível enviar Mensagem!"), reason_), MsgKind::Error, mbOK);
        return false;
    }
    // Reached only for an outcome the switch does not list.
    return false;
}
