// A program folder prepared by the real tesselmar-setup: the schema as the
// server reports it, the accounts, and that running it again keeps the data.
#include "app/server_switch.h"
#include "data/payment_means.h"
#include "data/schema.h"
#include "domain/password_hash.h"
#include "platform/globals.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"
#include "support/read_only_folder.h"
#include "support/test_installation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Every slot works on the one installation from TestInstallation; init makes it active again
// before each slot, because some slots point the program at other folders, and cleanupTestCase
// stops its server at the end.
class TestProvision : public QObject {
    Q_OBJECT

    ds::Connection &db() { return TestInstallation::instance().db(); }

    // Runs on the shared installation's connection.
    QStringList column(const QString &sql, const QVariantList &binds = {}) { return column(db(), sql, binds); }
    // Collects the first column of every row as text, in the order the server returns it; a query
    // with no rows gives an empty list, and an error from exec propagates as the exception exec
    // throws.
    static QStringList column(ds::Connection &on, const QString &sql, const QVariantList &binds = {})
    {
        QStringList out;
        QSqlQuery q = on.exec(sql, binds);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    // Creates the shared installation before the first slot runs.
    void initTestCase() { TestInstallation::instance(); }
    // Makes the shared installation the active one again, because twoSetupsSideBySide and
    // setupMakesAFolderThatDoesNotExist point the program at other folders while they run.
    void init() { TestInstallation::instance().activate(); }

    // Runs first, before any test empties the tables.
    void newInstallationHasTheDefaultAccountAndOnlyOurRootAccounts()
    {
        // The default user's password is stored as a hash, to be changed
        // at the first login.
        QSqlQuery q = db().exec("SELECT login, password, nivel_acesso, mudar_password FROM utilizadores");
        // Exactly one user row is expected: this next() must succeed and the last one must fail.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("vorel"));
        // The stored value must be a hash that verifies against the login itself as the password,
        // so login vorel has password vorel.
        QVERIFY(IsPasswordHash(q.value(1).toString()));
        QVERIFY(VerifyPassword("vorel", q.value(1).toString()));
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 1);
        QVERIFY(!q.next());
        // A new club's first payment finds the usual means of payment.
        QCOMPARE(column("SELECT nome FROM pagamento_tipo ORDER BY id"), UsualPaymentMeans());

        // The program's own account, its password only in the owner-only
        // option file; it reaches the program's database and nothing else.
        QFile ini(ServerIniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString iniText = QString::fromUtf8(ini.readAll());
        // The option file holds both accounts; ParseServerAccount picks the program's own, and the
        // own flag must be set on it.
        const ServerAccount own = ParseServerAccount(iniText);
        QVERIFY(own.own);
        QCOMPARE(own.user, QString("tesselmar"));
        // The generated password is 24 characters, and the administrator's below has the same
        // length.
        QCOMPARE(own.password.size(), 24);
        QCOMPARE(db().params().user, QString("tesselmar"));
        // The program's account is refused the server's user table, and exec throws ds::DbError
        // rather than returning no rows.
        QVERIFY_THROWS_EXCEPTION(ds::DbError, db().exec("SELECT COUNT(*) FROM mysql.user"));
        const QString grants = column("SHOW GRANTS").join('\n');
        // The grants must name the tesselmar schema and must not include every privilege on every
        // schema.
        QVERIFY2(grants.contains("ON `tesselmar`.*") && !grants.contains("ALL PRIVILEGES ON *.*"), qPrintable(grants));

        // The administrator: our three root accounts only, none with the
        // fixed password of earlier versions, which opens nothing.
        const QString admin = ParseAdminAccount(iniText).password;
        QCOMPARE(admin.size(), 24);
        // A separately named connection, so the shared one stays open as it was; it copies the
        // shared parameters and swaps in root and the administrator password.
        ds::Connection root("provision-admin");
        ds::ConnectionParams p = db().params();
        p.user = "root";
        p.password = admin;
        root.setParams(p);
        root.open();
        QSqlQuery h = root.exec("SELECT Host FROM mysql.user WHERE User = 'root' ORDER BY Host");
        QStringList hosts;
        while (h.next())
            hosts << h.value(0).toString();
        // The hosts come back sorted, so the comparison needs exactly these three and no other
        // root host.
        QCOMPARE(hosts, QStringList({"127.0.0.1", "::1", "localhost"}));
        // Counts the accounts whose stored hash equals the hash of the fixed password; zero means
        // none of them keeps it.
        QSqlQuery fixed = root.exec("SELECT COUNT(*) FROM mysql.user WHERE authentication_string = PASSWORD('kqzt')");
        QVERIFY(fixed.next());
        QCOMPARE(fixed.value(0).toInt(), 0);
        root.close();
        // Both the administrator name and the program's name are tried with the fixed password,
        // and open must throw for each.
        for (const char *user : {"root", "tesselmar"}) {
            ds::Connection attempt(QString("provision-") + user);
            p.user = QString::fromLatin1(user);
            p.password = "kqzt";
            p.socket.clear(); // over TCP, as any local account could
            attempt.setParams(p);
            QVERIFY_THROWS_EXCEPTION(ds::DbError, attempt.open());
        }
    }

    void everyTableHasItsColumnsInOrderWithNotNullFlags()
    {
        // Only tables in the tesselmar schema that use InnoDB and the utf8mb4_unicode_ci collation
        // are counted, so a table with another engine or collation makes the count fall short of
        // SchemaTables.
        const QStringList tables = column("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                          "'tesselmar' AND ENGINE = 'InnoDB' AND TABLE_COLLATION = "
                                          "'utf8mb4_unicode_ci'");
        QCOMPARE(tables.size(), SchemaTables().size());
        for (const TableDef &t : SchemaTables()) {
            QVERIFY2(tables.contains(t.name), qPrintable(t.name));
            // Columns come back in their declared order, so each ColumnDef is matched by position:
            // a renamed, reordered or missing column fails at that index.
            QSqlQuery q = db().exec("SELECT COLUMN_NAME, IS_NULLABLE, COLUMN_KEY FROM information_schema.COLUMNS "
                                    "WHERE TABLE_SCHEMA = 'tesselmar' AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                                    {t.name});
            for (const ColumnDef &c : t.columns) {
                QVERIFY2(q.next(), qPrintable(t.name + "." + c.name));
                QCOMPARE(q.value(0).toString(), c.name);
                // IS_NULLABLE is NO for exactly the columns the schema declares not null.
                QCOMPARE(q.value(1).toString() == "NO", c.notNull);
                // Every column named id must carry the primary key mark, and no other column may.
                QCOMPARE(q.value(2).toString() == "PRI", c.name == "id");
            }
            // A column the server has beyond the schema definition fails here.
            QVERIFY2(!q.next(), qPrintable(t.name + " has more columns"));
        }
    }

    // Each row names one column and the exact strings information_schema reports, display width
    // included, such as int(11) for socio.id.
    void columnTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<QString>("extra");
        QTest::newRow("key") << "socio" << "id" << "int" << "int(11)" << "auto_increment";
        QTest::newRow("name") << "socio" << "nome" << "varchar" << "varchar(80)" << "";
        QTest::newRow("memo") << "socio" << "observacoes" << "text" << "text" << "";
        QTest::newRow("date") << "socio" << "data_nascimento" << "date" << "date" << "";
        QTest::newRow("amount") << "socio" << "divida" << "double" << "double" << "";
        QTest::newRow("month") << "quotas_socios" << "mes" << "varchar" << "varchar(50)" << "";
        QTest::newRow("year") << "quotas_socios" << "ano" << "int" << "int(11)" << "";
        QTest::newRow("small") << "quotas_socios" << "enabled" << "smallint" << "smallint(6)" << "";
        QTest::newRow("receipt year") << "recibo_header" << "ano" << "smallint" << "smallint(4)" << "";
        QTest::newRow("tax number") << "entidade" << "nif" << "bigint" << "bigint(10)" << "";
        QTest::newRow("access level") << "utilizadores" << "nivel_acesso" << "smallint" << "smallint(2)" << "";
    }

    void columnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QSqlQuery q = db().exec("SELECT DATA_TYPE, COLUMN_TYPE, EXTRA, CHARACTER_SET_NAME FROM "
                                "information_schema.COLUMNS WHERE TABLE_SCHEMA = 'tesselmar' AND TABLE_NAME = ? AND "
                                "COLUMN_NAME = ?",
                                {table, column});
        QVERIFY(q.next());
        QTEST(q.value(0).toString(), "dataType");
        QTEST(q.value(1).toString(), "columnType");
        QTEST(q.value(2).toString(), "extra");
        // The character set is null for columns that hold no text, so only text columns are held
        // to utf8mb4.
        if (!q.value(3).isNull())
            QCOMPARE(q.value(3).toString(), QString("utf8mb4"));
    }

    void indexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("dues by activity, member, year, month")
            << "quotas_socios" << "id_modalidade,id_socio,ano,mes_num";
        QTest::newRow("enrolments by member") << "modalidade_socio" << "id_socio";
        QTest::newRow("enrolments by activity") << "modalidade_socio" << "id_modalidade";
        QTest::newRow("primary key") << "socio" << "id";
    }

    void indexes()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // Gives one string per index, its columns joined by commas in index order, so a row
        // matches only if some index has exactly those columns in that order.
        const QStringList found =
            column("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM information_schema.STATISTICS "
                   "WHERE TABLE_SCHEMA = 'tesselmar' AND TABLE_NAME = ? GROUP BY INDEX_NAME",
                   {table});
        QVERIFY2(found.contains(columns), qPrintable(found.join(" | ")));
    }

    // The program reaches its server where the option file says; nothing
    // else names the port.
    void endpointComesFromTheOptionFile_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("socket");
        // An empty file gives port 3307 and no socket.
        QTest::newRow("none") << "" << 3307 << "";
        QTest::newRow("server only") << "[mysqld]\nport=3400\nsocket=/s/a.sock\n" << 3400 << "/s/a.sock";
        // When both sections name a port, the client section wins; the quotes around the socket
        // path are removed, and spaces around the equals sign are allowed.
        QTest::newRow("client first") << "[mysqld]\nport=3400\n[client]\nport = 3401\nsocket=\"/s/b.sock\"\n"
                                      << 3401 << "/s/b.sock";
        QTest::newRow("other sections ignored") << "[mysqldump]\nport=1\n[mysql]\nsocket=/x\n" << 3307 << "";
        // The commented line is ignored and 99999 is rejected as a port, which leaves the default
        // 3307.
        QTest::newRow("comments and a bad port") << "[client]\n# port=5\nport=99999\n" << 3307 << "";
    }

    void endpointComesFromTheOptionFile()
    {
        QFETCH(QString, ini);
        const ServerEndpoint at = ParseServerEndpoint(ini);
        QTEST(at.port, "port");
        QTEST(at.socket, "socket");
    }

    void optionFileIsPrivateAndNamesThePort()
    {
        // The endpoint read from the real option file must match the port the test installation
        // was given and the installation's socket path.
        const ServerEndpoint at = PrivateServerEndpoint();
        QCOMPARE(at.port, TestInstallation::instance().port());
        QCOMPARE(at.socket, ServerSocketPath());
        QFile ini(ServerIniPath());
        // No group or other bit may be set, whether read or write.
        QCOMPARE(ini.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ini.readAll());
        QVERIFY(text.contains(QString("port=%1\n").arg(TestInstallation::instance().port())));
        // The server listens only on the loopback address.
        QVERIFY(text.contains("bind-address=127.0.0.1\n"));
        QVERIFY(text.contains("tmpdir=" + ServerTempDir() + "\n"));
        QVERIFY(QFileInfo(ServerTempDir()).isDir());
    }

    // Each installation has its own temporary folder: two set-ups at once
    // do not trip over each other's files.
    void twoSetupsSideBySide()
    {
        QTemporaryDir first, second;
        QProcess a, b;
        a.setProcessChannelMode(QProcess::MergedChannels);
        b.setProcessChannelMode(QProcess::MergedChannels);
        // Both setups run at the same time, each with its own folder and a port from
        // FreeLocalPort.
        a.start(TESSELMAR_SETUP_BIN, {first.path(), "--port", QString::number(FreeLocalPort())});
        b.start(TESSELMAR_SETUP_BIN, {second.path(), "--port", QString::number(FreeLocalPort())});
        QVERIFY(a.waitForFinished(300000));
        QVERIFY(b.waitForFinished(300000));
        // The channels are merged, so a failure shows everything that setup printed.
        QVERIFY2(a.exitCode() == 0, a.readAll().constData());
        QVERIFY2(b.exitCode() == 0, b.readAll().constData());
        for (const QTemporaryDir *d : {&first, &second})
            QVERIFY(QFileInfo(d->filePath("AppData/mysql/data/tesselmar")).isDir());
        TestInstallation::instance().activate();
    }

    void runningSetupAgainKeepsDataAndSettings()
    {
        TestInstallation &inst = TestInstallation::instance();
        // reset empties the tables, so the single member inserted below is the only row in socio.
        inst.reset();
        db().exec("INSERT INTO socio (nome) VALUES (?)", {QString("Sócio que fica")});
        QFile ini(ServerIniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The whole option file is kept, byte for byte, to compare after the second run.
        const QByteArray before = ini.readAll();
        ini.close();
        // A help folder of an older installation is left as it is.
        const QString oldHelp = inst.folder() + "/AppData/pdf_help";
        QVERIFY(QDir().mkpath(oldHelp));
        QFile note(oldHelp + "/manual.pdf");
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("%PDF");
        note.close();

        QString output;
        // Setup runs again on the same folder with a new port; the byte comparison below shows the
        // existing option file, and its port, are kept.
        QVERIFY2(RunSetup(inst.folder(), FreeLocalPort(), &output), qPrintable(output));

        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), before);
        QCOMPARE(column("SELECT nome FROM socio"), QStringList{"Sócio que fica"});
        QCOMPARE(column("SELECT login FROM utilizadores"), QStringList{"vorel"});
        QVERIFY(QFileInfo::exists(oldHelp + "/manual.pdf"));
        // The old help folder is removed, so later slots see the folder as setup left it.
        QVERIFY(QDir(oldHelp).removeRecursively());
    }

    // A folder that does not exist yet is made with its parents (the
    // owner's alone, as the data it will hold).
    void setupMakesAFolderThatDoesNotExist()
    {
        QTemporaryDir scratch;
        // A nested path with a space and accented letters, where neither level exists yet.
        const QString folder = scratch.path() + "/clubes/Associação Nova";
        QString output;
        QVERIFY2(RunSetup(folder, FreeLocalPort(), &output), qPrintable(output));
        QVERIFY2(output.contains("Criada a pasta " + folder), qPrintable(output));
        QVERIFY(QFileInfo::exists(folder + "/AppData/mysql/my.ini"));
        QVERIFY(QFileInfo(folder + "/AppData/mysql/data/tesselmar").isDir());
        for (const char *sub : {"db_backup", "fotografias", "logotipos"})
            QVERIFY2(QFileInfo(folder + "/AppData/" + sub).isDir(), sub);
        QVERIFY(!QFileInfo::exists(folder + "/AppData/pdf_help")); // the manual is in the program
        // The parent folder that setup made must give others no read or write bit.
        QCOMPARE(QFileInfo(scratch.path() + "/clubes").permissions() & (QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        // The program's own start of its server works there, spaces and all.
        SetAppDir(folder);
        ds::Connection db("new-folder");
        // A single attempt; when it fails, LastErrorDetail is kept to show in the failure message.
        const bool started = StartConnectionAttempts(db, 1);
        const QString users = started ? column(db, "SELECT login FROM utilizadores").join(',') : LastErrorDetail;
        // The server is switched off and the shared installation made active before any check, so
        // a failing check leaves neither the new server running nor the paths pointing at the new
        // folder.
        SwitchDatabaseServer(db, false);
        TestInstallation::instance().activate();
        QVERIFY2(started, qPrintable(users));
        QCOMPARE(users, "vorel");
    }

    // Refused with the reason in plain words; nothing is made.
    void setupRefusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args"); // "%1": a scratch folder
        QTest::addColumn<QString>("says");     // on the error output; "%1" as above
        QTest::newRow("no folder") << QStringList{} << "Utilização: tesselmar-setup";
        QTest::newRow("bad port") << QStringList{"%1", "--port", "x"} << "Porta inválida: x";
        QTest::newRow("a file in the way")
            << QStringList{"%1/ficheiro/clube"}
            << "Erro: Não foi possível criar a pasta do programa \"%1/ficheiro/clube\": há um ficheiro com esse "
               "nome no caminho, não uma pasta.";
        QTest::newRow("read-only place")
            << QStringList{"%1/so-leitura/clube"}
            << "Erro: Não foi possível criar a pasta do programa \"%1/so-leitura/clube\": ";
    }

    void setupRefusesBadArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        QTemporaryDir scratch;
        QFile file(scratch.filePath("ficheiro"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The read-only folder is made for every row; when ok() is false, only the read-only row
        // is skipped, with why() as its reason.
        ReadOnlyFolder readOnly(scratch.filePath("so-leitura"), {});
        if (QTest::currentDataTag() == QLatin1String("read-only place") && !readOnly.ok())
            QSKIP(qPrintable(readOnly.why()));
        // Each %1 becomes the scratch path, so %1/ficheiro/clube names a path through ficheiro,
        // which is a plain file.
        for (QString &a : args)
            a = a.arg(scratch.path());
        // The listing taken here is compared after the run, so any file or folder the refused
        // setup made fails the row.
        const QStringList before = QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QProcess p;
        p.start(TESSELMAR_SETUP_BIN, args);
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The error output must start with the expected text; for the read-only row only the
        // prefix is fixed, and the reason is checked next.
        QVERIFY2(err.startsWith(says.contains("%1") ? says.arg(scratch.path()) : says), qPrintable(err));
        if (QTest::currentDataTag() == QLatin1String("read-only place"))
            QVERIFY2(err.contains("o disco é só de leitura") || err.contains("não tem permissão de escrita"),
                     qPrintable(err));
        QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QDir(scratch.filePath("so-leitura")).isEmpty());
    }

    // Stops the shared installation's server after the last slot.
    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

QTEST_GUILESS_MAIN(TestProvision)
#include "tst_provision.moc"
