// Sending through a real SMTP server with TLS from the first byte on
// loopback (tests/mail/smtps_server.py, aiosmtpd) whose self-signed
// certificate is given as the CA through the environment.
#include "mail/mail_message.h"
#include "mail/mail_sender.h"
#include "platform/prompt/prompt.h"
#include "support/smtps_test_server.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Short names for the credentials the test server accepts, so every test logs in with the same
// user and password.
const QString &kUser = kSmtpUser;
const QString &kPassword = kSmtpPassword;

// A loopback port bound but not listening: connections to it are refused.
class RefusingPort {
public:
    // A zeroed address has port 0, so bind lets the system pick a free loopback port, and
    // getsockname then reads back the port it chose. The socket never calls listen, so connections
    // to it are refused. If any step fails, port_ stays 0, which the tests check for.
    RefusingPort()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr *>(&a), len) == 0
            && getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    // Closing the socket frees the port when the object goes out of scope at the end of the test.
    ~RefusingPort()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

class TestMailSender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void declinedSendsNothing();
    void blindCopiesWithAttachments();
    void connectFailures_data();
    void connectFailures();
    void lineBreakInSubjectNeverReachesServer();
    void sendFailures_data();
    void sendFailures();
    void refusalToldFromLostConnection_data();
    void refusalToldFromLostConnection();
    void sessionSendsOverOneConnection();

private:
    // Lists the delivered messages by name, so a run of deliveries comes back in the order the
    // server numbered them.
    QStringList received() const
    {
        return QDir(outDir_).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    }
    // dir_ holds the certificate, the attachments and one output folder per test run. caseNumber_
    // makes each folder name unique.
    QTemporaryDir dir_;
    QString cert_, outDir_;
    int caseNumber_ = 0;
};

void TestMailSender::initTestCase()
{
    QVERIFY(dir_.isValid());
    cert_ = dir_.filePath(QStringLiteral("cert.pem"));
    // Writes the self-signed certificate into dir_. The host is set once here, while the port
    // changes with each server.
    QVERIFY(MakeTestCertificate(dir_.path()));
    qputenv("TESSELMAR_SMTP_HOST", "127.0.0.1");
}

// This runs before every test function and every data row, so each gets an empty output folder.
// The CA file is set again each time because one connectFailures row removes it.
void TestMailSender::init()
{
    outDir_ = dir_.filePath(QStringLiteral("received%1").arg(++caseNumber_));
    QVERIFY(QDir().mkpath(outDir_));
    qputenv("TESSELMAR_SMTP_CAFILE", cert_.toLocal8Bit());
}

void TestMailSender::declinedSendsNothing()
{
    // Each test starts its own server writing into the current output folder. A port of zero means
    // it did not start.
    SmtpsServer server(dir_.path(), outDir_);
    QVERIFY(server.port() > 0);
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(server.port()));
    prompt::Script script;
    // The confirmation prompt is answered no, so nothing should be sent. The only text shown must
    // be the question itself, with no success or failure message after it.
    script.answer(mbNo);
    TFeedback sender;
    // The third argument is the announce flag. The remaining arguments are attachments, body,
    // subject and the typed recipients, in that order.
    QVERIFY(!sender.Send(kUser, kPassword, true, {}, "Olá", "Assunto", "ana@exemplo.pt"));
    QCOMPARE(script.texts(), QStringList{"Deseja enviar esta Mensagem?"});
    QVERIFY(received().isEmpty());
}

void TestMailSender::blindCopiesWithAttachments()
{
    SmtpsServer server(dir_.path(), outDir_);
    QVERIFY(server.port() > 0);
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(server.port()));

    const QString first = dir_.filePath(QStringLiteral("acta.txt"));
    const QString second = dir_.filePath(QStringLiteral("fotografia ção.bin"));
    // Lines starting with a dot, and a line holding only a dot, test dot handling on the wire. The
    // final lone LF checks that text attachments are not changed to CR LF.
    const QByteArray text = "linha\r\n.\r\n..ponto no início\n";
    // 700 KiB of random bytes makes the message large enough for progress to be reported more than
    // once.
    QByteArray binary(700 * 1024, Qt::Uninitialized);
    for (char &c : binary)
        c = char(QRandomGenerator::global()->bounded(256));
    for (const auto &[path, data] : {std::pair{first, text}, std::pair{second, binary}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    prompt::Script script;
    script.answer(mbYes);
    TFeedback sender;
    qint64 lastSent = -1, lastTotal = 0;
    // The callback keeps only the latest sent and total values, so the checks below see the final
    // report.
    sender.setProgress([&](qint64 sent, qint64 total) { lastSent = sent; lastTotal = total; });
    QVERIFY2(sender.Send(kUser, kPassword, true, {first, second}, "Caro sócio,\nBom dia.",
                         "[Feedback] - Reunião", "ana@exemplo.pt; rui@exemplo.pt"),
             qPrintable(sender.failureReason() + server.errors()));
    QCOMPARE(script.texts(),
             (QStringList{"Deseja enviar esta Mensagem?", "Mensagem enviada com sucesso!"}));
    // The total counts the whole encoded message, which is larger than the raw attachment after
    // base64 and headers. Equal final values mean the last report was for completion.
    QVERIFY(lastTotal > binary.size());
    QCOMPARE(lastSent, lastTotal);

    QCOMPARE(received(), QStringList{"1.eml"});
    // The server writes the envelope recipients, one per line, to N.rcpt and the envelope sender
    // to N.from. The typed "; " separator must reach the server as two clean addresses.
    QCOMPARE(ReadAll(outDir_ + "/1.rcpt"), QByteArray("ana@exemplo.pt\nrui@exemplo.pt"));
    QCOMPARE(ReadAll(outDir_ + "/1.from"), kUser.toUtf8());
    const QByteArray message = ReadAll(outDir_ + "/1.eml");
    const QByteArray headers = message.left(message.indexOf("\r\n\r\n"));
    QVERIFY(!headers.contains("ana@exemplo.pt"));
    QVERIFY(!headers.contains("rui@exemplo.pt"));
    QVERIFY(headers.contains("\r\nX-Priority: 1"));
    QVERIFY(headers.contains("\r\nImportance: High"));
    // AttachmentAfter returns the decoded data of the part whose header contains the given text.
    // Both attachments must come back byte for byte.
    QCOMPARE(AttachmentAfter(message, "filename=\"acta.txt\""), text);
    QCOMPARE(AttachmentAfter(message, "filename*=UTF-8''fotografia%20%C3%A7%C3%A3o.bin"), binary);
    QVERIFY(message.indexOf("acta.txt") < message.indexOf("fotografia%20"));
}

void TestMailSender::connectFailures_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trustTestCA");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("reasonPart");
    // Each row sets one thing going wrong and gives text that the failure reason must contain.
    // "535 5.7.8" is the server's reply to the failed login.
    QTest::newRow("wrong password") << "errada" << true << true << "535 5.7.8";
    QTest::newRow("certificate not trusted") << kPassword << false << true << "certificate";
    QTest::newRow("nothing listening") << kPassword << true << false << "connect";
}

void TestMailSender::connectFailures()
{
    QFETCH(QString, password);
    QFETCH(bool, trustTestCA);
    QFETCH(bool, listening);
    QFETCH(QString, reasonPart);
    SmtpsServer server(dir_.path(), outDir_);
    QVERIFY(server.port() > 0);
    // The refusing port is created for every row but used only in the row where nothing is
    // listening.
    RefusingPort refusing;
    const int port = listening ? server.port() : refusing.port();
    QVERIFY(port > 0);
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(port));
    // Without the CA file the self-signed certificate cannot be verified, so the connection must
    // fail during the handshake.
    if (!trustTestCA)
        qunsetenv("TESSELMAR_SMTP_CAFILE");

    prompt::Script script;
    script.answer(mbYes);
    TFeedback sender;
    // Not announcing: a failure to connect is shown all the same.
    QVERIFY(!sender.Send(kUser, password, false, {}, "Olá", "Assunto", "ana@exemplo.pt"));
    QCOMPARE(sender.outcome(), DeliveryResult::ConnectFailed);
    QVERIFY2(sender.failureReason().contains(reasonPart, Qt::CaseInsensitive),
             qPrintable(sender.failureReason()));
    // Two texts are expected: the confirmation and then the failure. The failure starts with the
    // fixed heading, includes the reason and never includes the password.
    QCOMPARE(script.texts().size(), 2);
    const QString shown = script.texts().at(1);
    QVERIFY2(shown.startsWith("Impossível estabelecer ligação!\r\n\r\n"), qPrintable(shown));
    QVERIFY(shown.contains(sender.failureReason()));
    QVERIFY(!shown.contains(password));
    QVERIFY(received().isEmpty());
}

void TestMailSender::lineBreakInSubjectNeverReachesServer()
{
    SmtpsServer server(dir_.path(), outDir_);
    QVERIFY(server.port() > 0);
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(server.port()));
    prompt::Script script;
    script.answer(mbYes);
    TFeedback sender;
    // The subject holds CR LF and a Bcc line. Composition must refuse it before anything reaches
    // the server, and this is reported as a send failure.
    QVERIFY(!sender.Send(kUser, kPassword, true, {}, "Olá", "Assunto\r\nBcc: eve@exemplo.pt",
                         "ana@exemplo.pt"));
    QCOMPARE(script.texts().size(), 2);
    QVERIFY(script.texts().at(1).startsWith("Impossível enviar Mensagem!"));
    QVERIFY(received().isEmpty());
}

void TestMailSender::sendFailures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("connection closed mid-send") << "drop";
    // The read timeout ends the wait; the progress function keeps running.
    QTest::newRow("server stops answering") << "silent";
}

void TestMailSender::sendFailures()
{
    QFETCH(QString, mode);
    // The mode tells the server how to act. "drop" closes the connection during the message, and
    // "silent" stops replying.
    SmtpsServer server(dir_.path(), outDir_, mode);
    QVERIFY(server.port() > 0);
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(server.port()));
    prompt::Script script;
    script.answer(mbYes);
    TFeedback sender;
    int calls = 0;
    sender.setProgress([&](qint64, qint64) { ++calls; });
    QVERIFY(!sender.Send(kUser, kPassword, true, {}, "Olá", "Assunto", "ana@exemplo.pt"));
    QCOMPARE(sender.outcome(), DeliveryResult::SendFailed);
    // At least one progress report must come before the failure, so the progress function runs
    // even when sending fails.
    QVERIFY(calls > 0);
    QCOMPARE(script.texts().size(), 2);
    QVERIFY2(script.texts().at(1).startsWith("Impossível enviar Mensagem!"), qPrintable(script.texts().at(1)));
    QVERIFY(received().isEmpty());
}

// A recipient the server refuses is a refusal in the server's words, kept
// past the goodbye that follows it; a connection closed mid-message is none.
void TestMailSender::refusalToldFromLostConnection_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("recipient refused") << "normal" << "recusado@exemplo.pt"
                                       << "550 5.1.1 <recusado@exemplo.pt>: caixa de correio inexistente";
    QTest::newRow("connection closed mid-send") << "drop" << "ana@exemplo.pt" << QString();
}

void TestMailSender::refusalToldFromLostConnection()
{
    QFETCH(QString, mode);
    QFETCH(QString, recipient);
    QFETCH(QString, refusal);
    SmtpsServer server(dir_.path(), outDir_, mode);
    QVERIFY(server.port() > 0);
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(server.port()));
    // The draft is built directly, with an empty second field and no attachments. DeliverMail is
    // then called without any prompts.
    MailDraft draft{kUser, QString(), recipient, "Assunto", "Olá", {}};
    const ComposedMail mail = ComposeMessage(draft);
    QVERIFY(mail.ok());
    // ConfiguredSmtpServer() has to pick up the port and CA set in the environment above, or this
    // would not reach the test server.
    const DeliveryResult result = DeliverMail(ConfiguredSmtpServer(), kUser, kPassword, kUser, mail.recipients,
                                              mail.bytes);
    QCOMPARE(result.outcome, DeliveryResult::SendFailed);
    // For a refused recipient the refusal must be the server's exact reply. For a dropped
    // connection it must stay empty, so a lost connection is never reported as a refusal.
    QCOMPARE(result.refusal, refusal);
    if (!refusal.isEmpty())
        QVERIFY2(result.reason.contains(refusal), qPrintable(result.reason));
    QVERIFY(received().isEmpty());
}

// A run of messages through one session connects and logs in once; a
// refused recipient fails that message only and the session goes on. Without
// a session each message connects anew.
void TestMailSender::sessionSendsOverOneConnection()
{
    SmtpsServer server(dir_.path(), outDir_);
    QVERIFY(server.port() > 0);
    qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(server.port()));
    // Composes and delivers one message to a single address. Passing a session reuses its
    // connection, and passing nullptr connects just for this message.
    auto deliver = [](const QString &to, MailSession *session) {
        const ComposedMail mail = ComposeMessage(MailDraft{kUser, QString(), to, "Assunto", "Olá", {}});
        return DeliverMail(ConfiguredSmtpServer(), kUser, kPassword, kUser, mail.recipients, mail.bytes, {}, session);
    };
    {
        MailSession session;
        QVERIFY(deliver("ana@exemplo.pt", &session).ok());
        QVERIFY(deliver("rui@exemplo.pt", &session).ok());
        // A refused recipient: the session goes on, over a new connection.
        const DeliveryResult refused = deliver("recusado@exemplo.pt", &session);
        QCOMPARE(refused.outcome, DeliveryResult::SendFailed);
        QVERIFY2(!refused.refusal.isEmpty(), qPrintable(refused.reason));
        QVERIFY(deliver("ema@exemplo.pt", &session).ok());
    }
    QVERIFY(deliver("eva@exemplo.pt", nullptr).ok());
    QVERIFY(deliver("ivo@exemplo.pt", nullptr).ok());
    // Five messages arrive, because the refused recipient is never stored. They are numbered 1 to
    // 5 for ana, rui, ema, eva and ivo.
    QCOMPARE(received().size(), 5);
    // The server writes a peer record for each stored message. Equal records mean the same
    // connection, and different records mean a new one.
    auto peer = [this](int n) { return ReadAll(QDir(outDir_).filePath(QStringLiteral("%1.peer").arg(n))); };
    QVERIFY(!peer(1).isEmpty());
    QCOMPARE(peer(2), peer(1));
    // Message 4 went out after the session ended, so its connection differs from the session's
    // last one. Message 5, also sent without a session, differs from message 4.
    QVERIFY(peer(4) != peer(3));
    QVERIFY(peer(5) != peer(4));
}

QTEST_MAIN(TestMailSender)
#include "tst_mail_sender.moc"
