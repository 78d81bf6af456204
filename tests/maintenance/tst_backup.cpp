// Backup and restore against the real private server: real dumps, real
// zip archives (read back with unzip), real restores.
#include "maintenance/backup.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_account.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Runs the backup and restore tests against the installation's server. Each test starts from a
// reset database and an empty backup folder, so file listings show only what that test produced.
// Success is judged by the prompts recorded through prompt::Script, the files left in the backup
// folder and the rows read back from socio.
class TestBackup : public QObject {
    Q_OBJECT

    ds::Connection &db() { return TestInstallation::instance().db(); }
    // The folder where dated archives and the copies taken before a restore are written; init()
    // empties it before each test.
    QString backupDir() { return AppDir() + "AppData/db_backup/"; }
    // The folder whose mysqldump is run in normal use; the failure and password tests pass their
    // own folder instead, so a shell script named mysqldump runs in its place.
    QString toolsDir() { return AppDir() + "AppData/mysql/bin/"; }
    // The archive name carries the current date as day, month and four-digit year, so two backups
    // on the same day share one name and the second overwrites the first.
    QString archive() { return backupDir() + "backup_" + QDate::currentDate().toString("dd-MM-yyyy") + ".zip"; }

    QStringList memberNames()
    {
        QStringList out;
        // Ordering by id keeps the list in insertion order, which the restore checks compare
        // against.
        QSqlQuery q = db().exec("SELECT nome FROM socio ORDER BY id");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Calls BackupRestore in the backup direction (the third argument is true). showSuccess
    // decides whether the success message is prompted; the "tesselmar" argument turns up as the
    // dump's last argument.
    bool backup(bool showSuccess, const QString &tools)
    {
        TObj_Backup b;
        return b.BackupRestore("localhost", PrivateServerAccount().user, true, showSuccess, backupDir(), tools,
                               "tesselmar", PrivateServerAccount().password);
    }

    // Calls BackupRestore in the restore direction with the success message on; an empty file
    // makes the restore ask for one through the file chooser.
    bool restore(const QString &file)
    {
        TObj_Backup b;
        return b.BackupRestore("localhost", PrivateServerAccount().user, false, true, file, toolsDir(), "tesselmar",
                               PrivateServerAccount().password);
    }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    // Resets the data and removes only the plain files in the backup folder, so every entryList
    // comparison starts from nothing.
    void init()
    {
        TestInstallation::instance().activate();
        TestInstallation::instance().reset();
        QDir dir(backupDir());
        for (const QString &f : dir.entryList(QDir::Files))
            dir.remove(f);
    }

    void aBackupLeavesOnlyTheDatedArchiveWithTheData()
    {
        // The literal holds one quote and two backslashes; the dump must escape them as \' and
        // four backslashes, as checked below.
        db().exec("INSERT INTO socio (nome) VALUES (?)", {QString("Ana O'Neil \\\\ Sócia")});
        prompt::Script script;
        QVERIFY(RunDefaultBackup());
        // The default backup shows nothing when it succeeds, unlike backup(true, ...).
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(QDir(backupDir()).entryList(QDir::Files), QStringList{QFileInfo(archive()).fileName()});

        const QString dump = UnzippedText(archive());
        for (const char *table : {"socio", "quotas_socios", "utilizadores", "modalidade_socio"})
            QVERIFY2(dump.contains(QString("CREATE TABLE `%1`").arg(table)), table);
        QVERIFY(dump.contains("Ana O\\'Neil \\\\\\\\ Sócia"));
    }

    void aSecondBackupOfTheDayReplacesTheFirst()
    {
        db().exec("INSERT INTO socio (nome) VALUES ('Primeiro')");
        QVERIFY(RunDefaultBackup());
        db().exec("INSERT INTO socio (nome) VALUES ('Segundo')");
        prompt::Script script;
        QVERIFY(backup(true, toolsDir()));
        QCOMPARE(script.texts(), QStringList{"Backup Efectuado com sucesso!"});
        QCOMPARE(QDir(backupDir()).entryList(QDir::Files), QStringList{QFileInfo(archive()).fileName()});
        const QString dump = UnzippedText(archive());
        QVERIFY(dump.contains("Primeiro"));
        QVERIFY(dump.contains("Segundo"));
    }

    void aFailedDumpKeepsTheDaysArchive_data()
    {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QString>("detail"); // empty: any reason
        // The fake tool writes its error to stderr and exits with 1; that stderr line is expected
        // after the warning title.
        QTest::newRow("tool fails") << QByteArray("echo 'mysqldump: Got error: 2002' >&2\nexit 1\n")
                                    << "mysqldump: Got error: 2002";
        QTest::newRow("empty dump") << QByteArray("exit 0\n") << "O ficheiro de backup ficou vazio.";
        // The script prints half a statement and then kills itself, so no exact text is expected
        // and only the title prefix is checked.
        QTest::newRow("partial dump, then a crash") << QByteArray("echo 'CREATE TABLE x ('\nkill -SEGV $$\n")
                                                    << QString();
    }

    void aFailedDumpKeepsTheDaysArchive()
    {
        QFETCH(QByteArray, tool);
        QFETCH(QString, detail);
        db().exec("INSERT INTO socio (nome) VALUES ('Guardado')");
        QVERIFY(RunDefaultBackup());
        // The earlier archive is kept byte for byte so the test can show that the failed dump did
        // not overwrite it.
        const QByteArray before = ReadFile(archive());

        QTemporaryDir tools;
        QFile script(tools.filePath("mysqldump"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + tool);
        script.close();
        // The owner-execute bit lets the backup run the script as its mysqldump.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        prompt::Script prompts;
        QVERIFY(!backup(true, tools.path()));
        QCOMPARE(prompts.shown().size(), 1);
        QVERIFY(prompts.shown().first().kind == MsgKind::Warning);
        const QString title = "Impossível executar Script de Backup!\r\n";
        if (detail.isEmpty())
            QVERIFY2(prompts.texts().first().startsWith(title), qPrintable(prompts.texts().first()));
        else
            QCOMPARE(prompts.texts().first(), title + detail);
        QCOMPARE(ReadFile(archive()), before);
        QCOMPARE(QDir(backupDir()).entryList(QDir::Files), QStringList{QFileInfo(archive()).fileName()});
    }

    void thePasswordTravelsOnlyInTheChildsEnvironment()
    {
        QTemporaryDir tools;
        const QString seen = tools.filePath("seen");
        QFile script(tools.filePath("mysqldump"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes each argument it received on its own line to the file "seen", then
        // adds the MYSQL_PWD it saw. It prints one CREATE TABLE so the dump is not empty.
        script.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\necho \"pwd=$MYSQL_PWD\" >> '%1'\n"
                             "echo 'CREATE TABLE t (a int);'\n")
                         .arg(seen)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        prompt::Script prompts;
        QVERIFY(backup(false, tools.path()));
        const QStringList lines = QString::fromUtf8(ReadFile(seen)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), "--defaults-file=" + AppDir() + "AppData/mysql/my.ini");
        // The password is missing from the argument list and only reaches the script through
        // MYSQL_PWD.
        QCOMPARE(lines.mid(1), QStringList({"-h", "localhost", "-R", "--single-transaction", "-u", "tesselmar",
                                            "tesselmar", "pwd=" + PrivateServerAccount().password}));
        // The variable was set only for the child process; this test's environment never gained
        // it.
        QVERIFY(!qEnvironmentVariableIsSet("MYSQL_PWD"));
    }

    void aRestoreFromTheArchiveBringsBackTheRowsAndLeavesNoDump()
    {
        db().exec("INSERT INTO socio (nome) VALUES ('Volta'), ('Fica')");
        QVERIFY(RunDefaultBackup());
        db().exec("DELETE FROM socio WHERE nome = 'Volta'");
        db().exec("INSERT INTO socio (nome) VALUES ('Depois')");

        prompt::Script script;
        QVERIFY(restore(archive()));
        QCOMPARE(script.texts(), QStringList{"Restauro Efectuado com sucesso!"});
        // The restore brings back the snapshot: "Volta" returns and "Depois", added after the
        // backup, is gone.
        QCOMPARE(memberNames(), QStringList({"Volta", "Fica"}));
        // The day's archive stays, no dump is left, and the copy taken
        // before the restore is not a daily backup.
        const QDir dir(backupDir());
        QCOMPARE(dir.entryList({"*.sql"}, QDir::Files), QStringList());
        QCOMPARE(dir.entryList({"backup_*"}, QDir::Files), QStringList{QFileInfo(archive()).fileName()});
        QCOMPARE(dir.entryList({"antes_restauro_*.zip"}, QDir::Files).size(), 1);
        // Exactly two entries: the dated archive and the single copy made before the restore.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
    }

    void aRestoreFromADumpLeavesTheDump()
    {
        db().exec("INSERT INTO socio (nome) VALUES ('Volta')");
        QVERIFY(RunDefaultBackup());
        QTemporaryDir chosen;
        const QString sql = chosen.filePath("copia.sql");
        QFile out(sql);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(UnzippedText(archive()).toUtf8());
        out.close();
        const QByteArray before = ReadFile(sql);
        db().exec("DELETE FROM socio");

        prompt::Script script;
        QVERIFY(restore(sql));
        QCOMPARE(memberNames(), QStringList{"Volta"});
        // When a bare .sql file is restored, the file is left unchanged, whereas the dump unpacked
        // from an archive is removed.
        QCOMPARE(ReadFile(sql), before);
    }

    void aRestoreThatFailsSaysSoAndAMissingFileDoesNothing()
    {
        QTemporaryDir chosen;
        const QString bad = chosen.filePath("estragado.sql");
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("THIS IS NOT SQL;\n");
        out.close();

        prompt::Script script;
        QVERIFY(!restore(bad));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.texts().first().startsWith("Impossível executar Script de Recuperação!\r\n"));

        script.clear();
        // A file that does not exist makes the restore fail without showing anything.
        QVERIFY(!restore(chosen.filePath("nao-existe.zip")));
        QCOMPARE(script.texts(), QStringList());
    }

    void aRestoreWithoutAFileAsksForOne()
    {
        db().exec("INSERT INTO socio (nome) VALUES ('Escolhido')");
        QVERIFY(RunDefaultBackup());
        db().exec("DELETE FROM socio");

        FileChoice asked;
        QString answer = archive();
        // The chooser records what it was asked and returns whatever answer holds at that moment.
        // Clearing answer further down makes it act like a cancel.
        prompt::SetFileChooser([&](const FileChoice &choice) {
            asked = choice;
            return answer;
        });
        prompt::Script script;
        script.answer(mbYes); // to the question before the copy replaces the data
        QVERIFY(restore({}));
        QVERIFY(script.texts().first().startsWith("Deseja restaurar a cópia \"" + QFileInfo(archive()).fileName()));
        QCOMPARE(asked.title, QString("Procurar ficheiro de Backup"));
        QCOMPARE(asked.folder, backupDir());
        QCOMPARE(asked.filter, QString("SQL|*.sql|Zip|*.zip"));
        QCOMPARE(asked.defaultSuffix, QString("zip"));
        QCOMPARE(asked.selectedFilter, 1); // "Zip"
        QCOMPARE(memberNames(), QStringList{"Escolhido"});

        // Cancelled: nothing happens, nothing is shown.
        answer.clear();
        script.clear();
        db().exec("DELETE FROM socio");
        // An empty choice from the chooser stops the restore before any question or message, so
        // the rows deleted just before stay deleted.
        QVERIFY(!restore({}));
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(memberNames(), QStringList());
        // Resets the chooser so later tests do not pick up this test's lambda.
        prompt::SetFileChooser({});
    }

    // Stops the installation's server once every test has run.
    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
