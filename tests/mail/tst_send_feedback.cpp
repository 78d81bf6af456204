// The mail window against the real database and a real SMTP server with TLS
// on loopback: the checks before sending, sending and logging, failures
// that log nothing, attachments and their limit, members' addresses.
#include "mail/error_report_window.h"
#include "mail/mail_delivery.h"
#include "platform/globals.h"
#include "ui/main/report_exception.h"
#include "mail/send_feedback_window.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/smtps_test_server.h"
#include "ui/common/search_window.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Looks up a descendant of `window` by object name, typed as `QLineEdit` unless `T` is given.
// Callers dereference the result at once, so every name passed here must exist in the window with
// that type.
template <typename T = QLineEdit>
T *child(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Sets the five text fields through `setText`, so no key events are involved. The category combo
// is left to the caller.
void fill(TfmSendFeedback &w, const QString &login, const QString &password, const QString &to,
          const QString &subject, const QString &message)
{
    child(w, "edtLogin")->setText(login);
    child(w, "edtPassword")->setText(password);
    child(w, "edtToEmail")->setText(to);
    child(w, "edtSubject")->setText(subject);
    child<QPlainTextEdit>(w, "mmMensagem")->setPlainText(message);
}

// Writes `size` bytes of 'x' in blocks of 1 MiB, with the last write cut to what remains. For
// example, 3000 gives one write of 3000 bytes, and 6 * 1024 * 1024 gives six full blocks. A failed
// open records the failure and returns from this helper only.
void writeFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray block(1024 * 1024, 'x');
    // `left` may drop below zero after the last partial block, which ends the loop.
    for (qint64 left = size; left > 0; left -= block.size())
        f.write(block.constData(), std::min<qint64>(left, block.size()));
}

// The mail window only sends from the mail service's accounts.
const QString kAccount = QStringLiteral("clube.naval") + MailServiceSuffix();

} // namespace

// One database fixture and one certificate serve every test. `init` gives each test its own folder
// for received mail and empties the log table, so every count and file below belongs to the
// current test only.
class TestSendFeedback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensForFeedback();
    void checksInOrder_data();
    void checksInOrder();
    void sentMessageIsLogged();
    void failuresLogNothing_data();
    void failuresLogNothing();
    void sentButNotLogged();
    void attachmentLimit();
    void membersAddresses();
    void accountChosenBySearch();
    void errorReportSendsTrace();

private:
    // Because `init` deletes every row of `emails`, this counts only rows logged by the running
    // test.
    int loggedRows() { return fixture_->scalar(QStringLiteral("SELECT COUNT(*) FROM emails")).toInt(); }
    // Folder where the loopback server stores what it receives. The tests read the first message
    // as 1.rcpt and 1.eml, the second as 2.*, and so on.
    QString outDir_;
    // Holds the certificate, the attachment files and every received folder, under one path passed
    // to each server.
    QTemporaryDir dir_;
    std::unique_ptr<ModuleFixture> fixture_;
    // Numbers the received folders, so files from earlier tests never stand where a test expects
    // its own 1.rcpt.
    int caseNumber_ = 0;
};

// The certificate must exist in `dir_` before any `SmtpsServer` is built from that path. The
// association is added once, for all tests.
void TestSendFeedback::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(MakeTestCertificate(dir_.path()));
    fixture_ = std::make_unique<ModuleFixture>();
    fixture_->addAssociation();
}

void TestSendFeedback::init()
{
    // QtTest runs `init` for each data row too, so each row of a data-driven test also gets a
    // fresh folder.
    outDir_ = dir_.filePath(QStringLiteral("received%1").arg(++caseNumber_));
    QVERIFY(QDir().mkpath(outDir_));
    (*fixture_)->ExecSQL(QStringLiteral("DELETE FROM emails"));
}

// Drops any dialog runner a test set, since those lambdas capture the test's locals by reference
// and must not run after the test returns.
void TestSendFeedback::cleanup() { prompt::SetDialogRunner({}); }

// A new window is addressed to the feedback address, has the first of its 10 categories chosen,
// masks the password and shows an empty total against the 10 MB limit.
void TestSendFeedback::opensForFeedback()
{
    TfmSendFeedback w;
    QCOMPARE(child(w, "edtToEmail")->text(), FeedbackAddress());
    QCOMPARE(child<QComboBox>(w, "Category")->currentText(), QStringLiteral("Relatar Bug"));
    QCOMPARE(child<QComboBox>(w, "Category")->count(), 10);
    QCOMPARE(child(w, "edtPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLabel>(w, "lblSizeFiles")->text(), QStringLiteral("(0,00 bytes - 10,00 MB)"));
    // The joined list is empty only when every control has an accessible name.
    QCOMPARE(UnnamedControls(&w).join(","), QString());
    w.show();
    // Focus arrives through the event loop after `show`, hence the retrying check.
    QTRY_VERIFY(child(w, "edtLogin")->hasFocus());
}

// Each row fails exactly one check while breaking only later ones, which fixes the order. "no
// password" also has an empty subject and message yet expects the password warning, so the
// password is checked before both of them. The blank " " login and the blank " " subject count as
// empty.
void TestSendFeedback::checksInOrder_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("focus");
    // `me` is a Gmail address, so it passes the service check that "other service" fails with
    // exemplo.pt.
    const QString me = QStringLiteral("clube@gmail.com"), to = QStringLiteral("ana@exemplo.pt");
    QTest::newRow("no account") << " " << "" << "" << "" << "" << 0 << "Introduza o seu Gmail." << "edtLogin";
    QTest::newRow("other service") << "clube@exemplo.pt" << "x" << to << "A" << "B" << 0
                                   << "Só pode utilizar contas Gmail!" << "edtLogin";
    QTest::newRow("no recipient") << me << "x" << "" << "A" << "B" << 0 << "Introduza o Email do Destinatário."
                                  << "edtToEmail";
    QTest::newRow("recipient without @") << me << "x" << "ana" << "A" << "B" << 0
                                         << "Deve introduzir um email válido!" << "edtToEmail";
    QTest::newRow("no password") << me << "" << to << "" << "" << 0 << "Introduza a sua Password." << "edtPassword";
    QTest::newRow("no subject") << me << "x" << to << " " << "B" << 0 << "Introduza o tipo de Assunto."
                                << "edtSubject";
    QTest::newRow("no message") << me << "x" << to << "A" << "" << 0 << "Escreva a sua Mensagem." << "mmMensagem";
    // Index -1 leaves the combo with no selection.
    QTest::newRow("no category") << me << "x" << to << "A" << "B" << -1 << "Escolha a Categoria da Mensagem."
                                 << "Category";
}

// No server is started here, so each failing check must stop `send` before any connection. It
// shows one warning, moves focus to the field at fault and logs nothing.
void TestSendFeedback::checksInOrder()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(int, category);
    QFETCH(QString, warning);
    QFETCH(QString, focus);
    TfmSendFeedback w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    fill(w, login, password, to, subject, message);
    child<QComboBox>(w, "Category")->setCurrentIndex(category);
    // Built after the fields are filled, so `texts()` holds only what `send` shows.
    prompt::Script script;
    QVERIFY(!w.send());
    QCOMPARE(script.texts(), QStringList{warning});
    // Compares by object name, with an empty name when nothing has focus. It retries because the
    // focus change can be delivered later.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(loggedRows(), 0);
}

// Three sends reach one server in this test, so its files are numbered 1 to 3.
void TestSendFeedback::sentMessageIsLogged()
{
    SmtpsServer server(dir_.path(), outDir_, QStringLiteral("normal"), kAccount);
    // The server is checked and put in place before any window sends.
    QVERIFY(server.port() > 0);
    server.useForSending(dir_.path());
    const QString acta = dir_.filePath(QStringLiteral("acta.txt"));
    // A 3000-byte attachment, compared byte for byte after delivery.
    writeFile(acta, 3000);

    TfmSendFeedback w;
    fill(w, kAccount, kSmtpPassword, QStringLiteral("ana@exemplo.pt;rui@exemplo.pt"), QStringLiteral("Reuniao geral"),
         QStringLiteral("Caros sócios,\nBom dia."));
    child<QComboBox>(w, "Category")->setCurrentText(QStringLiteral("Feedback"));
    // The chooser returns `acta` whatever is asked. It is cleared right after, so no later call
    // reaches this test's local.
    prompt::SetFileChooser([&](const FileChoice &) { return acta; });
    w.addAttachment();
    prompt::SetFileChooser({});

    // The log table object starts closed; the test checks that sending leaves it closed.
    QVERIFY(!(*fixture_)->ztEmails->isActive());
    prompt::Script script;
    // Answers the confirmation question that precedes sending.
    script.answer(mbYes);
    // On failure, the report shows the prompts and the server's errors together.
    QVERIFY2(w.send(), qPrintable(script.texts().join(" | ") + server.errors()));
    QCOMPARE(script.texts(), (QStringList{"Deseja enviar esta Mensagem?", "Mensagem enviada com sucesso!"}));
    QVERIFY(w.isEnabled());

    // Both receive it; neither is a visible recipient.
    QCOMPARE(ReadAll(outDir_ + "/1.rcpt"), QByteArray("ana@exemplo.pt\nrui@exemplo.pt"));
    // The headers end at the first blank line (CRLF CRLF); only the part before it is searched.
    const QByteArray message = ReadAll(outDir_ + "/1.eml");
    const QByteArray headers = message.left(message.indexOf("\r\n\r\n"));
    // Neither address is in any header, yet both are in 1.rcpt as separate lines, so recipients go
    // only in the envelope.
    QVERIFY(!headers.contains("ana@exemplo.pt") && !headers.contains("rui@exemplo.pt"));
    // The sent subject is "[category] - subject", e.g. "[Feedback] - Reuniao geral".
    QVERIFY2(headers.contains("\r\nSubject: [Feedback] - Reuniao geral\r\n"), headers.constData());
    // The attachment body after its filename marker must equal the file's 3000 bytes.
    QCOMPARE(AttachmentAfter(message, "filename=\"acta.txt\""), ReadAll(acta));

    // Logged with the subject as typed; the log table object is closed again.
    QVERIFY(!(*fixture_)->ztEmails->isActive());
    // `CONCAT_WS` joins the columns with '|'. `data_envio = CURDATE()` gives 1 for today, and the
    // last 0 is `enabled`. The subject is stored without the bracketed prefix, and the category
    // goes to `assunto_detalhe`.
    QCOMPARE(fixture_->scalar("SELECT CONCAT_WS('|', email_destino, assunto, assunto_detalhe, mensagem, "
                              "data_envio = CURDATE(), enabled) FROM emails")
                 .toString(),
             QStringLiteral("ana@exemplo.pt;rui@exemplo.pt|Reuniao geral|Feedback|Caros sócios,\nBom dia.|1|0"));

    // With the log open (the mail log is showing it), it stays open and shows the row.
    (*fixture_)->ztEmails->open();
    // Second send, with the log table object left open beforehand.
    prompt::Script again;
    again.answer(mbYes);
    TfmSendFeedback second;
    fill(second, kAccount, kSmtpPassword, QStringLiteral("ana@exemplo.pt"), QStringLiteral("Segunda"),
         QStringLiteral("Texto"));
    QVERIFY(second.send());
    QVERIFY((*fixture_)->ztEmails->isActive());
    // Two rows: the first send's and this one's.
    QCOMPARE((*fixture_)->ztEmails->rowCount(), 2);
    (*fixture_)->ztEmails->close();

    // Recipients longer than the log's column: all receive it, and the log
    // keeps the first 80 characters rather than losing the entry.
    QStringList many;
    for (int i = 1; i <= 6; ++i)
        many << QStringLiteral("socio.numero%1@exemplo.pt").arg(i);
    prompt::Script third;
    third.answer(mbYes);
    TfmSendFeedback wide;
    fill(wide, kAccount, kSmtpPassword, many.join(';'), QStringLiteral("Convocatoria"), QStringLiteral("Texto"));
    QVERIFY(wide.send());
    // This is the server's third message in this test, hence 3.rcpt. All six addresses are in it,
    // one per line.
    QCOMPARE(ReadAll(outDir_ + "/3.rcpt"), many.join('\n').toUtf8());
    QCOMPARE(fixture_->scalar("SELECT email_destino FROM emails WHERE assunto='Convocatoria'").toString(),
             many.join(';').left(80));
}

// Two failures: the server refuses the password, or it drops the connection during the send. Each
// row gives the text the second prompt must start with.
void TestSendFeedback::failuresLogNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shown");
    QTest::newRow("wrong password") << "normal"
                                    << "errada"
                                    << "Impossível estabelecer ligação!";
    QTest::newRow("connection closed mid-send") << "drop" << kSmtpPassword << "Impossível enviar Mensagem!";
}

// A failed send shows the confirmation and then one error, logs nothing and leaves Send enabled
// for another try.
void TestSendFeedback::failuresLogNothing()
{
    QFETCH(QString, mode);
    QFETCH(QString, password);
    QFETCH(QString, shown);
    SmtpsServer server(dir_.path(), outDir_, mode, kAccount);
    QVERIFY(server.port() > 0);
    server.useForSending(dir_.path());
    TfmSendFeedback w;
    fill(w, kAccount, password, QStringLiteral("ana@exemplo.pt"), QStringLiteral("Assunto"), QStringLiteral("Texto"));
    prompt::Script script;
    script.answer(mbYes);
    QVERIFY(!w.send());
    QCOMPARE(script.texts().size(), 2);
    // Only the start is compared; the failure message follows it.
    QVERIFY2(script.texts().at(1).startsWith(shown), qPrintable(script.texts().at(1)));
    QCOMPARE(loggedRows(), 0);
    QVERIFY(child<QPushButton>(w, "btnSend")->isEnabled());
}

// A log row the server refuses does not turn a sent message into a failure
// or an error report: the user is told the message went and was not logged.
void TestSendFeedback::sentButNotLogged()
{
    // The trigger makes every insert into `emails` fail with the text 'registo recusado' while
    // mail delivery still works.
    SmtpsServer server(dir_.path(), outDir_, QStringLiteral("normal"), kAccount);
    QVERIFY(server.port() > 0);
    server.useForSending(dir_.path());
    (*fixture_)->ExecSQL(QStringLiteral("CREATE TRIGGER emails_refused BEFORE INSERT ON emails FOR EACH ROW "
                                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='registo recusado'"));
    TfmSendFeedback w;
    fill(w, kAccount, kSmtpPassword, QStringLiteral("ana@exemplo.pt"), QStringLiteral("Assunto"), QStringLiteral("Texto"));
    prompt::Script script;
    script.answer(mbYes);
    // The result is kept, and the trigger dropped, before any check. A failing `QVERIFY` returns
    // at once and would leave the trigger refusing every later test's log rows.
    const bool sent = w.send();
    (*fixture_)->ExecSQL(QStringLiteral("DROP TRIGGER emails_refused"));
    QVERIFY(sent);
    // Three prompts: the confirmation, the success and a notice carrying the database's message.
    QCOMPARE(script.texts().size(), 3);
    QCOMPARE(script.texts().at(1), QStringLiteral("Mensagem enviada com sucesso!"));
    QVERIFY2(script.texts().at(2).startsWith("A mensagem foi enviada, mas não foi possível registá-la"),
             qPrintable(script.texts().at(2)));
    QVERIFY(script.texts().at(2).contains("registo recusado"));
    QCOMPARE(ReadAll(outDir_ + "/1.rcpt"), QByteArray("ana@exemplo.pt"));
    QCOMPARE(loggedRows(), 0);
    QVERIFY(!(*fixture_)->ztEmails->isActive());
}

// Two files of 6 MiB each. Their sum, 12 MiB, is past the 10 MB limit, so the second is refused
// while it would join the first.
void TestSendFeedback::attachmentLimit()
{
    const QString first = dir_.filePath(QStringLiteral("seis-a.bin")), second = dir_.filePath(QStringLiteral("seis-b.bin"));
    writeFile(first, 6 * 1024 * 1024);
    writeFile(second, 6 * 1024 * 1024);
    TfmSendFeedback w;
    // Read by reference, so each `addAttachment` gets whatever `next` holds at that moment.
    QString next;
    prompt::SetFileChooser([&](const FileChoice &) { return next; });
    auto *label = child<QLabel>(w, "lblSizeFiles");
    auto *list = child<QListWidget>(w, "ListBox1");

    next = first;
    w.addAttachment();
    // The total uses a comma decimal and switches unit: 6291456 bytes shows as 6,00 MB.
    QCOMPARE(label->text(), QStringLiteral("(6,00 MB - 10,00 MB)"));
    // Built after the first add, so it holds only the refusal.
    prompt::Script refused;
    next = second;
    w.addAttachment();
    QCOMPARE(refused.texts(), QStringList{"O tamanho de todos os Anexos não pode ser maior do que 10MB!\r\n\r\n"
                                          "Elimine alguns Anexos da lista..."});
    // The refused file is not added to the list.
    QCOMPARE(w.attachments(), QStringList{first});

    // The Delete key removes the selected one; the total follows.
    list->setCurrentRow(0);
    // Delete acts on the current row of the list, and the size label is recomputed.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(w.attachments(), QStringList());
    QCOMPARE(label->text(), QStringLiteral("(0,00 bytes - 10,00 MB)"));
    // `next` still names the second file, which fits alone now that the list is empty.
    w.addAttachment();
    QCOMPARE(w.attachments(), QStringList{second});
    QCOMPARE(w.attachmentBytes(), 6 * 1024 * 1024);
    // Cleared because the chooser captures the local `next`.
    prompt::SetFileChooser({});
}

void TestSendFeedback::membersAddresses()
{
    TDMDB &dm = fixture_->dm();
    const QStringList names{"Ana Sousa", "Rui Lima", "Eva Costa"};
    for (const QString &name : names) {
        // `edit` acts on whichever row `ztSocio` stands on after `addMember`; the test expects
        // that to be the member just added.
        fixture_->addMember(name);
        dm.ztSocio->edit();
        dm.ztSocio->setValue("email", name.section(' ', 0, 0).toLower() + "@exemplo.pt");
        QVERIFY(dm.ztSocio->post());
    }
    fixture_->addMember(QStringLiteral("Zé Sem Email"));
    dm.ztSocio->edit();
    dm.ztSocio->setValue("telemovel", "912345678");
    QVERIFY(dm.ztSocio->post());

    QString wanted;
    // A search dialog is given `wanted`, runs the search and chooses the first hit, and its own
    // result is returned. Any other dialog is rejected.
    prompt::SetDialogRunner([&](QDialog &d) {
        auto *search = qobject_cast<TfmSearch *>(&d);
        if (!search)
            return int(QDialog::Rejected);
        search->searchEdit()->setText(wanted);
        search->search();
        search->choose();
        return d.result();
    });
    TfmSendFeedback w;
    // Clears the default feedback recipient, so the list starts empty.
    w.setRecipients(QString());
    for (const QString &name : names) {
        wanted = name;
        w.addMemberAddress();
    }
    // Each chosen address is appended in the order asked, joined by ';'.
    QCOMPARE(child(w, "edtToEmail")->text(), QStringLiteral("ana@exemplo.pt;rui@exemplo.pt;eva@exemplo.pt"));

    // A member without an address: the contacts are shown; No adds nothing.
    prompt::Script script;
    // Answers No to the question ending the message about a missing address.
    script.answer(mbNo);
    // A partial name is enough for the search to find "Zé Sem Email".
    wanted = QStringLiteral("Zé Sem");
    w.addMemberAddress();
    // The message lists mobile, phone and fax, with empty values left after their labels.
    QCOMPARE(script.texts(), QStringList{"Este Sócio não possui email!\r\n\r\nContactos:\r\nTelemóvel:  912345678\r\n"
                                         "Telefone:  \r\nFax:  \r\n\r\nDeseja Inserir o Email do Sócio?"});
    QCOMPARE(child(w, "edtToEmail")->text(), QStringLiteral("ana@exemplo.pt;rui@exemplo.pt;eva@exemplo.pt"));
}

// Two accounts are stored; searching "naval" must pick the second one and fill both the login and
// the password.
void TestSendFeedback::accountChosenBySearch()
{
    ds::DataSet &accounts = *fixture_->dm().ztGmailAccount;
    for (const char *address : {"tesouraria.clube@gmail.com", "clube.naval@gmail.com"}) {
        accounts.append();
        accounts.setValue("gmail", QString::fromLatin1(address));
        // The password is "senha de " followed by the part before '@', e.g. "senha de
        // clube.naval".
        accounts.setValue("password", QStringLiteral("senha de ") + QString::fromLatin1(address).section('@', 0, 0));
        QVERIFY(accounts.post());
    }
    prompt::SetDialogRunner([&](QDialog &d) {
        auto *search = qobject_cast<TfmSearch *>(&d);
        if (!search)
            return int(QDialog::Rejected);
        search->searchEdit()->setText(QStringLiteral("naval"));
        search->search();
        search->choose();
        return d.result();
    });
    TfmSendFeedback w;
    w.findChild<QToolButton *>(QStringLiteral("btnSelectGmail"))->click();
    QCOMPARE(child(w, "edtLogin")->text(), QStringLiteral("clube.naval@gmail.com"));
    QCOMPARE(child(w, "edtPassword")->text(), QStringLiteral("senha de clube.naval"));

    // Cancelled: the fields keep what they hold.
    prompt::SetDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    child(w, "edtLogin")->clear();
    w.findChild<QToolButton *>(QStringLiteral("btnSelectGmail"))->click();
    QCOMPARE(child(w, "edtLogin")->text(), QString());
    QCOMPARE(child(w, "edtPassword")->text(), QStringLiteral("senha de clube.naval"));
}

// An error nothing caught opens the report; sent from the chosen account to
// the maker with the database trace attached, and not logged. The trace
// holds the statements that stored a user's and an account's passwords,
// but never the passwords.
void TestSendFeedback::errorReportSendsTrace()
{
    SmtpsServer server(dir_.path(), outDir_, QStringLiteral("normal"), kAccount);
    QVERIFY(server.port() > 0);
    server.useForSending(dir_.path());
    // The trace file that the report attaches and sends.
    const QString trace = AppDir() + QStringLiteral("AppData/mysql_log.log");
    TDMDB &dm = fixture_->dm();
    // A user and an account are stored with passwords containing "Segredo". The check below shows
    // the trace records these inserts without that text.
    dm.ztUtilizadores->append();
    dm.ztUtilizadores->setValue(QStringLiteral("login"), QStringLiteral("tesoureiro"));
    dm.ztUtilizadores->setValue(QStringLiteral("password"), QStringLiteral("Segredo-Tesoureiro"));
    dm.ztUtilizadores->setValue(QStringLiteral("nivel_acesso"), 1);
    QVERIFY(dm.ztUtilizadores->post());
    dm.ztGmailAccount->append();
    dm.ztGmailAccount->setValue(QStringLiteral("gmail"), QStringLiteral("secretaria") + MailServiceSuffix());
    dm.ztGmailAccount->setValue(QStringLiteral("password"), QStringLiteral("Segredo-Da-Conta"));
    QVERIFY(dm.ztGmailAccount->post());

    QStringList shownAttachments;
    QString shownText;
    prompt::Script script;
    script.answer(mbOK); // "Introduza o seu Gmail." for the try without an account
    script.answer(mbYes);
    // Clicks Send once with no account, which gives the warning, then adds a description, sets the
    // account and sends again. It returns Rejected whatever happened.
    prompt::SetDialogRunner([&](QDialog &d) {
        auto *report = qobject_cast<TfmMessageErrorReport *>(&d);
        if (!report)
            return int(QDialog::Rejected);
        shownAttachments = report->attachments;
        shownText = report->message()->toPlainText();
        auto *send = report->findChild<QPushButton *>(QStringLiteral("btnSend"));
        send->click();
        report->message()->appendPlainText(QStringLiteral("Estava a imprimir o recibo."));
        report->setAccount(kAccount, kSmtpPassword);
        send->click();
        return int(QDialog::Rejected);
    });
    // The report opens through the dialog runner set above.
    ReportException(QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));

    QCOMPARE(shownAttachments, QStringList{trace});
    QVERIFY(shownText.contains(QStringLiteral("Exception (Message): Floating point division by zero")));
    QCOMPARE(script.texts(), (QStringList{"Introduza o seu Gmail.", "Deseja enviar esta Mensagem?",
                                          "Mensagem enviada com sucesso!"}));
    // The report goes only to the feedback address.
    QCOMPARE(ReadAll(outDir_ + "/1.rcpt"), FeedbackAddress().toUtf8());
    const QByteArray message = ReadAll(outDir_ + "/1.eml");
    QVERIFY(AttachmentAfter(message, "text/plain").contains("Estava a imprimir o recibo."));
    // The subject has the non-ASCII 'Ó', so it is sent in UTF-8 base64 encoded-word form; the
    // prefix is compared encoded.
    QVERIFY(message.contains("Subject: =?UTF-8?B?" + QStringLiteral("[RELATÓRIO DE ERRO]").toUtf8().toBase64()));
    const QByteArray attached = AttachmentAfter(message, "filename=\"mysql_log.log\"");
    QCOMPARE(attached, ReadAll(trace));
    QVERIFY(attached.contains("INSERT INTO `utilizadores`"));
    QVERIFY(attached.contains("INSERT INTO `gmail_account`"));
    // No stored password appears anywhere in the attached trace.
    QVERIFY(!attached.contains("Segredo"));
    QCOMPARE(loggedRows(), 0);
    // The fixture lives across tests, so these rows are deleted here. The table objects are
    // refreshed so they no longer hold them.
    dm.ExecSQL(QStringLiteral("DELETE FROM utilizadores WHERE login='tesoureiro'"));
    dm.ExecSQL(QStringLiteral("DELETE FROM gmail_account WHERE gmail LIKE 'secretaria%'"));
    dm.ztUtilizadores->refresh();
    dm.ztGmailAccount->refresh();
}

QTEST_MAIN(TestSendFeedback)
#include "tst_send_feedback.moc"
