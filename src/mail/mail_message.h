#pragma once
// Composing one outgoing message: the recipients as the user types them, the
// header fields and the MIME body with its attachments. Pure apart from
// reading the attachment files; nothing here talks to a server.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "domain/mail_address.h"

struct MailDraft {
    QString fromAddress;   // the sending account
    QString fromName;      // optional display name
    QString recipients;    // addresses separated by ";" or "," as typed
    QString subject;
    QString body;
    QStringList attachments;   // file paths, sent in this order
};

struct ComposedMail {
    QString error;             // empty when the message was composed
    QStringList recipients;    // envelope recipients, each once
    QByteArray bytes;          // the message with CR LF line ends
    bool ok() const { return error.isEmpty(); }
};

// Splits the typed recipients at ";" or ",", trims them and drops empty
// entries and repeats. An address that fails the check gives an error text.
QStringList SplitRecipients(const QString &typed, QString *error);

// A header value as sent: plain ASCII as it is, anything else as UTF-8
// encoded words, folded so no line exceeds the protocol's limits. Line
// breaks are never part of the result's content.
QByteArray EncodeHeaderText(const QString &text);

// The whole message: every recipient is a blind copy (no header names
// them), high priority, one text part and one part per attachment.
ComposedMail ComposeMessage(const MailDraft &draft);

// The size of a file as shown beside the attachment list: "0.00 bytes",
// "512.00 bytes", "1.50 KB", "2.00 MB", "1.25 GB".
QString FileSizeText(qint64 bytes);
