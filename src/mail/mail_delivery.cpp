#include "mail/mail_delivery.h"

#include <curl/curl.h>

#include <mutex>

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
    return 0;
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

DeliveryResult DeliverMail(const SmtpServer &server, const QString &login,
                           const QString &password, const QString &envelopeFrom,
                           const QStringList &recipients, const QByteArray &message,
                           const UploadProgress &progress)
{
    InitialiseOnce();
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
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // A server silent for 10 s ends the transfer instead of hanging: while
    // data flows, and while a reply to a command is awaited.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, WatchReplies);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);

    // Driven step by step, so the progress function runs at least every
    // 50 ms whatever the server does.
    CURLcode code = CURLE_OK;
    CURLM *multi = curl_multi_init();
    if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK) {
        code = CURLE_OUT_OF_MEMORY;
    } else {
        int running = 1;
        while (running) {
            const CURLMcode step = curl_multi_perform(multi, &running);
            if (step == CURLM_OK && running)
                curl_multi_poll(multi, nullptr, 0, 50, nullptr);
            if (step != CURLM_OK) {
                code = CURLE_RECV_ERROR;
                qstrncpy(errors, curl_multi_strerror(step), sizeof errors);
                break;
            }
            if (progress)
                progress(transfer.offset, message.size());
        }
        int queued = 0;
        while (CURLMsg *done = curl_multi_info_read(multi, &queued))
            if (done->msg == CURLMSG_DONE && done->easy_handle == curl)
                code = done->data.result;
        curl_multi_remove_handle(multi, curl);
    }
    if (multi)
        curl_multi_cleanup(multi);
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
    const QByteArray reply = transfer.lastReply;
    if (!reply.isEmpty() && (reply.startsWith('4') || reply.startsWith('5')))
        result.reason += QStringLiteral("\r\n") + QString::fromUtf8(reply);
    return result;
}
