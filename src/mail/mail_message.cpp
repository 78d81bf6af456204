/*
 * Turns a MailDraft into the bytes of a MIME message. ComposeMessage checks the sender, the
 * subject, the sender's name and the recipients. It then writes the headers, a base64 text part
 * and one base64 part for each attachment, all separated by a random boundary and ended with CR
 * LF. Every failure returns an error text and an empty recipient list. The helpers quote header
 * values, encode non-ASCII text as UTF-8 encoded words, write RFC 2231 file names and wrap base64.
 * FileSizeText is a separate helper for showing byte counts.
 */
#include "mail/mail_message.h"

#include "platform/dataset/format.h"
#include "platform/globals.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QSet>

namespace {

// NUL counts as a break too, like CR and LF.
bool HasLineBreak(const QString &text)
{
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
    return false;
}

// Only printable ASCII from 0x20 to 0x7e passes; an empty text passes.
bool IsPlainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

QByteArray RandomHex(int bytes)
{
    // Each byte gives two hex characters, so RandomHex(12) yields 24.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    // The last line is ended with CR LF too, and empty data gives empty output. The reserve allows
    // two bytes per full line plus two.
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// A quoted-string for a parameter value or display name (ASCII only).
QByteArray Quoted(const QString &text)
{
    QByteArray out = "\"";
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += '\\';
        // Each character is cut to one byte, so this is meant for ASCII text only.
        out += char(c.unicode());
    }
    return out + "\"";
}

// A filename parameter: plain when ASCII, otherwise the UTF-8 form of
// RFC 2231 (extended value) that mail readers decode.
QByteArray FileNameParameter(const QByteArray &name, const QString &fileName)
{
    if (IsPlainAscii(fileName))
        return name + "=" + Quoted(fileName);
    // Example: "relatório.pdf" becomes name*=UTF-8''relat%C3%B3rio.pdf.
    return name + "*=UTF-8''" + fileName.toUtf8().toPercentEncoding();
}

QByteArray NormalisedLineEnds(const QString &text)
{
    QString t = text;
    // The order matters: CR LF is first collapsed to LF and lone CR turned into LF, so the final
    // step cannot make CR CR LF. "a\r\nb\rc\n" ends as "a\r\nb\r\nc\r\n".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    t.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return t.toUtf8();
}

} // namespace

QStringList SplitRecipients(const QString &typed, QString *error)
{
    QStringList result;
    QSet<QString> seen;
    // Commas and semicolons both separate addresses, and empty pieces are skipped.
    const QStringList parts = QString(typed).replace(u',', u';').split(u';');
    for (const QString &part : parts) {
        const QString address = part.trimmed();
        if (address.isEmpty())
            continue;
        // The first bad address rejects the whole list. Line breaks are replaced by spaces so the
        // error stays on one line.
        if (!IsPlausibleAddress(address)) {
            if (error)
                *error = QStringLiteral("O endereço de email \"%1\" não é válido.")
                             .arg(QString(address).replace(u'\r', u' ').replace(u'\n', u' '));
            return {};
        }
        if (seen.contains(address.toLower()))
            continue;
        seen.insert(address.toLower());
        result << address;
    }
    // The error is set only when the caller passed a pointer for it.
    if (result.isEmpty() && error)
        *error = QStringLiteral("Não foi indicado nenhum destinatário.");
    return result;
}

QByteArray EncodeHeaderText(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    // Plain ASCII of up to 900 characters goes out unchanged.
    if (IsPlainAscii(clean) && clean.size() <= 900)
        return clean.toLatin1();
    // Encoded words of at most 75 characters: "=?UTF-8?B?" + base64 + "?=",
    // so at most 45 bytes of UTF-8 each, never splitting a character.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        QString one = clean.at(i);
        // A surrogate pair is taken together, so a four-byte UTF-8 character is never split across
        // words.
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size())
            one += clean.at(++i);
        const QByteArray utf8 = one.toUtf8();
        // 45 bytes encode to 60 base64 characters, and with the 12 characters of the wrapper the
        // word is 72, within 75.
        if (chunk.size() + utf8.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += utf8;
    }
    // An empty text still yields one encoded word, so the header has a value.
    if (!chunk.isEmpty() || words.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray &w : words) {
        // Words are folded onto continuation lines that start with a space.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

ComposedMail ComposeMessage(const MailDraft &draft)
{
    ComposedMail mail;
    const QString from = draft.fromAddress.trimmed();
    if (!IsPlausibleAddress(from)) {
        mail.error = QStringLiteral("O endereço do remetente \"%1\" não é válido.")
                         .arg(QString(from).replace(u'\r', u' ').replace(u'\n', u' '));
        return mail;
    }
    // The subject and the name are refused rather than cleaned, even though EncodeHeaderText would
    // replace the breaks with spaces.
    if (HasLineBreak(draft.subject)) {
        mail.error = QStringLiteral("O assunto não pode conter mudanças de linha.");
        return mail;
    }
    if (HasLineBreak(draft.fromName)) {
        mail.error = QStringLiteral("O nome do remetente não pode conter mudanças de linha.");
        return mail;
    }
    mail.recipients = SplitRecipients(draft.recipients, &mail.error);
    if (!mail.ok())
        return mail;

    const QByteArray boundary = "=_tesselmar_" + RandomHex(12);
    QByteArray out;
    QByteArray fromField = from.toLatin1();
    if (!draft.fromName.trimmed().isEmpty()) {
        const QString name = draft.fromName.trimmed();
        // An ASCII name goes in quotes; any other name goes as encoded words.
        fromField = (IsPlainAscii(name) ? Quoted(name) : EncodeHeaderText(name))
                    + " <" + fromField + ">";
    }
    out += "From: " + fromField + "\r\n";
    // The To header shows no addresses. The real recipients go back in mail.recipients for the
    // envelope.
    out += "To: undisclosed-recipients:;\r\n";
    out += "Subject: " + EncodeHeaderText(draft.subject) + "\r\n";
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    // The Message-ID's domain is the part of the sender's address after the "@".
    out += "Message-ID: <" + RandomHex(16) + "@" + from.mid(from.indexOf(u'@') + 1).toLatin1()
           + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "X-Priority: 1 (Highest)\r\n";
    out += "X-MSMail-Priority: High\r\n";
    out += "Importance: High\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "This is a multi-part message in MIME format.\r\n";

    out += "\r\n--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    // The body is normalised to CR LF before encoding.
    out += Base64Lines(NormalisedLineEnds(draft.body));

    QMimeDatabase types;
    for (const QString &path : draft.attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            mail.error = QStringLiteral("Não foi possível ler o anexo \"%1\": %2")
                             .arg(path, file.errorString());
            // Clearing the recipients keeps a half-built message from being sent.
            mail.recipients.clear();
            return mail;
        }
        const QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            mail.error = QStringLiteral("Não foi possível ler o anexo \"%1\": %2")
                             .arg(path, file.errorString());
            mail.recipients.clear();
            return mail;
        }
        const QString fileName = QFileInfo(path).fileName();
        // The type is found from the file's extension only. An empty name falls back to
        // application/octet-stream.
        const QByteArray type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension)
                                    .name().toLatin1();
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type)
               + ";\r\n " + FileNameParameter("name", fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment;\r\n " + FileNameParameter("filename", fileName)
               + "\r\n\r\n";
        out += Base64Lines(content);
    }
    // The boundary followed by "--" closes the multipart body.
    out += "\r\n--" + boundary + "--\r\n";
    mail.bytes = out;
    return mail;
}

QString FileSizeText(qint64 bytes)
{
    // In the program's number format, whatever the system's locale.
    const auto text = [](double value, const char *unit) {
        return FormatFloat(QStringLiteral("#,##0.00"), value, DecimalSep) + QLatin1Char(' ') + QLatin1String(unit);
    };
    // Each limit is compared with >, so exactly 1024 bytes shows as bytes and exactly 1048576
    // shows as 1024.00 KB. 1536 bytes gives 1.50 KB, written with the program's decimal separator.
    if (bytes > 1073741824)
        return text(double(bytes) / 1073741824.0, "GB");
    if (bytes > 1048576)
        return text(double(bytes) / 1048576.0, "MB");
    if (bytes <= 1024)
        return text(double(bytes), "bytes");
    return text(double(bytes) / 1024.0, "KB");
}
