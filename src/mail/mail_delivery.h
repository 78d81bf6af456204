#pragma once
// Handing one composed message to the mail service: SMTP with TLS from the
// first byte, LOGIN authentication, the server's certificate always
// verified. Blocks until the server answered; the progress function runs
// often meanwhile, so a caller on the window thread can let events run.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct SmtpServer {
    QString host;
    int port = 465;
    QString caFile;   // empty: the system's certificate store
};

// The mail service's server: the build's defaults, with host, port and CA
// file overridable by TESSELMAR_SMTP_HOST, TESSELMAR_SMTP_PORT and
// TESSELMAR_SMTP_CAFILE.
SmtpServer ConfiguredSmtpServer();

// The address suffix of the mail service's accounts ("@gmail.com").
QString MailServiceSuffix();

// The maker's address for feedback and error reports (a build default).
QString FeedbackAddress();

// Bytes of the message sent so far and in all.
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

struct DeliveryResult {
    enum Outcome { Delivered, ConnectFailed, SendFailed };
    Outcome outcome = SendFailed;
    // Why it failed: the transfer's own error and the server's last reply.
    QString reason;
    // A SendFailed the server answered with a refusal ("550 …") while the
    // connection held: that message or recipient was refused, the next may
    // still go. Empty when the connection failed or was lost.
    QString refusal;
    bool ok() const { return outcome == Delivered; }
};

// Several messages over one connection: a delivery given the session
// leaves its connection (logged in) to the next delivery of the session to
// the same server and account, so a run of many messages connects and logs
// in once. A connection the server closed meanwhile is made anew.
class MailSession {
public:
    MailSession();
    ~MailSession();
    MailSession(const MailSession &) = delete;
    MailSession &operator=(const MailSession &) = delete;
    void *handle() const { return share_; } // the transfers' shared connection cache

private:
    void *share_ = nullptr;
};

// ConnectFailed covers everything up to a successful login (name lookup,
// connection, TLS handshake and certificate, authentication); SendFailed
// anything after it. `session` (may be null): the connection to use and
// keep.
DeliveryResult DeliverMail(const SmtpServer &server, const QString &login,
                           const QString &password, const QString &envelopeFrom,
                           const QStringList &recipients, const QByteArray &message,
                           const UploadProgress &progress = {}, MailSession *session = nullptr);
