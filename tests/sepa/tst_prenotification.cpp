// Telling a collection's debtors of the coming debit, against a real SMTP
// server with TLS on loopback: a message to each debtor with a valid
// address carrying the amount, the date, the mandate reference, the
// creditor identifier and the account's last digits; a letter for each of
// the others; every debtor told recorded on the line, the messages in the
// mail log; a refused address failing only that debtor, a lost connection
// stopping the run, and the next run telling only those left.
#include "data/sepa_collections.h"
#include "domain/sepa_rules.h"
#include "mail/mail_message.h"
#include "platform/dataset/format.h"
#include "sepa/prenotification.h"
#include "support/command_run.h"
#include "support/module_fixture.h"
#include "support/smtps_test_server.h"
#include "support/test_installation.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int Year = QDate::currentDate().year() - 1;
const QString CreditorId = QStringLiteral("PT73ZZZ123456");

QStringList ReceivedRecipients(const QString &folder)
{
    QStringList out;
    for (int n = 1; QFile::exists(QDir(folder).filePath(QStringLiteral("%1.eml").arg(n))); ++n)
        out << QString::fromUtf8(ReadAll(QDir(folder).filePath(QStringLiteral("%1.rcpt").arg(n)))).trimmed();
    return out;
}

QByteArray Received(const QString &folder, int n)
{
    return ReadAll(QDir(folder).filePath(QStringLiteral("%1.eml").arg(n)));
}

// The pre-notice of each line, by member name.
QMap<QString, QString> Notices(TDMDB &dm, qint64 collection)
{
    QMap<QString, QString> out;
    for (const CollectionLine &l : CollectionLines(dm, collection))
        out[l.memberName] = l.prenotice.section(QLatin1Char(' '), 0, 0);
    return out;
}

} // namespace

class TestPrenotification : public QObject {
    Q_OBJECT

    // Five members with a signed mandate owe last year's dues: Ana and Rui
    // have an address, Rosa's is refused by the server, Zé has none (his
    // mother pays) and Lia's is no address. Returns the collection made.
    static qint64 makeCollection(ModuleFixture &f, const QString &xml)
    {
        f.addAssociation();
        f->_db.exec("UPDATE associacao SET morada = 'Rua do Cais 1', codigo_postal = '2520-000', localidade = "
                    "'Peniche', iban = 'PT50000700000000000012345', sepa_id_credor = ?",
                    {CreditorId});
        const qint64 sailing = f.addActivity("Vela");
        struct Member {
            const char *name, *email, *debtor, *iban;
            int month;
            double amount, paid;
        };
        const Member members[] = {
            {"Ana Lopes", "ana@exemplo.pt", "Ana Lopes", "PT50003300004567890123437", 1, 12.5, 0},
            {"Rui Matos", "rui@exemplo.pt", "Rui Matos", "PT50003501230000123456777", 3, 17.5, 0},
            {"Rosa Dias", "recusado.rosa@exemplo.pt", "Rosa Dias", "PT50001000001234567890143", 4, 9, 0},
            {"Zé Pinto", nullptr, "Maria Pinto", "PT50000700001111222233387", 5, 6, 0},
            {"Lia Sousa", "lia.sousa no clube", "Lia Sousa", "PT50000201231234567890154", 6, 15, 0},
        };
        int n = 0;
        for (const Member &m : members) {
            const qint64 id = f.addMember(QString::fromUtf8(m.name));
            f.addEnrolment(sailing, id);
            f.selectEnrolment(sailing, id);
            f.addDue(Year, m.month, m.amount, m.paid);
            if (n == 0)
                f.addDue(Year, 2, 12.5, 5); // Ana owes 20,00 € in all
            ++n;
            f->_db.exec("UPDATE socio SET codigo_interno = ?, email = ?, morada = 'Rua Direita 5', codigo_postal = "
                        "'2520-100', localidade = 'Peniche' WHERE id = ?",
                        {QString::number(n), m.email ? QVariant(QString::fromUtf8(m.email)) : QVariant(), id});
            f->_db.exec("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, referencia, data_assinatura, tipo, "
                        "usado) VALUES (?, ?, ?, ?, ?, 'RCUR', 0)",
                        {id, QString::fromUtf8(m.debtor), QString::fromLatin1(m.iban), QStringLiteral("CN-%1-1").arg(n),
                         QDate(Year, 1, 10)});
        }
        const CreatedCollection made = CreateCollection(
            f.dm(), {NextTarget2BusinessDay(QDate::currentDate()), Year, 12, 0}, xml);
        if (made.id == 0 || made.debits != 5)
            qWarning("collection not made: %s", qPrintable(made.error));
        return made.id;
    }
    static void addAccount(ModuleFixture &f)
    {
        f->_db.exec("INSERT INTO gmail_account (gmail, password, enabled) VALUES (?, ?, 0)",
                    {kSmtpUser, kSmtpPassword});
    }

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
        QVERIFY(MakeTestCertificate(dir_.path()));
        TestInstallation::instance();
    }
    void init() { TestInstallation::instance().reset(); }

    // Ana and Rui get a message with their own debit; Zé and Lia a letter
    // page each; Rosa's address is refused and only she stays to tell;
    // every debtor told is recorded, the messages in the mail log; the
    // next run tells Rosa alone.
    void debtorsAreToldOnceEach()
    {
        ModuleFixture f;
        const qint64 collection = makeCollection(f, dir_.filePath("cobranca1.xml"));
        QVERIFY(collection > 0);
        addAccount(f);
        const QDate date = FindCollection(f.dm(), collection)->collectionDate;
        const QString out = newFolder("recebidas");
        SmtpsServer server(dir_.path(), out);
        QVERIFY(server.port() > 0);
        server.useForSending(dir_.path());
        const QString letters = dir_.filePath("pre_avisos.pdf");

        const PrenoticePlan plan = PlanPrenotices(f.dm(), collection);
        QCOMPARE(plan.email, 3);
        QCOMPARE(plan.letter, 2);

        const PrenoticeResult run = SendPrenotices(f.dm(), collection, letters, nullptr);
        QVERIFY2(!run.stopped, qPrintable(run.stopReason));
        QCOMPARE(run.sent, 2);
        QCOMPARE(run.printed, 2);
        QCOMPARE(run.failed, 1);
        QVERIFY2(run.failures.join(' ').contains("Rosa Dias"), qPrintable(run.failures.join('\n')));
        QCOMPARE(run.lettersPdf, QFileInfo(letters).absoluteFilePath());

        QCOMPARE(ReceivedRecipients(out), (QStringList{"ana@exemplo.pt", "rui@exemplo.pt"}));
        struct Expected {
            const char *debtor, *amount, *reference, *lastDigits, *other;
        };
        const Expected expected[] = {{"Ana Lopes", "20,00 €", "CN-1-1", "3437", "17,50 €"},
                                     {"Rui Matos", "17,50 €", "CN-2-1", "6777", "20,00 €"}};
        for (int i = 0; i < 2; ++i) {
            const QByteArray message = Received(out, i + 1);
            QVERIFY(message.contains(EncodeHeaderText(PrenoticeSubject("Clube Naval"))));
            const QString body = QString::fromUtf8(AttachmentAfter(message, "Content-Type: text/plain"));
            const Expected &e = expected[i];
            for (const QString &part :
                 {QStringLiteral("Caro(a) %1,").arg(QString::fromUtf8(e.debtor)),
                  QStringLiteral("Valor: %1").arg(QString::fromUtf8(e.amount)),
                  QStringLiteral("Data do débito: %1").arg(DateText(date)),
                  QStringLiteral("Referência da autorização: %1").arg(QString::fromLatin1(e.reference)),
                  QStringLiteral("Identificador do credor: %1").arg(CreditorId),
                  QStringLiteral("IBAN terminado em %1").arg(QString::fromLatin1(e.lastDigits))})
                QVERIFY2(body.contains(part), qPrintable(part + "\n---\n" + body));
            QVERIFY2(!body.contains(QString::fromUtf8(e.other)), qPrintable(body));
        }

        QCOMPARE(PdfPages(letters), 2);
        const QString text = PdfText(letters).simplified();
        for (const QString &part :
             {QStringLiteral("Zé Pinto"), QStringLiteral("Lia Sousa"), QStringLiteral("Rua Direita 5"),
              QStringLiteral("Valor: 6,00 €"), QStringLiteral("Valor: 15,00 €"), QStringLiteral("Conta de Maria Pinto"),
              QStringLiteral("terminado em 3387"), QStringLiteral("CN-4-1"), QStringLiteral("CN-5-1"), CreditorId,
              QStringLiteral("Data do débito: %1").arg(DateText(date))})
            QVERIFY2(text.contains(part), qPrintable(part + "\n---\n" + text));
        for (const char *name : {"Ana Lopes", "Rui Matos", "Rosa Dias"})
            QVERIFY2(!text.contains(QString::fromUtf8(name)), name);

        const QMap<QString, QString> told{{"Ana Lopes", "email"},
                                          {"Rui Matos", "email"},
                                          {"Rosa Dias", ""},
                                          {QStringLiteral("Zé Pinto"), "carta"},
                                          {"Lia Sousa", "carta"}};
        QCOMPARE(Notices(f.dm(), collection), told);
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(CONCAT(email_destino, ' ', assunto_detalhe) ORDER BY id) FROM emails")
                     .toString(),
                 "ana@exemplo.pt Pagamento de Quota,rui@exemplo.pt Pagamento de Quota");

        // Those told are not told again; Rosa is tried again.
        const PrenoticeResult again = SendPrenotices(f.dm(), collection, dir_.filePath("outra.pdf"), nullptr);
        QCOMPARE(again.sent, 0);
        QCOMPARE(again.printed, 0);
        QCOMPARE(again.failed, 1);
        QVERIFY(again.lettersPdf.isEmpty());
        QVERIFY(!QFile::exists(dir_.filePath("outra.pdf")));
        QCOMPARE(ReceivedRecipients(out).size(), 2);
    }

    // No account: nothing goes and nothing is recorded. A connection lost
    // during the first message stops the run with the letters written and
    // recorded and no message recorded; the next run sends the messages
    // alone. A cancelled collection's debtors are not told.
    void stoppedRunLeavesTheRestForTheNext()
    {
        ModuleFixture f;
        const qint64 collection = makeCollection(f, dir_.filePath("cobranca2.xml"));
        QVERIFY(collection > 0);

        const PrenoticeResult noAccount = SendPrenotices(f.dm(), collection, dir_.filePath("sem_conta.pdf"), nullptr);
        QVERIFY(noAccount.stopped);
        QVERIFY2(noAccount.stopReason.contains("conta de correio"), qPrintable(noAccount.stopReason));
        QVERIFY(!QFile::exists(dir_.filePath("sem_conta.pdf")));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM sepa_cobranca_linha WHERE pre_aviso_canal IS NOT NULL").toInt(), 0);
        addAccount(f);

        {
            const QString out = newFolder("cortada");
            SmtpsServer server(dir_.path(), out, "drop");
            QVERIFY(server.port() > 0);
            server.useForSending(dir_.path());
            const PrenoticeResult cut = SendPrenotices(f.dm(), collection, dir_.filePath("cartas2.pdf"), nullptr);
            QVERIFY(cut.stopped);
            QVERIFY2(cut.stopReason.contains("servidor de correio"), qPrintable(cut.stopReason));
            QCOMPARE(cut.printed, 2);
            QCOMPARE(cut.sent, 0);
            const QMap<QString, QString> told{{"Ana Lopes", ""},
                                              {"Rui Matos", ""},
                                              {"Rosa Dias", ""},
                                              {QStringLiteral("Zé Pinto"), "carta"},
                                              {"Lia Sousa", "carta"}};
            QCOMPARE(Notices(f.dm(), collection), told);
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM emails").toInt(), 0);
        }

        const QString out = newFolder("depois");
        SmtpsServer server(dir_.path(), out);
        QVERIFY(server.port() > 0);
        server.useForSending(dir_.path());
        const PrenoticeResult next = SendPrenotices(f.dm(), collection, dir_.filePath("cartas3.pdf"), nullptr);
        QCOMPARE(next.printed, 0);
        QCOMPARE(next.sent, 2);
        QCOMPARE(ReceivedRecipients(out), (QStringList{"ana@exemplo.pt", "rui@exemplo.pt"}));
        QVERIFY(!QFile::exists(dir_.filePath("cartas3.pdf")));

        QCOMPARE(CancelCollection(f.dm(), collection), QString());
        QVERIFY(!PlanPrenotices(f.dm(), collection).refusal.isEmpty());
        const PrenoticeResult cancelled = SendPrenotices(f.dm(), collection, QString(), nullptr);
        QVERIFY(cancelled.stopped);
        QVERIFY2(cancelled.stopReason.contains("anulada"), qPrintable(cancelled.stopReason));
        QCOMPARE(cancelled.sent + cancelled.failed + cancelled.printed, 0);
    }
};

QTEST_MAIN(TestPrenotification)
#include "tst_prenotification.moc"
