#include "maintenance/download.h"

#include "platform/globals.h"
#include "platform/net/curl_transfer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>

#ifndef TESSELMAR_UPDATE_DEFAULT_URL
#define TESSELMAR_UPDATE_DEFAULT_URL "https://tesselmar.github.io/update/"
#endif

namespace {

size_t AppendBody(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

QString UpdateLocation()
{
    QString location = qEnvironmentVariable("TESSELMAR_UPDATE_URL", QStringLiteral(TESSELMAR_UPDATE_DEFAULT_URL));
    if (!location.endsWith(QLatin1Char('/')))
        location += QLatin1Char('/');
    return location;
}

bool DownloadBytes(const QString &address, QByteArray &body)
{
    body.clear();
    net::InitialiseCurl();
    CURL *curl = curl_easy_init();
    if (!curl)
        return false;
    const QByteArray url = address.toUtf8();
    const QByteArray caFile = qEnvironmentVariable("TESSELMAR_UPDATE_CAFILE").toLocal8Bit();
    curl_slist *headers = nullptr;
    for (const char *header : {"Connection: Keep-Alive", "Proxy-Connection: Keep-Alive", "Cache-Control: no-cache"})
        headers = curl_slist_append(headers, header);

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // An error page (404, 500...) is an error, not a body.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Web addresses only; a secure address is never redirected to an
    // insecure one.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                     url.startsWith("https:") ? "https" : "http,https");
    net::VerifyPeer(curl, caFile);
    // Short waits: no network, or a server that stops answering, must not
    // hold up the start of the program.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    net::LimitSilence(curl, 5L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);

    // Driven step by step so the windows keep answering meanwhile; a
    // request to end the program ends the transfer (as a failure).
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    if (!EndRequested())
        code = net::RunTransfer(curl, [] {
            QCoreApplication::processEvents();
            return !EndRequested();
        });
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        body.clear();
    return code == CURLE_OK;
}

QString DownloadText(const QString &address)
{
    QByteArray body;
    if (!DownloadBytes(address, body))
        return {};
    return QString::fromUtf8(body);
}

bool DownloadFile(const QString &address, const QString &path)
{
    QByteArray body;
    if (!DownloadBytes(address, body) || body.isEmpty())
        return false;
    // A link would send the bytes to wherever it points.
    if (QFileInfo(path).isSymLink())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(body) != body.size())
        return false;
    return file.commit();
}
