// `tesselmar avisos` as a script meets it, beside the windows: the list it
// prints changes nothing; --enviar sends through a real TLS server on
// loopback, writes the letters and records them, and its exit status says
// whether every reminder went.
#include "app/instance_lock.h"
#include "support/command_run.h"
#include "support/smtps_test_server.h"
#include "support/test_installation.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the real `tesselmar avisos` program against a small club written straight into the test
// installation's database, holding the windows' instance lock so the command runs beside them.
// Each test starts from the same club, because init resets and refills it, and then reads the
// command's stdout, stderr and exit status and counts rows in aviso_socio and emails. The sending
// test starts a TLS mail server on loopback that writes each accepted message as an .eml file,
// then ends it to see a run stop. Year is last year, so every seeded due month is in the past
// whatever today's date.
const QString Year = QString::number(QDate::currentDate().year() - 1);

// Splits on newlines and drops empty pieces, so a trailing newline or blank line adds no element
// to the lists being compared.
QStringList Lines(const QString &text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// The names of the members the list says are reminded (the lines before
// "Ficam de fora").
QStringList Going(const QString &out)
{
    QStringList names;
    for (const QString &line : Lines(out)) {
        // The excluded members are indented too, so the loop stops at this heading to keep them
        // from counting as going.
        if (line.startsWith(QStringLiteral("Ficam de fora")))
            break;
        if (line.startsWith(QStringLiteral("  ")))
            names << line.trimmed().section(QStringLiteral(" | "), 0, 0).section(QLatin1Char(' '), 2); // after "Nº n"
    }
    return names;
}

// Counts the .eml files the loopback server wrote into a folder, one for each message it accepted.
int Received(const QString &folder) { return int(QDir(folder).entryList({QStringLiteral("*.eml")}).size()); }

} // namespace

class TestRemindersCommand : public QObject {
    Q_OBJECT

    TestInstallation &inst() { return TestInstallation::instance(); }

    // Ana (e-mail) and Rui (no e-mail) owe sailing dues of last year; Eva
    // was reminded 3 days ago; Rita is disabled; Zé owes rowing only.
    void makeClub()
    {
        // The debts add up to the list's header: Ana's unpaid October 12,50 plus the 7,50 left of
        // November make her 20,00, Rui owes 10,00 and Zé 6,00, so 36,00 € over three members.
        ds::Connection &db = inst().db();
        db.exec("INSERT INTO associacao (id, nome) VALUES (1, 'Clube Naval')");
        db.exec("INSERT INTO modalidade (id, id_assoc, nome) VALUES (1, 1, 'MODALIDADE GERAL'), (2, 1, 'Vela'), "
                "(3, 1, 'Remo')");
        // Rita's row has enabled = 1, and the expected list leaves her out as "sócio desactivado".
        // Rui's e-mail is NULL, which sends him to a letter instead of a message.
        db.exec("INSERT INTO socio (id, codigo_interno, nome, email, divida, enabled) VALUES "
                "(1, '1', 'Ana Lopes', 'ana@exemplo.pt', 20, 0), (2, '2', 'Rui Matos', NULL, 10, 0), "
                "(3, '3', 'Eva Neves', 'eva@exemplo.pt', 8, 0), (4, '4', 'Rita Gil', 'rita@exemplo.pt', 10, 1), "
                "(5, '5', 'Zé Pinto', 'ze@exemplo.pt', 6, 0)");
        db.exec("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, divida, total_pago) VALUES "
                "(1, 2, 1, 20, 5), (1, 2, 2, 10, 0), (1, 2, 3, 8, 0), (1, 2, 4, 10, 0), (1, 3, 5, 6, 0)");
        // ?1 is replaced as text with Year before the statement runs, not bound as a parameter, so
        // every due falls in a month of last year.
        db.exec(
            QStringLiteral("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, ano, mes, mes_num, montante, "
                           "total_pago, total_divida, desconto, total_total, enabled) VALUES "
                           "(1, 2, 1, ?1, 'Outubro', 10, 12.5, 0, 12.5, 0, 12.5, 0), "
                           "(1, 2, 1, ?1, 'Novembro', 11, 12.5, 5, 7.5, 0, 12.5, 0), "
                           "(1, 2, 2, ?1, 'Dezembro', 12, 10, 0, 10, 0, 10, 0), "
                           "(1, 2, 3, ?1, 'Janeiro', 1, 8, 0, 8, 0, 8, 0), "
                           "(1, 2, 4, ?1, 'Fevereiro', 2, 10, 0, 10, 0, 10, 0), "
                           "(1, 3, 5, ?1, 'Março', 3, 6, 0, 6, 0, 6, 0)")
                .replace(QStringLiteral("?1"), Year));
        // Eva's earlier reminder is dated three days ago, which the list reports as "avisado há 3
        // dias" and excludes. It is also the one aviso_socio row the tests count before any
        // sending.
        db.exec("INSERT INTO aviso_socio (id_socio, data, nivel, canal, destino, montante_centimos, meses, "
                "resultado) VALUES (3, ?, 1, 'email', 'eva@exemplo.pt', 800, 1, 'enviado')",
                {QDate::currentDate().addDays(-3)});
        // Gives the command a mail account with the test server's user and password, so --enviar
        // has credentials to log in with.
        db.exec("INSERT INTO gmail_account (gmail, password, enabled) VALUES (?, ?, 0)", {kSmtpUser, kSmtpPassword});
    }

    int scalar(const char *sql)
    {
        // Returns the first column of the first row as an int, or -1 when the query yields no row.
        QSqlQuery q = inst().db().exec(QString::fromUtf8(sql));
        return q.next() ? q.value(0).toInt() : -1;
    }

    QTemporaryDir dir_;
    int folders_ = 0;

    QString newFolder()
    {
        // Each call makes a new numbered folder (recebidas1, recebidas2, ...) under the temporary
        // directory, so counts of received messages never mix between servers.
        const QString path = dir_.filePath(QStringLiteral("recebidas%1").arg(++folders_));
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The certificate is written into dir_, the same folder later handed to SmtpsServer and
        // useForSending.
        QVERIFY(MakeTestCertificate(dir_.path()));
        inst();
    }
    void init()
    {
        // Activating and resetting before makeClub means each test sees only this club, with no
        // reminders recorded by an earlier test.
        inst().activate();
        inst().reset();
        makeClub();
    }

    void listShowsWhoAndWhyAndChangesNothing()
    {
        // The lock is taken as the windows take it; the command must still run and succeed while
        // it is held.
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const CommandResult r = RunTesselmar({"avisos"}, inst().folder());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // The date expected for Eva is the same three-days-ago date makeClub stored, formatted
        // dd/MM/yyyy.
        const QString lastReminder = QDate::currentDate().addDays(-3).toString("dd/MM/yyyy");
        QCOMPARE(
            Lines(r.out),
            (QStringList{
                "Aviso de nível 1: 3 sócios a avisar (2 por e-mail, 1 por carta), 36,00 € em dívida.",
                "  Nº 1 Ana Lopes | ana@exemplo.pt | 20,00 € | 10/" + Year + " e 11/" + Year + " | último aviso: nenhum",
                "  Nº 2 Rui Matos | carta | 10,00 € | 12/" + Year + " | último aviso: nenhum",
                "  Nº 5 Zé Pinto | ze@exemplo.pt | 6,00 € | 03/" + Year + " | último aviso: nenhum",
                "Ficam de fora: 2 sócios.",
                "  Nº 3 Eva Neves | não: avisado há 3 dias | 8,00 € | 01/" + Year + " | último aviso: " + lastReminder,
                "  Nº 4 Rita Gil | não: sócio desactivado | 10,00 € | 02/" + Year + " | último aviso: nenhum",
                "Nada foi enviado nem registado; com --enviar os avisos são enviados e registados."}));
        // Listing writes nothing: only Eva's seeded reminder remains, and no e-mail is queued.
        QCOMPARE(scalar("SELECT COUNT(*) FROM aviso_socio"), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM emails"), 0);
    }

    void choicesNarrowTheList_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("going");
        QTest::newRow("every activity") << QStringList{} << QStringList{"Ana Lopes", "Rui Matos", "Zé Pinto"};
        QTest::newRow("rowing") << QStringList{"--modalidade", "3"} << QStringList{"Zé Pinto"};
        // Rita comes before Rui here, so the names are in name order, not member-number order.
        QTest::newRow("disabled included")
            << QStringList{"--incluir-desactivados"} << QStringList{"Ana Lopes", "Rita Gil", "Rui Matos", "Zé Pinto"};
        // Only reminders that failed are candidates, and the one recorded, Eva's, was sent, so
        // nobody is listed.
        QTest::newRow("failed only") << QStringList{"--falhados"} << QStringList{};
        // No debt here is 2000 days old.
        QTest::newRow("old debts only") << QStringList{"--dias", "2000"} << QStringList{};
        QTest::newRow("level 3") << QStringList{"--nivel", "3"} << QStringList{"Ana Lopes", "Rui Matos", "Zé Pinto"};
    }
    void choicesNarrowTheList()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, going);
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const CommandResult r = RunTesselmar(QStringList{"avisos"} + args, inst().folder());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QCOMPARE(Going(r.out), going);
    }

    void wrongChoices_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Usage errors end with status 2; an activity id that does not exist ends with 1.
        QTest::newRow("level 4") << QStringList{"--nivel", "4"} << 2 << "O nível do aviso (--nivel) é 1, 2 ou 3.";
        QTest::newRow("days not a number") << QStringList{"--dias", "muitos"} << 2 << "--dias é o número de dias";
        QTest::newRow("letters without sending")
            << QStringList{"--cartas", "cartas.pdf"} << 2 << "--cartas só serve com --enviar.";
        QTest::newRow("letters not a PDF")
            << QStringList{"--enviar", "--cartas", "cartas.txt"} << 2 << "deve terminar em .pdf";
        QTest::newRow("unknown activity") << QStringList{"--modalidade", "99"} << 1 << "A modalidade 99 não existe.";
    }
    void wrongChoices()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const CommandResult r = RunTesselmar(QStringList{"avisos"} + args, inst().folder());
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Nothing reaches stdout, and no reminder is recorded, whatever the refusal.
        QVERIFY(r.out.isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM aviso_socio"), 1);
    }

    // Everything went: 0, the counts and the letters' file; nothing left:
    // 0 again, nothing sent; a refused recipient: 1 with the server's words;
    // no server: 1 with the reason, and nothing recorded for it.
    void sendingEndsWithWhetherAllWent()
    {
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        // The server writes every message it accepts into this folder.
        const QString out = newFolder();
        {
            SmtpsServer server(dir_.path(), out);
            QVERIFY(server.port() > 0);
            server.useForSending(dir_.path());

            // Ana and Zé go by e-mail and Rui, with no address, goes on the letters' PDF. Eva,
            // reminded three days ago, and Rita, disabled, are not sent.
            const CommandResult all = RunTesselmar({"avisos", "--enviar"}, inst().folder());
            QCOMPARE(all.status, 0);
            QVERIFY2(all.err.isEmpty(), qPrintable(all.err));
            const QString letters = QDir(inst().folder())
                                        .filePath("AppData/avisos/cartas_" +
                                                  QDate::currentDate().toString("yyyy-MM-dd") + ".pdf");
            // The letters' file is printed as an absolute path under AppData/avisos in the
            // installation folder, named with today's date.
            QCOMPARE(Lines(all.out), (QStringList{"Enviados por e-mail: 2", "Cartas: 1",
                                                  QFileInfo(letters).absoluteFilePath(), "Falhados: 0"}));
            QVERIFY(PdfText(letters).contains("Rui Matos"));
            QCOMPARE(Received(out), 2);
            // The e-mails give two 'enviado' rows dated today, Rui's letter gives one 'impresso'
            // row, and each message sent gives one emails row.
            QCOMPARE(scalar("SELECT COUNT(*) FROM aviso_socio WHERE data = CURDATE() AND resultado = 'enviado'"), 2);
            QCOMPARE(scalar("SELECT COUNT(*) FROM aviso_socio WHERE resultado = 'impresso' AND id_socio = 2"), 1);
            QCOMPARE(scalar("SELECT COUNT(*) FROM emails"), 2);

            // A second run on the same day finds everyone just reminded. Nothing is sent, and the
            // named letters' file is never created because there are no letters.
            const CommandResult none = RunTesselmar({"avisos", "--enviar", "--cartas", dir_.filePath("nenhuma.pdf")},
                                                    inst().folder());
            QCOMPARE(none.status, 0);
            QCOMPARE(Lines(none.out), (QStringList{"Enviados por e-mail: 0", "Cartas: 0", "Falhados: 0"}));
            QVERIFY(!QFile::exists(dir_.filePath("nenhuma.pdf")));
            QCOMPARE(Received(out), 2);

            // Eva gets an address the server refuses with 550, and her earlier reminder is
            // deleted, so she is due again and is the only one this run tries.
            inst().db().exec("UPDATE socio SET email = 'recusado.eva@exemplo.pt' WHERE id = 3");
            inst().db().exec("DELETE FROM aviso_socio WHERE id_socio = 3");
            const CommandResult refused = RunTesselmar({"avisos", "--enviar"}, inst().folder());
            QCOMPARE(refused.status, 1);
            QCOMPARE(Lines(refused.out), (QStringList{"Enviados por e-mail: 0", "Cartas: 0", "Falhados: 1"}));
            QVERIFY2(refused.err.startsWith("tesselmar: Falhou: Eva Neves <recusado.eva@exemplo.pt>: 550"),
                     qPrintable(refused.err));
            // A refused recipient is still recorded, as 'falhou', which is what --falhados selects
            // below.
            QCOMPARE(scalar("SELECT COUNT(*) FROM aviso_socio WHERE id_socio = 3 AND resultado = 'falhou'"), 1);
        }

        // The server gone: the run stops on the first message.
        inst().db().exec("UPDATE socio SET email = 'eva@exemplo.pt' WHERE id = 3");
        // With the server's block ended, the port is set to a free one that nothing listens on, so
        // the connection fails.
        qputenv("TESSELMAR_SMTP_PORT", QByteArray::number(FreeLocalPort()));
        // --falhados picks Eva's 'falhou' record, and the failed connection stops the run before
        // anything is sent.
        const CommandResult down = RunTesselmar({"avisos", "--enviar", "--falhados"}, inst().folder());
        QCOMPARE(down.status, 1);
        QVERIFY2(down.err.contains("tesselmar: Impossível estabelecer ligação ao servidor de correio"),
                 qPrintable(down.err));
        QVERIFY2(down.err.contains("Nada foi enviado nem registado."), qPrintable(down.err));
        // The error text must not carry the account's password.
        QVERIFY(!down.err.contains(kSmtpPassword));
        // Eva still has only her 'falhou' row: a run that could not connect records nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM aviso_socio WHERE id_socio = 3"), 1);
    }

    // Stops the installation's server once every test has run.
    void cleanupTestCase() { inst().stop(); }
};

QTEST_MAIN(TestRemindersCommand)
#include "tst_reminders_command.moc"
