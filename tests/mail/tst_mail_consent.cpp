// The mail window sending to members, against the real database and the
// real SMTP server with TLS: a message not about dues leaves out the
// members without consent to communications and says how many before
// asking to send; the log keeps who received it; a message about dues
// reaches every member; with nobody left nothing is sent nor logged.
#include "mail/mail_delivery.h"
#include "mail/send_feedback_window.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/smtps_test_server.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The login given both to the window and to the server; built with the service's suffix, so the
// window accepts it as an account of that service.
const QString kAccount = QStringLiteral("clube.naval") + MailServiceSuffix();

} // namespace

class TestMailConsent : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Created once, so the four members added in initTestCase stay for every data row; reset in
    // cleanupTestCase.
    std::unique_ptr<ModuleFixture> f_;
    // Counts the cases run, so each case writes into its own folder (received1, received2, …) and
    // never reads a 1.rcpt left by an earlier case.
    int caseNumber_ = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The certificate written here is used by every case's server and by useForSending.
        QVERIFY(MakeTestCertificate(dir_.path()));
        f_ = std::make_unique<ModuleFixture>();
        f_->addAssociation();
        // Ana and Rui said yes; Eva said no; Lia did not answer.
        const struct {
            const char *name, *email;
            // 1 is consent, 0 is refusal, and a null value (Lia) is treated like a refusal: the
            // "nobody left" row drops both Eva and Lia.
            QVariant communications;
        } members[] = {{"Ana Sousa", "ana@exemplo.pt", 1},
                       {"Rui Lima", "rui@exemplo.pt", 1},
                       {"Eva Costa", "eva@exemplo.pt", 0},
                       {"Lia Pinto", "lia@exemplo.pt", QVariant()}};
        for (const auto &m : members) {
            const qint64 id = f_->addMember(QString::fromUtf8(m.name));
            (*f_)->_db.exec(QStringLiteral("UPDATE socio SET email = ?, consentimento_comunicacoes = ? WHERE id = ?"),
                            {QString::fromLatin1(m.email), m.communications, id});
        }
    }
    void cleanupTestCase() { f_.reset(); }

    void membersWithoutConsentLeftOut_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("shown");
        // The expected contents of the server's 1.rcpt, one address per line.
        QTest::addColumn<QString>("received"); // empty: nothing sent
        const QStringList sent{"Deseja enviar esta Mensagem?", "Mensagem enviada com sucesso!"};
        QTest::newRow("two left out") << "ana@exemplo.pt;EVA@exemplo.pt; lia@exemplo.pt;socio@outro.pt"
                                      << "Outros Assuntos"
                                      << QStringList{"2 sócios sem consentimento para comunicações ficaram de fora."} +
                                             sent
                                      << "ana@exemplo.pt\nsocio@outro.pt";
        // A comma separates addresses too, and one person takes the singular wording.
        QTest::newRow("one left out") << "rui@exemplo.pt,eva@exemplo.pt"
                                      << "Feedback"
                                      << QStringList{"1 sócio sem consentimento para comunicações ficou de fora."} +
                                             sent
                                      << "rui@exemplo.pt";
        QTest::newRow("all consented") << "ana@exemplo.pt;rui@exemplo.pt"
                                       << "Feedback" << sent << "ana@exemplo.pt\nrui@exemplo.pt";
        // The dues category ignores consent: Eva and Lia both receive it, and no count is told.
        QTest::newRow("about dues") << "eva@exemplo.pt;lia@exemplo.pt"
                                    << "Pagamento de Quota" << sent << "eva@exemplo.pt\nlia@exemplo.pt";
        // With everyone dropped, the question to send is never asked, and the case expects no file
        // and no log row.
        QTest::newRow("nobody left") << "eva@exemplo.pt;lia@exemplo.pt"
                                     << "Outros Assuntos"
                                     << QStringList{"2 sócios sem consentimento para comunicações ficaram de fora.",
                                                    "Nenhum destinatário deu consentimento para comunicações; a "
                                                    "mensagem não foi enviada."}
                                     << "";
    }
    void membersWithoutConsentLeftOut()
    {
        QFETCH(QString, recipients);
        QFETCH(QString, category);
        QFETCH(QStringList, shown);
        QFETCH(QString, received);
        const QString outDir = dir_.filePath(QStringLiteral("received%1").arg(++caseNumber_));
        QVERIFY(QDir().mkpath(outDir));
        (*f_)->ExecSQL(QStringLiteral("DELETE FROM emails"));
        SmtpsServer server(dir_.path(), outDir, QStringLiteral("normal"), kAccount);
        QVERIFY(server.port() > 0);
        server.useForSending(dir_.path());

        TfmSendFeedback w;
        w.findChild<QLineEdit *>("edtLogin")->setText(kAccount);
        w.findChild<QLineEdit *>("edtPassword")->setText(kSmtpPassword);
        w.setRecipients(recipients);
        w.findChild<QLineEdit *>("edtSubject")->setText(QStringLiteral("Convívio de Natal"));
        w.findChild<QPlainTextEdit *>("mmMensagem")->setPlainText(QStringLiteral("Caros sócios, ..."));
        w.findChild<QComboBox *>("Category")->setCurrentText(category);
        prompt::Script script;
        // Answers are taken in the order the prompts appear: the count notice first, then the
        // question to send.
        if (shown.first().contains(QStringLiteral("sem consentimento")))
            script.answer(mbOK); // the count told
        script.answer(mbYes);
        const bool sent = w.send();
        QCOMPARE(script.texts(), shown);
        QCOMPARE(sent, !received.isEmpty());
        // The split on ';' below matches only if the log names the recipients separated by ';'.
        const QString logged = f_->scalar(QStringLiteral("SELECT GROUP_CONCAT(email_destino) FROM emails")).toString();
        if (received.isEmpty()) {
            // 1.rcpt is the server's record of the first message; its absence means nothing
            // arrived.
            QVERIFY(!QFile::exists(outDir + "/1.rcpt"));
            QCOMPARE(logged, QString());
            return;
        }
        QCOMPARE(ReadAll(outDir + "/1.rcpt"), received.toUtf8());
        // The log and the window name those who received it.
        QCOMPARE(logged.split(';'), received.split('\n'));
        QCOMPARE(w.findChild<QLineEdit *>("edtToEmail")->text().split(';').size(), received.count('\n') + 1);
    }
};

QTEST_MAIN(TestMailConsent)
#include "tst_mail_consent.moc"
