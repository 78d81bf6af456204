/*
 * Supports mail tests with a self-signed certificate, a Python SMTPS server run as a child
 * process, and helpers that read back the captured messages. The certificate must be made first,
 * because the server and useForSending both take cert.pem from the same folder. The constructor
 * waits for the server to announce its port on stdout, and port() stays 0 if it never does. The
 * destructor stops the process, so the server lives exactly as long as the object.
 */
#include "support/smtps_test_server.h"

#include <QDir>
#include <QFile>

bool MakeTestCertificate(const QString &folder)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                   QDir(folder).filePath(QStringLiteral("key.pem")), "-out",
                   QDir(folder).filePath(QStringLiteral("cert.pem"))});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

SmtpsServer::SmtpsServer(const QString &certFolder, const QString &outDir, const QString &mode, const QString &user)
{
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments({QStringLiteral(TESSELMAR_SOURCE_DIR "/tests/mail/smtps_server.py"),
                           QDir(certFolder).filePath(QStringLiteral("cert.pem")),
                           QDir(certFolder).filePath(QStringLiteral("key.pem")), outDir, user, kSmtpPassword,
                           mode});
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(10000))
        return;
    QByteArray out;
    // Reads until the first full line arrives, or until 15 s pass with no output. The expected
    // line is "READY <port>"; for example, "READY 40123" gives 40123.
    while (!out.contains('\n') && process_.waitForReadyRead(15000))
        out += process_.readAllStandardOutput();
    // Any other first line, such as an error message, leaves port_ at 0.
    if (out.startsWith("READY "))
        port_ = out.mid(6).trimmed().toInt();
}

SmtpsServer::~SmtpsServer()
{
    // terminate sends SIGTERM first; kill follows only when the process has not ended within 5 s.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString SmtpsServer::errors() { return QString::fromUtf8(process_.readAllStandardError()); }

void SmtpsServer::useForSending(const QString &certFolder) const
{
    // qputenv changes this process's environment, so these values reach every later sender and
    // every child started from here.
    qputenv("TESSELMAR_SMTP_HOST", "127.0.0.1");
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(port_));
    qputenv("TESSELMAR_SMTP_CAFILE", QDir(certFolder).filePath(QStringLiteral("cert.pem")).toLocal8Bit());
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray AttachmentAfter(const QByteArray &message, const QByteArray &marker)
{
    const qsizetype at = message.indexOf(marker);
    if (at < 0)
        return {};
    // The part's body starts after the blank line that ends its headers and runs up to the next
    // boundary line, "\r\n--".
    const qsizetype start = message.indexOf("\r\n\r\n", at) + 4;
    const QByteArray encoded = message.mid(start, message.indexOf("\r\n--", start) - start);
    // Line breaks inside the base64 body are removed before decoding.
    return QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", ""));
}
