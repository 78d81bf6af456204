// A reminder run over a small club against a real SMTP server with TLS on
// loopback: who gets a message (with their own statement attached, as the
// server received it), who gets a letter, what is recorded per member, and
// how a refused recipient, a lost connection, a refused login, a
// cancellation and a missing account leave the run for the next one.
#include "data/reminder_register.h"
#include "platform/prompt/progress.h"
#include "reminders/reminder_run.h"
#include "support/command_run.h"
#include "support/module_fixture.h"
#include "support/smtps_test_server.h"
#include "support/test_installation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One message as the server stored it: the envelope recipients and the raw message bytes.
struct Received {
    QString recipients; // the envelope's, one a line
    QByteArray message;
};

// What the server accepted, in the order it did.
QList<Received> ReceivedIn(const QString &folder)
{
    QList<Received> out;
    // Messages are numbered from 1 in the order the server accepted them, each as n.eml with its
    // recipients in n.rcpt. Reading stops at the first number without an .eml file.
    for (int n = 1; QFile::exists(QDir(folder).filePath(QStringLiteral("%1.eml").arg(n))); ++n)
        out << Received{QString::fromUtf8(ReadAll(QDir(folder).filePath(QStringLiteral("%1.rcpt").arg(n)))),
                        ReadAll(QDir(folder).filePath(QStringLiteral("%1.eml").arg(n)))};
    return out;
}

// One entry per message, holding the message's whole recipient text; with one recipient that is
// the address itself.
QStringList RecipientsIn(const QList<Received> &messages)
{
    QStringList out;
    for (const Received &r : messages)
        out << r.recipients;
    return out;
}

// Outcome of the member's newest reminder, or "-" when there is none. MemberReminders lists newest
// first, as the retry shows with the sent record at index 0.
QString LastOutcome(TDMDB &dm, qint64 member)
{
    const QList<ReminderRecord> history = MemberReminders(dm, member);
    return history.isEmpty() ? QStringLiteral("-") : history.first().outcome;
}

} // namespace

class TestReminderRun : public QObject {
    Q_OBJECT

    // Ana and Rui owe and have an address; Rosa's is refused by the server;
    // Zé has none and Lia's is no address (letters); Eva paid everything;
    // Rita owes but is disabled.
    struct Club {
        // Ids of the seven members makeClub adds.
        qint64 ana = 0, rui = 0, rosa = 0, ze = 0, lia = 0, eva = 0, rita = 0;
    };
    // Builds the club: one activity, seven enrolled members with dues in the previous year, and,
    // unless withAccount is false, the mail account.
    static Club makeClub(ModuleFixture &f, bool withAccount = true)
    {
        const int last = QDate::currentDate().year() - 1;
        Club c;
        f.addAssociation();
        const qint64 sailing = f.addActivity("Vela");
        // Adds a member, enrols them and selects that enrolment, then adds the dues. addDue names
        // no member, so the selection comes first. Each due is (month, amount, paid), and a null
        // email is stored as NULL.
        const auto member = [&](const char *name, const char *email, QList<std::tuple<int, double, double>> dues) {
            const qint64 id = f.addMember(QString::fromUtf8(name));
            f.addEnrolment(sailing, id);
            f.selectEnrolment(sailing, id);
            for (const auto &[month, amount, paid] : dues)
                f.addDue(last, month, amount, paid);
            f->_db.exec("UPDATE socio SET email = ? WHERE id = ?",
                        {email ? QVariant(QString::fromUtf8(email)) : QVariant(), id});
            return id;
        };
        // c.ana owes 12.5 + (12.5 − 5) = 20.00 over two months.
        c.ana = member("Ana Lopes", "ana@exemplo.pt", {{10, 12.5, 0}, {11, 12.5, 5}});
        c.rui = member("Rui Matos", "rui@exemplo.pt", {{12, 10, 0}});
        c.rosa = member("Rosa Dias", "recusado.rosa@exemplo.pt", {{9, 9, 0}});
        // No address, and an address that is not one, both lead to a letter.
        c.ze = member("Zé Pinto", nullptr, {{1, 7.3, 0}});
        c.lia = member("Lia Sousa", "lia.sousa no clube", {{6, 15, 0}});
        // Paid in full, so nothing is owed and no reminder goes.
        c.eva = member("Eva Neves", "eva@exemplo.pt", {{1, 10, 10}});
        c.rita = member("Rita Gil", "rita@exemplo.pt", {{2, 10, 0}});
        // enabled = 1 takes c.rita out of every run although she owes.
        f->_db.exec("UPDATE socio SET enabled = 1 WHERE id = ?", {c.rita});
        // The account row carries the test server's credentials; without it, a run given no
        // account stops, as the no-account case shows.
        if (withAccount)
            f->_db.exec("INSERT INTO gmail_account (gmail, password, enabled) VALUES (?, ?, 0)",
                        {kSmtpUser, kSmtpPassword});
        return c;
    }

    // Each call makes a new folder whose name ends in a running count, so repeated names never
    // clash; folders_ also names the letter files of the stopped-run test.
    QString newFolder(const QString &name)
    {
        const QString path = dir_.filePath(QStringLiteral("%1%2").arg(name).arg(++folders_));
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir dir_;
    int folders_ = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The certificate is made once, in the temporary folder, for the TLS server each test
        // starts.
        QVERIFY(MakeTestCertificate(dir_.path()));
        TestInstallation::instance();
    }
    // Resets the shared installation before each test function so each starts from the same state.
    void init() { TestInstallation::instance().reset(); }

    // One message per owing member with an address, with that member's own
    // statement; one letter page per member without one; each recorded
    // once, the messages in the mail log; the statements' files gone; a
    // second run within the interval sends and prints nothing again.
    void runRemindsEachOwingMemberOnce()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const QString last = QString::number(QDate::currentDate().year() - 1);
        const QString out = newFolder("recebidas");
        // The server saves what it accepts into out; useForSending points the application's mail
        // at it, with the certificate in dir_.
        SmtpsServer server(dir_.path(), out);
        QVERIFY(server.port() > 0);
        server.useForSending(dir_.path());
        const QString temp = newFolder("tmp");
        // Temporary files go into an empty folder of their own, so a statement file left behind
        // shows in the check below.
        qputenv("TMPDIR", temp.toLocal8Bit());
        const QString letters = dir_.filePath("cartas.pdf");

        // Level 1 for the whole club (activity 0), letters into cartas.pdf, no progress. Two are
        // sent, to the owing members with a valid address. Two are printed: no address, and an
        // address that is not one. One fails, refused by the server. The paid and the disabled
        // member get nothing.
        const ReminderRunResult run = RunReminders(f.dm(), ClubReminderChoice(f.dm(), 1), 0, letters, nullptr);
        QCOMPARE(run.sent, 2);
        QCOMPARE(run.printed, 2);
        QCOMPARE(run.failed, 1); // Rosa, refused by the server
        QVERIFY2(!run.stopped, qPrintable(run.stopReason));
        QCOMPARE(run.lettersPdf, QFileInfo(letters).absoluteFilePath());
        QVERIFY2(QDir(temp).isEmpty(),
                 qPrintable(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')));

        const QList<Received> got = ReceivedIn(out);
        QCOMPARE(RecipientsIn(got), (QStringList{"ana@exemplo.pt", "rui@exemplo.pt"}));
        struct Expected {
            const char *name, *total, *months;
            QStringList statementMonths, otherMonths;
        };
        // For each message: the member's name, owed total, months as month/year, the months their
        // statement must show, and the other member's months it must not show. Together these
        // prove each member gets only their own statement.
        const Expected expected[] = {
            {"Ana Lopes", "20,00 €", "10/%1 e 11/%1", {"Outubro", "Novembro"}, {"Dezembro"}},
            {"Rui Matos", "10,00 €", "12/%1", {"Dezembro"}, {"Outubro", "Novembro"}},
        };
        for (int i = 0; i < 2; ++i) {
            const Expected &e = expected[i];
            QVERIFY(got[i].message.contains("\r\nSubject: Aviso de quotas em atraso\r\n"));
            // AttachmentAfter gives the part following the given header; the plain-text part is
            // the message body.
            const QString body = QString::fromUtf8(AttachmentAfter(got[i].message, "Content-Type: text/plain"));
            QVERIFY2(body.contains(QStringLiteral("Caro(a) sócio(a) %1,").arg(QString::fromUtf8(e.name))),
                     qPrintable(body));
            QVERIFY(body.contains(DefaultReminderText(1).opening));
            QVERIFY(body.contains(QStringLiteral("Valor em dívida: ") + QString::fromUtf8(e.total)));
            QVERIFY(body.contains(QStringLiteral("Quotas: ") + QString::fromLatin1(e.months).arg(last)));

            // The attached PDF is written to a file so its text can be read.
            const QString pdf = dir_.filePath(QStringLiteral("extrato%1.pdf").arg(i));
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(AttachmentAfter(got[i].message, "filename=\"extrato_quotas.pdf\""));
            file.close();
            const QString text = PdfText(pdf);
            QVERIFY2(text.contains(QString::fromUtf8(e.name)), qPrintable(text));
            QVERIFY2(text.contains(QString::fromUtf8(e.total)), qPrintable(text));
            for (const QString &month : e.statementMonths)
                QVERIFY2(text.contains(month), qPrintable(month + "\n" + text));
            for (const QString &month : e.otherMonths)
                QVERIFY2(!text.contains(month), qPrintable(month + "\n" + text));
        }

        // One letter page for each member without a usable address, and no name of the others.
        QCOMPARE(PdfPages(letters), 2);
        const QString letterText = PdfText(letters);
        for (const char *name : {"Zé Pinto", "Lia Sousa"})
            QVERIFY2(letterText.contains(QString::fromUtf8(name)), qPrintable(letterText));
        for (const char *name : {"Ana Lopes", "Rui Matos", "Rosa Dias", "Eva Neves", "Rita Gil"})
            QVERIFY2(!letterText.contains(QString::fromUtf8(name)), name);

        const QList<ReminderRecord> ana = MemberReminders(f.dm(), c.ana);
        QCOMPARE(ana.size(), 1);
        QCOMPARE(ana[0].outcome, QString(ReminderSent));
        QCOMPARE(ana[0].channel, QString(ChannelEmail));
        QCOMPARE(ana[0].to, "ana@exemplo.pt");
        // Owed amounts are kept in cents: 20.00 € is 2000, and 7.30 € below is 730.
        QCOMPARE(ana[0].owedCents, 2000);
        QCOMPARE(ana[0].months, 2);
        QCOMPARE(ana[0].monthsText, QString("10/%1 e 11/%1").arg(last));
        const QList<ReminderRecord> ze = MemberReminders(f.dm(), c.ze);
        QCOMPARE(ze.size(), 1);
        QCOMPARE(ze[0].outcome, QString(ReminderPrinted));
        QCOMPARE(ze[0].channel, QString(ChannelLetter));
        QCOMPARE(ze[0].owedCents, 730);
        QCOMPARE(LastOutcome(f.dm(), c.lia), QString(ReminderPrinted));
        QCOMPARE(LastOutcome(f.dm(), c.eva), "-");
        QCOMPARE(LastOutcome(f.dm(), c.rita), "-");
        // Each sent message is also logged in the emails table, in id order, with the detail
        // Dívidas; the letters are not logged.
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(CONCAT(email_destino, ' ', assunto_detalhe) ORDER BY id) FROM emails")
                     .toString(),
                 "ana@exemplo.pt Dívidas,rui@exemplo.pt Dívidas");

        // Within the interval: nobody reminded again (Rosa, whose reminder
        // failed, is tried again).
        const ReminderRunResult again = RunReminders(f.dm(), ClubReminderChoice(f.dm(), 1), 0,
                                                     dir_.filePath("cartas2.pdf"), nullptr);
        // Nothing new is sent or printed. The failed member is tried and refused again, and with
        // no letters no PDF file is made at all.
        QCOMPARE(again.sent, 0);
        QCOMPARE(again.printed, 0);
        QCOMPARE(again.failed, 1);
        QVERIFY(again.lettersPdf.isEmpty());
        QVERIFY(!QFile::exists(dir_.filePath("cartas2.pdf")));
        QCOMPARE(ReceivedIn(out).size(), 2);
        QCOMPARE(MemberReminders(f.dm(), c.ana).size(), 1);
        QCOMPARE(MemberReminders(f.dm(), c.ze).size(), 1);
    }

    // The server refusing one recipient fails that member only, with the
    // server's words; "repeat failed" then reaches that member alone.
    void refusedRecipientIsRecordedAndRetried()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const QString out = newFolder("recebidas");
        SmtpsServer server(dir_.path(), out);
        QVERIFY(server.port() > 0);
        server.useForSending(dir_.path());
        // Level 3 with the club's own subject, typed over two lines: it goes
        // as one header line, and no line of it becomes a header of its own.
        SaveReminderLevelText(f.dm(), {3, "Último aviso\r\nBcc: intruso@exemplo.pt", "Regularize as quotas."});

        // Level 3 uses the subject saved above. Its CRLF must not start a header of its own, so no
        // message carries a Bcc line and no envelope names the extra address.
        const ReminderRunResult run = RunReminders(f.dm(), ClubReminderChoice(f.dm(), 3), 0,
                                                   dir_.filePath("cartas.pdf"), nullptr);
        QCOMPARE(run.sent, 2);
        QCOMPARE(run.failed, 1);
        QVERIFY(!run.stopped);
        QCOMPARE(run.failures.size(), 1);
        // Each failure reads "name <address>: " followed by the server's reply, here beginning
        // with code 550.
        QVERIFY2(run.failures[0].startsWith("Rosa Dias <recusado.rosa@exemplo.pt>: 550"), qPrintable(run.failures[0]));
        QList<ReminderRecord> rosa = MemberReminders(f.dm(), c.rosa);
        QCOMPARE(rosa.size(), 1);
        QCOMPARE(rosa[0].outcome, QString(ReminderFailed));
        QCOMPARE(rosa[0].level, 3);
        QVERIFY2(rosa[0].detail.contains("550 5.1.1") && rosa[0].detail.contains("caixa de correio inexistente"),
                 qPrintable(rosa[0].detail));
        for (const Received &r : ReceivedIn(out)) {
            QVERIFY(!r.message.contains("\nBcc:"));
            QVERIFY(!r.recipients.contains("intruso"));
        }

        f->_db.exec("UPDATE socio SET email = 'rosa@exemplo.pt' WHERE id = ?", {c.rosa});
        ReminderChoice failedOnly = ClubReminderChoice(f.dm(), 3);
        failedOnly.failedOnly = true;
        const QList<ReminderLine> preview = PreviewReminders(f.dm(), failedOnly);
        // With the address corrected, the failed-only choice previews exactly one line that goes,
        // and the retry sends that one message.
        QCOMPARE(std::count_if(preview.cbegin(), preview.cend(), [](const ReminderLine &l) { return l.goes(); }), 1);
        const ReminderRunResult retry = RunReminders(f.dm(), failedOnly, 0, dir_.filePath("cartas2.pdf"), nullptr);
        QCOMPARE(retry.sent, 1);
        QCOMPARE(retry.printed, 0);
        QCOMPARE(retry.failed, 0);
        QCOMPARE(RecipientsIn(ReceivedIn(out)), (QStringList{"ana@exemplo.pt", "rui@exemplo.pt", "rosa@exemplo.pt"}));
        rosa = MemberReminders(f.dm(), c.rosa);
        QCOMPARE(rosa.size(), 2);
        // Newest first: the sent record comes before the earlier failed one.
        QCOMPARE(rosa[0].outcome, QString(ReminderSent));
        QCOMPARE(rosa[0].to, "rosa@exemplo.pt");
        // Once that member has been reached, a failed-only run finds nobody to send to.
        QCOMPARE(RunReminders(f.dm(), failedOnly, 0, dir_.filePath("cartas3.pdf"), nullptr).sent, 0);
    }

    // A run for one activity reminds of that activity's dues only: in the
    // message, its statement and its record.
    void activityRunCoversThatActivityOnly()
    {
        ModuleFixture f;
        const Club c = makeClub(f);
        const QString last = QString::number(QDate::currentDate().year() - 1);
        // A second activity with only c.ana enrolled, and one due of 30 in March of the previous
        // year, owed in full as the expected 30,00 € shows.
        const qint64 rowing = f.addActivity("Remo");
        f.addEnrolment(rowing, c.ana);
        f.selectEnrolment(rowing, c.ana);
        f.addDue(last.toInt(), 3, 30);
        const QString out = newFolder("recebidas");
        SmtpsServer server(dir_.path(), out);
        QVERIFY(server.port() > 0);
        server.useForSending(dir_.path());

        // Passing the activity's id limits the run to its members and dues: one message, nobody
        // printed or failed.
        const ReminderRunResult run = RunReminders(f.dm(), ClubReminderChoice(f.dm(), 1), rowing,
                                                   dir_.filePath("cartas.pdf"), nullptr);
        QCOMPARE(run.sent, 1);
        QCOMPARE(run.printed + run.failed, 0);
        const QList<Received> got = ReceivedIn(out);
        QCOMPARE(RecipientsIn(got), QStringList{"ana@exemplo.pt"});
        const QString body = QString::fromUtf8(AttachmentAfter(got[0].message, "Content-Type: text/plain"));
        QVERIFY2(body.contains("Valor em dívida: 30,00 €") && body.contains("Quotas: 03/" + last), qPrintable(body));
        const QString pdf = dir_.filePath("extrato_remo.pdf");
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(AttachmentAfter(got[0].message, "filename=\"extrato_quotas.pdf\""));
        file.close();
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains("Março") && text.contains("30,00 €"), qPrintable(text));
        // The statement carries none of the first activity's dues: no October and not their 20,00
        // € total.
        QVERIFY2(!text.contains("Outubro") && !text.contains("20,00 €"), qPrintable(text));
        const QList<ReminderRecord> ana = MemberReminders(f.dm(), c.ana);
        QCOMPARE(ana.size(), 1);
        // The 30.00 € owed is 3000 cents, over the single month 03.
        QCOMPARE(ana[0].owedCents, 3000);
        QCOMPARE(ana[0].monthsText, "03/" + last);
    }

    // A run that stops keeps what it did recorded; the next run, with the
    // server back, reaches the others, and nobody gets a message twice.
    void stoppedRunIsContinuedByTheNext_data()
    {
        // Each row names the server mode, whether an account is given and with which password, and
        // the progress step at which to cancel. It also gives what the first run has sent, printed
        // and failed when it stops, and the start of its reason.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<QStringList>("firstSent");
        QTest::addColumn<int>("firstPrinted");
        QTest::addColumn<int>("firstFailed");
        QTest::addColumn<QString>("reason");
        // Letters go first, then messages by name: Ana, Rosa (refused), Rui.
        // The progress counts the 2 letters, then the messages.
        QTest::newRow("connection lost after one message")
            << "dropafter:1" << true << kSmtpPassword << -1 << QStringList{"ana@exemplo.pt"} << 2 << 1
            << "A ligação ao servidor de correio perdeu-se";
        // In dropafter:1 the server accepts one message; the refused address then fails and the
        // next send finds the connection gone. A refused login still comes after the two letters,
        // so both are printed.
        QTest::newRow("login refused") << "normal" << true << "senha-errada" << -1 << QStringList{} << 2 << 0
                                       << "Impossível estabelecer ligação ao servidor de correio";
        // Cancelling at step 3, after the two letters and the first message, stops before the
        // refused address is tried.
        QTest::newRow("cancelled after one message")
            << "normal" << true << kSmtpPassword << 3 << QStringList{"ana@exemplo.pt"} << 2 << 0 << "Cancelado";
        // With no account the run stops before doing anything, letters included.
        QTest::newRow("no account") << "normal" << false << QString() << -1 << QStringList{} << 0 << 0
                                    << "Não há nenhuma conta de correio";
    }
    void stoppedRunIsContinuedByTheNext()
    {
        QFETCH(QString, mode);
        QFETCH(bool, account);
        QFETCH(QString, password);
        QFETCH(int, cancelAt);
        QFETCH(QStringList, firstSent);
        QFETCH(int, firstPrinted);
        QFETCH(int, firstFailed);
        QFETCH(QString, reason);
        ModuleFixture f;
        // The club has no stored account; the account, if any, is passed to RunReminders directly.
        const Club c = makeClub(f, false);
        const std::optional<MailAccount> from = account ? std::optional<MailAccount>(MailAccount{kSmtpUser, password})
                                                        : std::nullopt;

        const QString firstOut = newFolder("recebidas");
        {
            // The first server lives only in this block, so it is gone before the second run
            // starts.
            SmtpsServer server(dir_.path(), firstOut, mode);
            QVERIFY(server.port() > 0);
            server.useForSending(dir_.path());
            prompt::ProgressScript script;
            // The progress reports a cancel at that step; rows that stop for another reason pass
            // -1.
            script.cancelAt(cancelAt);
            WorkProgress progress(QStringLiteral("Avisos de quotas"), 0, true);
            const ReminderRunResult run = RunReminders(f.dm(), ClubReminderChoice(f.dm(), 1), 0,
                                                       dir_.filePath(QStringLiteral("cartas%1.pdf").arg(folders_)),
                                                       &progress, from);
            QVERIFY(run.stopped);
            QVERIFY2(run.stopReason.startsWith(reason), qPrintable(run.stopReason));
            // The reason repeats neither password, right or wrong.
            QVERIFY2(!run.stopReason.contains(kSmtpPassword) && !run.stopReason.contains("senha-errada"),
                     qPrintable(run.stopReason));
            QCOMPARE(run.sent, int(firstSent.size()));
            QCOMPARE(run.printed, firstPrinted);
            QCOMPARE(run.failed, firstFailed);
        }
        QCOMPARE(RecipientsIn(ReceivedIn(firstOut)), firstSent);
        // What the first run did stays recorded; c.rui, never reached, has no record.
        QCOMPARE(LastOutcome(f.dm(), c.ana), firstSent.isEmpty() ? "-" : ReminderSent);
        QCOMPARE(LastOutcome(f.dm(), c.rui), "-");
        QCOMPARE(LastOutcome(f.dm(), c.rosa), firstFailed ? ReminderFailed : "-");
        QCOMPARE(LastOutcome(f.dm(), c.ze), firstPrinted ? ReminderPrinted : "-");

        const QString secondOut = newFolder("recebidas");
        SmtpsServer server(dir_.path(), secondOut);
        QVERIFY(server.port() > 0);
        server.useForSending(dir_.path());
        // The second run has a normal server and the right account.
        const ReminderRunResult next = RunReminders(f.dm(), ClubReminderChoice(f.dm(), 1), 0,
                                                    dir_.filePath(QStringLiteral("cartas%1.pdf").arg(folders_)),
                                                    nullptr, MailAccount{kSmtpUser, kSmtpPassword});
        QVERIFY2(!next.stopped, qPrintable(next.stopReason));
        // Only the letters not yet printed are printed now.
        QCOMPARE(next.printed, 2 - firstPrinted);
        QCOMPARE(next.failed, 1); // Rosa
        QStringList all = firstSent + RecipientsIn(ReceivedIn(secondOut));
        all.sort();
        // Across both runs each owing address was reached exactly once, and each member holds a
        // single record.
        QCOMPARE(all, (QStringList{"ana@exemplo.pt", "rui@exemplo.pt"}));
        for (qint64 member : {c.ana, c.rui})
            QCOMPARE(MemberReminders(f.dm(), member).size(), 1);
    }

    // Stops the shared installation once all tests are done.
    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

QTEST_MAIN(TestReminderRun)
#include "tst_reminder_run.moc"
