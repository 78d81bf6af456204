#pragma once
// A real SMTP server with TLS from the first byte on loopback
// (tests/mail/smtps_server.py, aiosmtpd), its self-signed certificate, and
// readers for what it received. The certificate is handed to the sender as
// its CA through TESSELMAR_SMTP_CAFILE.
#include <QByteArray>
#include <QProcess>
#include <QString>

inline const QString kSmtpUser = QStringLiteral("secretaria@exemplo.pt");
inline const QString kSmtpPassword = QStringLiteral("segredo-certo");

// Makes a self-signed certificate for 127.0.0.1 in `folder` (cert.pem,
// key.pem); true when openssl made it.
bool MakeTestCertificate(const QString &folder);

// One server process writing each message it accepts into `outDir` as N.eml,
// N.from and N.rcpt; stops when destroyed. Modes: "normal", "drop" (closes
// the connection during the message), "silent" (stops answering).
class SmtpsServer {
public:
    SmtpsServer(const QString &certFolder, const QString &outDir, const QString &mode = QStringLiteral("normal"),
                const QString &user = kSmtpUser);
    ~SmtpsServer();
    int port() const { return port_; }
    QString errors();
    // Points the sender at this server (host, port and CA by environment).
    void useForSending(const QString &certFolder) const;

private:
    QProcess process_;
    int port_ = 0;
};

QByteArray ReadAll(const QString &path);

// The decoded content of the attachment part named by `marker`.
QByteArray AttachmentAfter(const QByteArray &message, const QByteArray &marker);
