#include "mail/mail_delivery.h"

#include "platform/net/curl_transfer.h"

#include <curl/curl.h>

#ifndef TESSELMAR_SMTP_DEFAULT_HOST
#define TESSELMAR_SMTP_DEFAULT_HOST "smtp.gmail.com"
#endif
#ifndef TESSELMAR_MAIL_SUFFIX
#define TESSELMAR_MAIL_SUFFIX "@gmail.com"
#endif

namespace {

struct Transfer {
    const QByteArray *message = nullptr;
    qsizetype offset = 0;
    bool authenticated = false;
    QByteArray lastReply;   // the server's last reply, all its lines
    bool replyContinues = false;
    // The refusal (4xx, 5xx) the transfer ended on: kept past the goodbye
    // (221) that follows it, dropped by any later reply that went well.
    QByteArray refusal;
};

size_t ReadMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = t->message->size() - t->offset;
    const qsizetype n = qMin(room, left);
    memcpy(buffer, t->message->constData() + t->offset, size_t(n));
    t->offset += n;
    return size_t(n);
}

// The server's replies, to know whether the login succeeded and to tell the
// user what the server said when it refused.
int WatchReplies(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto *t = static_cast<Transfer *>(user);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (line.startsWith("235"))
        t->authenticated = true;
    if (line.isEmpty())
        return 0;
    if (t->replyContinues)
        t->lastReply += "\r\n" + line;
    else
        t->lastReply = line;
    // "250-..." lines are followed by more lines of the same reply.
    t->replyContinues = line.size() > 3 && line.at(3) == '-';
    if (t->lastReply.startsWith('4') || t->lastReply.startsWith('5'))
        t->refusal = t->lastReply;
    else if (!t->lastReply.startsWith("221"))
        t->refusal.clear();
    return 0;
}

} // namespace

SmtpServer ConfiguredSmtpServer()
{
    SmtpServer server;
    server.host = qEnvironmentVariable("TESSELMAR_SMTP_HOST", QStringLiteral(TESSELMAR_SMTP_DEFAULT_HOST));
    bool ok = false;
    const int port = qEnvironmentVariable("TESSELMAR_SMTP_PORT").toInt(&ok);
    if (ok && port > 0 && port < 65536)
        server.port = port;
    server.caFile = qEnvironmentVariable("TESSELMAR_SMTP_CAFILE");
    return server;
}

QString MailServiceSuffix()
{
    return QStringLiteral(TESSELMAR_MAIL_SUFFIX);
}

QString FeedbackAddress()
{
    return QStringLiteral(TESSELMAR_FEEDBACK_ADDRESS);
}

MailSession::MailSession()
{
    net::InitialiseCurl();
    CURLSH *share = curl_share_init();
    if (share && curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
        curl_share_cleanup(share);
        share = nullptr; // each delivery then connects on its own
    }
    share_ = share;
}

MailSession::~MailSession()
{
    // Closes the kept connection (QUIT) with the share.
    if (share_)
        curl_share_cleanup(static_cast<CURLSH *>(share_));
}

DeliveryResult DeliverMail(const SmtpServer &server, const QString &login,
                           const QString &password, const QString &envelopeFrom,
                           const QStringList &recipients, const QByteArray &message,
                           const UploadProgress &progress, MailSession *session)
{
    net::InitialiseCurl();
    DeliveryResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.outcome = DeliveryResult::ConnectFailed;
        result.reason = QStringLiteral("Não foi possível iniciar a ligação ao servidor de correio.");
        return result;
    }
    Transfer transfer;
    transfer.message = &message;

    curl_slist *rcpt = nullptr;
    for (const QString &r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());

    const QByteArray url = "smtps://" + server.host.toUtf8() + ":" + QByteArray::number(server.port);
    const QByteArray user = login.toUtf8();
    const QByteArray pass = password.toUtf8();
    const QByteArray from = "<" + envelopeFrom.toUtf8() + ">";
    const QByteArray caFile = server.caFile.toLocal8Bit();
    char errors[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // Never an unverified server: the peer's certificate and its name.
    net::VerifyPeer(curl, caFile);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // A server silent for 10 s ends the transfer instead of hanging: while
    // data flows, and while a reply to a command is awaited.
    net::LimitSilence(curl, 10L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, WatchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    if (session && session->handle())
        curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH *>(session->handle()));

    // Driven step by step, so the progress function runs at least every
    // 50 ms whatever the server does.
    CURLMcode stepFailure = CURLM_OK;
    const CURLcode code = net::RunTransfer(curl, [&] {
        if (progress)
            progress(transfer.offset, message.size());
        return true;
    }, 50, &stepFailure);
    if (stepFailure != CURLM_OK)
        qstrncpy(errors, curl_multi_strerror(stepFailure), sizeof errors);
    // A connection kept from an earlier delivery was logged in already.
    long connects = 0;
    if (curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0 && code != CURLE_OK &&
        session && code != CURLE_COULDNT_CONNECT)
        transfer.authenticated = true;
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        result.outcome = DeliveryResult::Delivered;
        return result;
    }
    result.outcome = transfer.authenticated ? DeliveryResult::SendFailed
                                            : DeliveryResult::ConnectFailed;
    result.reason = errors[0] ? QString::fromUtf8(errors).trimmed()
                              : QString::fromUtf8(curl_easy_strerror(code));
    const QByteArray reply = transfer.refusal;
    if (!reply.isEmpty()) {
        result.reason += QStringLiteral("\r\n") + QString::fromUtf8(reply);
        // 421: the server is closing the connection, which is lost rather
        // than a refusal of this message.
        if (result.outcome == DeliveryResult::SendFailed && !reply.startsWith("421"))
            result.refusal = QString::fromUtf8(reply);
    }
    return result;
}
