// Restores against the real private server, with the data module open as
// after start-up: the rows come back, the table objects show them, a bad
// archive or a failing dump leaves the database as it was and the copy taken
// before the restore is there. Also the backup window itself.
#include "data/schema_upgrade.h"
#include "maintenance/backup.h"
#include "maintenance/backup_window.h"
#include "maintenance/restore_question.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_account.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_files.h"
#include "support/test_installation.h"
#include "ui/common/progress_window.h"

#include <QDate>
#include <QProcess>
#include <QDir>
#include <QLabel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

class TestRestore : public QObject {
    Q_OBJECT

    QString backupDir() { return AppDir() + "AppData/db_backup/"; }
    // DatedBackupBaseName gives today's backup name, so this is the file RunDefaultBackup writes
    // today.
    QString archive() { return backupDir() + TObj_Backup::DatedBackupBaseName() + ".zip"; }
    // Copies the restore takes before replacing data are named "antes_restauro_*.zip". Daily
    // backups never match this pattern.
    QStringList safetyCopies() { return QDir(backupDir()).entryList({"antes_restauro_*.zip"}, QDir::Files); }

    // Every table of the database with its row count and checksum.
    static QStringList contents(ds::Connection &db)
    {
        // Collects one line per table, "name count checksum", in the order SHOW TABLES returns
        // them. Two equal lists mean the same tables with the same rows.
        QStringList tables;
        QSqlQuery q = db.exec("SHOW TABLES");
        while (q.next())
            tables << q.value(0).toString();
        QStringList out;
        for (const QString &t : std::as_const(tables)) {
            QSqlQuery c = db.exec(QString("SELECT COUNT(*) FROM `%1`").arg(t));
            c.next();
            // CHECKSUM TABLE returns the table name and the checksum, so column 1 holds the
            // checksum.
            QSqlQuery s = db.exec(QString("CHECKSUM TABLE `%1`").arg(t));
            s.next();
            out << QString("%1 %2 %3").arg(t, c.value(0).toString(), s.value(1).toString());
        }
        return out;
    }

    // A small register: association, activities, members with texts that
    // need escaping, an enrolment and a due.
    static void fill(ModuleFixture &fx)
    {
        fx.addAssociation();
        const qint64 activity = fx.addActivity("Vela");
        // The apostrophe, backslash and non-ASCII characters make the dump escape this text. The
        // restore must then bring it back unchanged.
        const qint64 ana = fx.addMember("Ana O'Neil \\ Sócia €");
        fx.addMember("Bruno Conceição");
        fx.addEnrolment(activity, ana);
        fx.selectEnrolment(activity, ana);
        // Called after selectEnrolment, so the due is added with that enrolment selected.
        fx.addDue(2024, 3, 12.5, 5);
    }

    // Restores into "tesselmar" on the private server, with its account and the installation's own
    // bin folder. An empty file name leaves the choice to the file chooser (see
    // aChosenCopyIsRestoredOnlyAfterAYes).
    static bool restore(const QString &file)
    {
        TObj_Backup b;
        return b.BackupRestore("localhost", PrivateServerAccount().user, false, true, file,
                               AppDir() + "AppData/mysql/bin/", "tesselmar", PrivateServerAccount().password);
    }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    // Empties the backup folder before every slot. safetyCopies() and archive() then see only this
    // slot's files.
    void init()
    {
        TestInstallation::instance().activate();
        QDir(backupDir()).removeRecursively();
        QDir().mkpath(backupDir());
    }

    void backupThenRestoreIntoAnEmptiedDatabaseGivesTheSameRows_data()
    {
        QTest::addColumn<bool>("dropTables");
        QTest::newRow("rows deleted") << false;
        QTest::newRow("tables dropped") << true;
    }

    void backupThenRestoreIntoAnEmptiedDatabaseGivesTheSameRows()
    {
        QFETCH(bool, dropTables);
        ModuleFixture fx;
        fill(fx);
        ds::Connection &db = fx->_db;
        const QStringList before = contents(db);
        QVERIFY(RunDefaultBackup());

        if (dropTables) {
            // With foreign key checks off, the tables can be dropped in any order.
            db.exec("SET FOREIGN_KEY_CHECKS = 0");
            QSqlQuery q = db.exec("SHOW TABLES");
            QStringList tables;
            while (q.next())
                tables << q.value(0).toString();
            for (const QString &t : std::as_const(tables))
                db.exec(QString("DROP TABLE `%1`").arg(t));
            db.exec("SET FOREIGN_KEY_CHECKS = 1");
        } else {
            TestInstallation::instance().reset(db);
            fx->ztSocio->refresh();
            QCOMPARE(fx->ztSocio->rowCount(), 0);
        }

        // Set to a different name so the check below proves the restore reloads it from the
        // restored data.
        AssociationName = "Outra";
        prompt::Script script;
        QVERIFY(restore(archive()));
        QCOMPARE(script.texts(), QStringList{"Restauro Efectuado com sucesso!"});
        QCOMPARE(contents(db), before);
        QCOMPARE(AssociationName, QString("Clube Naval"));
        // The open table objects were read again.
        QCOMPARE(fx->ztSocio->rowCount(), 2);
        QVERIFY(fx->ztSocio->locate("nome", "Ana O'Neil \\ Sócia €"));
        QCOMPARE(fx->ztModalidade->rowCount(), 2);
    }

    // A copy made by the previous version has no reminder tables: what they
    // hold now goes with the register it replaces, and they are there again,
    // empty.
    void tablesTheCopyLacksAreEmptied()
    {
        ModuleFixture fx;
        fill(fx);
        ds::Connection &db = fx->_db;
        // Removes the reminder tables before the backup, so the dump holds none of them.
        // UpgradeDatabase then recreates them and a row is added to one.
        db.exec("DROP TABLE aviso_nivel, aviso_socio, aviso_socio_quota");
        QVERIFY(RunDefaultBackup());
        UpgradeDatabase(db);
        db.exec("INSERT INTO aviso_socio (id_socio, data, nivel, canal, montante_centimos, meses, resultado) "
                "VALUES (1, CURDATE(), 1, 'carta', 750, 1, 'impresso')");
        prompt::Script script;
        QVERIFY(restore(archive()));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM aviso_socio").toInt(), 0);
        // After the restore, all three "aviso" tables exist again and are empty.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                           "TABLE_NAME LIKE 'aviso%'")
                     .toInt(),
                 3);
        QCOMPARE(fx->ztSocio->rowCount(), 2);
    }

    void anArchiveIsKnownByItsContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("zipped");
        QTest::addColumn<bool>("restored");
        // What the file holds decides, whatever its name says.
        QTest::newRow("a dump named .ZIP") << "copia.ZIP" << false << true;
        QTest::newRow("an archive named .ZIP") << "BACKUP.ZIP" << true << true;
        QTest::newRow("an archive named .sql") << "copia.sql" << true << true;
        QTest::newRow("a dump in a folder named .zip") << "pasta.zip.d/copia.sql" << false << true;
        // An archive whose dump is empty restores nothing.
        QTest::newRow("an empty dump in an archive") << "vazio.zip" << true << false;
    }

    void anArchiveIsKnownByItsContent()
    {
        QFETCH(QString, name);
        QFETCH(bool, zipped);
        QFETCH(bool, restored);
        ModuleFixture fx;
        fx.addMember("Guardado");
        QVERIFY(RunDefaultBackup());
        // The "vazio" row packs an empty dump; every other row uses the real dump just made.
        const QByteArray dump = name.startsWith("vazio") ? QByteArray() : UnzippedText(archive()).toUtf8();
        // Makes the current data differ from the dump's, so a restore shows by "Guardado" coming
        // back alone.
        fx->_db.exec("DELETE FROM socio");
        fx.addMember("Depois");
        const QStringList before = contents(fx->_db);

        QTemporaryDir chosen;
        const QString file = chosen.filePath(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The entry is named after the file's complete base name, so "BACKUP.ZIP" holds
        // "BACKUP.sql". Its third field is false, as for every plain entry; the link case below
        // sets it true.
        if (zipped)
            QVERIFY(MakeZip(file, {{QFileInfo(file).completeBaseName() + ".sql", dump, false}}));
        else
            QVERIFY(WriteFile(file, dump));
        const QByteArray written = ReadFile(file);
        prompt::Script script;
        QCOMPARE(restore(file), restored);
        // Restoring, whether it succeeds or not, leaves the chosen file's bytes as they were.
        QCOMPARE(ReadFile(file), written); // never deleted
        if (restored) {
            QCOMPARE(script.texts(), QStringList{"Restauro Efectuado com sucesso!"});
            QCOMPARE(fx.scalar("SELECT GROUP_CONCAT(nome) FROM socio").toString(), QString("Guardado"));
        } else {
            QCOMPARE(script.shown().size(), 1);
            QVERIFY2(script.texts().first().contains("Nada foi restaurado"), qPrintable(script.texts().first()));
            QCOMPARE(contents(fx->_db), before);
        }
    }

    void aBadRestoreLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // part of the warning
        QTest::newRow("entry leaving the folder") << "parent" << "entrada recusada: \"../evil.sql\"";
        QTest::newRow("absolute entry") << "absolute" << "entrada recusada";
        QTest::newRow("link entry") << "link" << "entrada recusada: \"copia.sql\"";
        QTest::newRow("archive without a dump") << "no dump" << "não contém um ficheiro .sql";
        QTest::newRow("not an archive") << "garbage zip" << "Nada foi restaurado";
        QTest::newRow("dump failing part-way, archived") << "broken zip" << "foi reposta como estava";
        QTest::newRow("dump failing part-way, plain") << "broken sql" << "foi reposta como estava";
    }

    void aBadRestoreLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        ModuleFixture fx;
        fill(fx);
        QVERIFY(RunDefaultBackup());
        const QString dump = UnzippedText(archive());
        // Removing the daily archive lets the last check show that the restore took no daily
        // backup.
        QFile::remove(archive());
        const QStringList before = contents(fx->_db);

        QTemporaryDir chosen;
        const QString outside = chosen.filePath("evil.sql");
        const QByteArray hostile = "DELETE FROM socio;\n";
        // A dump of this database whose members' rows the server refuses
        // once the tables before them were replaced.
        QByteArray broken = dump.toUtf8();
        // The offset of the members' INSERT. The search for ";\n" from there, plus 2, points just
        // after that statement's line. The appended row is one the server refuses, per the comment
        // above.
        const qsizetype rows = broken.indexOf("INSERT INTO `socio` VALUES");
        QVERIFY(rows > 0);
        broken.insert(broken.indexOf(";\n", rows) + 2, "INSERT INTO `socio` VALUES (1);\n");
        QString file = chosen.filePath("copia.zip");
        // Builds the chosen file for each kind. The first three put an entry outside the
        // extraction folder or make it a link. The rest give no dump, an unreadable archive, or a
        // dump that fails part-way.
        if (kind == "parent")
            QVERIFY(MakeZip(file, {{"copia.sql", hostile, false}, {"../evil.sql", hostile, false}}));
        else if (kind == "absolute")
            QVERIFY(MakeZip(file, {{"copia.sql", hostile, false}, {outside, hostile, false}}));
        else if (kind == "link")
            QVERIFY(MakeZip(file, {{"copia.sql", outside.toUtf8(), true}}));
        else if (kind == "no dump")
            QVERIFY(MakeZip(file, {{"leia-me.txt", hostile, false}}));
        else if (kind == "garbage zip")
            QVERIFY(WriteFile(file, hostile));
        else if (kind == "broken zip")
            QVERIFY(MakeZip(file, {{"copia.sql", broken, false}}));
        else {
            // The plain case restores a bare .sql file rather than an archive.
            file = chosen.filePath("copia.sql");
            QVERIFY(WriteFile(file, broken));
        }
        const QByteArray chosenBytes = ReadFile(file);

        prompt::Script script;
        QVERIFY(!restore(file));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().first().kind == MsgKind::Warning);
        const QString text = script.texts().first();
        QVERIFY2(text.startsWith("Impossível executar Script de Recuperação!\r\n"), qPrintable(text));
        QVERIFY2(text.contains(said), qPrintable(text));

        // Nothing of it stays applied; the table objects show the rows.
        QCOMPARE(contents(fx->_db), before);
        QCOMPARE(fx->ztSocio->rowCount(), 2);
        // Nothing written outside, nothing left beside the chosen file.
        QVERIFY(!QFileInfo::exists(outside));
        // Only the chosen file remains in its folder: no extracted dump and no partial file beside
        // it.
        QCOMPARE(QDir(chosen.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(file).fileName()});
        QCOMPARE(ReadFile(file), chosenBytes);

        // The copy taken before holds the register and is named in the
        // warning; it is never taken for a daily backup.
        const QStringList copies = safetyCopies();
        QCOMPARE(copies.size(), 1);
        QVERIFY(text.contains(copies.first()));
        QVERIFY(UnzippedText(backupDir() + copies.first()).contains("Bruno Conceição"));
        QVERIFY(!QFileInfo::exists(archive()));
    }

    // Files that are not a complete dump of this program's database, each
    // refused before the database is touched: nothing runs, nothing is
    // written outside, the register stays as it was.
    void onlyADumpOfThisDatabaseIsApplied_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a shell command") << "shell" << "instrução não esperada";
        QTest::newRow("a file written by the server") << "outfile" << "instrução não esperada";
        QTest::newRow("a global setting") << "global" << "instrução não esperada";
        QTest::newRow("a second statement after the rows") << "second" << "instrução não esperada";
        QTest::newRow("another database") << "database" << "instrução não esperada";
        QTest::newRow("another schema") << "schema" << "coluna \"sku\"";
        QTest::newRow("an unknown table") << "table" << "a tabela \"produtos\" não faz parte dela";
        QTest::newRow("without the dump tool's first line") << "unsandboxed" << "não começa como começam";
        QTest::newRow("cut before the members") << "truncated" << "está incompleto";
    }

    void onlyADumpOfThisDatabaseIsApplied()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        ModuleFixture fx;
        fill(fx);
        QVERIFY(RunDefaultBackup());
        QByteArray dump = UnzippedText(archive()).toUtf8();
        QFile::remove(archive());
        const QStringList before = contents(fx->_db);
        QTemporaryDir chosen;
        const QString outside = chosen.filePath("escrito.txt");

        const qsizetype members = dump.indexOf("INSERT INTO `socio` VALUES");
        QVERIFY(members > 0);
        // Right after the statement that holds the members' rows.
        const qsizetype afterMembers = dump.indexOf(";\n", members) + 2;
        const qsizetype afterFirst = dump.indexOf('\n') + 1;
        if (kind == "shell")
            dump.insert(afterMembers, "\\! touch " + outside.toUtf8() + "\n");
        else if (kind == "outfile")
            dump.insert(afterMembers, "SELECT 'x' INTO OUTFILE '" + outside.toUtf8() + "';\n");
        else if (kind == "global")
            dump.insert(afterFirst, "/*!40101 SET GLOBAL general_log = 1 */;\n");
        else if (kind == "second")
            dump.insert(afterMembers - 1, " DELETE FROM emails;");
        else if (kind == "database")
            dump.insert(afterFirst, "CREATE DATABASE outra;\nUSE outra;\n");
        else if (kind == "schema")
            dump.insert(afterMembers, "DROP TABLE IF EXISTS `socio`;\nCREATE TABLE `socio` (\n  `id` int(11),\n  "
                                      "`sku` varchar(20)\n) ENGINE=InnoDB;\n");
        else if (kind == "table")
            dump.insert(afterMembers, "INSERT INTO `produtos` VALUES (1);\n");
        else if (kind == "unsandboxed")
            dump.remove(0, afterFirst);
        else
            dump.truncate(members);
        const QString file = chosen.filePath("copia.zip");
        QVERIFY(MakeZip(file, {{"copia.sql", dump, false}}));

        prompt::Script script;
        QVERIFY(!restore(file));
        QCOMPARE(script.shown().size(), 1);
        const QString text = script.texts().first();
        QVERIFY2(text.contains(said), qPrintable(text));
        QVERIFY2(text.contains("Nada foi restaurado"), qPrintable(text));
        QCOMPARE(contents(fx->_db), before);
        QVERIFY(!QFileInfo::exists(outside));
    }

    // An archive whose dump inflates past the room left on the disk it is
    // taken out to (a zip bomb, whether its directory tells the size or
    // hides it) is refused without filling that disk. Needs a small disk of
    // its own: a tmpfs, which only root may mount.
    void anArchiveLargerThanTheDiskIsRefused_data()
    {
        QTest::addColumn<bool>("lying");
        QTest::newRow("size declared") << false;
        QTest::newRow("size hidden") << true;
    }

    void anArchiveLargerThanTheDiskIsRefused()
    {
        QFETCH(bool, lying);
        // Mounting a tmpfs needs root, so the test is skipped otherwise.
        if (geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        ModuleFixture fx;
        fill(fx);
        const QStringList before = contents(fx->_db);
        QTemporaryDir disk;
        QProcess mount;
        // The disk is 48 MB, far smaller than the 200 MiB dump (200 << 20 = 209,715,200 bytes).
        mount.start("mount", {"-t", "tmpfs", "-o", "size=48m", "tmpfs", disk.path()});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("no small disk could be mounted here");
        // Declared after disk, so it is destroyed first: umount runs before the QTemporaryDir
        // removes the folder, even when a check returns early.
        struct Unmount {
            QString path;
            ~Unmount() { QProcess::execute("umount", {path}); }
        } unmount{disk.path()};

        // 200 MB of a dump's first line and blanks, a few hundred KB zipped.
        const QString file = disk.filePath("copia.zip");
        QProcess python;
        // The script zips one entry, the dump tool's first line followed by blanks. When lying, it
        // overwrites the entry's uncompressed size with 1000. That field sits at offset 22 of the
        // local header, which starts the file, and at offset 24 of the central directory record.
        python.start("python3", {"-c", QString("import zipfile, struct\n"
                                               "z = zipfile.ZipFile('%1', 'w', zipfile.ZIP_DEFLATED)\n"
                                               "z.writestr('copia.sql', b'/*M!999999\\\\- enable the sandbox mode */\\n' "
                                               "+ b' ' * (200 << 20))\n"
                                               "z.close()\n"
                                               "if %2:\n"
                                               "    d = bytearray(open('%1', 'rb').read())\n"
                                               "    struct.pack_into('<I', d, 22, 1000)\n"
                                               "    c = d.rfind(b'PK\\x01\\x02')\n"
                                               "    struct.pack_into('<I', d, c + 24, 1000)\n"
                                               "    open('%1', 'wb').write(bytes(d))\n")
                                           .arg(file)
                                           .arg(lying ? "True" : "False")});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        // The archive compresses to under 4 MiB, so it fits on the small disk while its content
        // does not.
        QVERIFY(QFileInfo(file).size() < (4 << 20));

        prompt::Script script;
        QVERIFY(!restore(file));
        QCOMPARE(script.shown().size(), 1);
        const QString text = script.texts().first();
        QVERIFY2(text.contains("não cabe no espaço livre do disco") && text.contains("Nada foi restaurado"),
                 qPrintable(text));
        QCOMPARE(contents(fx->_db), before);
        // Nothing of it is left on that disk.
        QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"copia.zip"});
    }

    // An archive whose writing was cut short (the program killed during the
    // exit backup) is removed at the next start; whole archives stay.
    void interruptedArchivesAreRemoved()
    {
        QTemporaryDir folder;
        for (const char *name : {"backup_01-02-2026.zip.part", "backup_01-02-2026.zip.part.Ab12Cd",
                                 "backup_01-02-2026.zip", "antes_restauro_01-02-2026_101010.zip"})
            QVERIFY(WriteFile(folder.filePath(name), "x"));
        // The two names ending in ".zip.part", with or without a suffix, are removed and counted.
        // The whole archive and the safety copy stay.
        QCOMPARE(RemoveInterruptedArchives(folder.path()), 2);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"antes_restauro_01-02-2026_101010.zip", "backup_01-02-2026.zip"}));
    }

    // "Cancelar" while the copy of the current database is taken, before
    // the chosen file is applied: nothing is replaced, no copy is left, and
    // the user is told so.
    void aRestoreCancelledBeforeApplyingChangesNothing()
    {
        ModuleFixture fx;
        fill(fx);
        QVERIFY(RunDefaultBackup());
        fx.addMember("Depois da cópia");
        const QStringList before = contents(fx->_db);
        prompt::Script script;
        prompt::ProgressScript progress;
        // Cancels at step 0, while the safety copy is being taken and before the chosen file is
        // applied.
        progress.cancelAt(0);
        QVERIFY(!restore(archive()));
        QVERIFY(progress.cancelOffered());
        QCOMPARE(progress.captions(), QStringList{"Restauro"});
        QCOMPARE(script.texts(), QStringList{"Operação cancelada; nada foi alterado."});
        QCOMPARE(contents(fx->_db), before);
        QVERIFY(safetyCopies().isEmpty());
        // The chosen archive is still there after the cancel.
        QVERIFY(QFileInfo::exists(archive()));
    }

    void theDebtsFollowTheRestoredDues()
    {
        ModuleFixture fx;
        fill(fx);
        const QVariant debt = fx.scalar("SELECT divida FROM socio WHERE nome LIKE 'Ana%'");
        QVERIFY(debt.toDouble() > 0);
        // A backup made while the stored debts were behind the dues.
        fx->_db.exec("UPDATE socio SET divida = 999");
        QVERIFY(RunDefaultBackup());

        prompt::Script script;
        QVERIFY(restore(archive()));
        QCOMPARE(fx.scalar("SELECT divida FROM socio WHERE nome LIKE 'Ana%'"), debt);
        QVERIFY(fx->ztSocio->locate("nome", "Ana O'Neil \\ Sócia €"));
        // The open table object shows the recomputed debt, not the 999 the dump held.
        QCOMPARE(fx->ztSocio->value("divida").toDouble(), debt.toDouble());
    }

    void aRowBeingEditedStopsTheRestore()
    {
        ModuleFixture fx;
        fx.addMember("Original");
        QVERIFY(RunDefaultBackup());
        fx->ztSocio->edit();
        // A pending edit in the members table object must stop the restore before any copy is
        // taken.
        fx->ztSocio->setValue("nome", "Por guardar");

        prompt::Script script;
        QVERIFY(!restore(archive()));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY2(script.texts().first().contains("Há alterações por guardar"), qPrintable(script.texts().first()));
        QVERIFY(fx->ztSocio->isEditing());
        QCOMPARE(fx->ztSocio->value("nome").toString(), QString("Por guardar"));
        QCOMPARE(safetyCopies(), QStringList());
        // Cancelling ends the pending edit before the fixture is destroyed.
        fx->ztSocio->cancel();
    }

    void theBackupWindowBacksUpAndRestores()
    {
        ModuleFixture fx;
        fx.addMember("Na janela");
        TfmBackup window;
        QCOMPARE(window.windowTitle(), QString("Fazer Backup e Restaurar ficheiros .SQL"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(window.size(), QSize(550, 400));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(UnnamedControls(&window), QStringList());
        for (QToolButton *b : {window.backupButton(), window.restoreButton()}) {
            QVERIFY(!b->toolTip().isEmpty());
            // Each button's accessible name is its tooltip, and the button shows an icon rather
            // than text.
            QCOMPARE(b->accessibleName(), b->toolTip());
            QVERIFY(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
        }
        QVERIFY(window.backupButton()->y() < window.restoreButton()->y());
        window.show();
        // Saves a screenshot of the window to the temporary folder.
        QVERIFY(window.grab().save(QDir::temp().filePath("tesselmar_backup_window.png")));

        prompt::Script script;
        QTest::mouseClick(window.backupButton(), Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList{"Backup Efectuado com sucesso!"});
        QVERIFY(UnzippedText(archive()).contains("Na janela"));

        fx->_db.exec("DELETE FROM socio");
        fx->ztSocio->refresh();
        FileChoice asked;
        prompt::SetFileChooser([&](const FileChoice &c) {
            asked = c;
            return archive();
        });
        script.clear();
        // What shows while the restore runs: its progress, and buttons that
        // cannot start a second run.
        QStringList steps;
        bool buttonsOffMeanwhile = true;
        // Installs the progress window the program uses, so ProgressWindow instances appear during
        // the restore.
        InstallProgressWindow(); // as the program does
        QTimer watch;
        // A zero-interval timer fires whenever events are processed while the click's handler
        // runs. It records each new caption of a visible ProgressWindow and whether both buttons
        // were disabled at that moment.
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<ProgressWindow *>(w); p && p->isVisible()) {
                    if (!steps.contains(p->label()->text()))
                        steps << p->label()->text();
                    buttonsOffMeanwhile = buttonsOffMeanwhile && !window.restoreButton()->isEnabled() &&
                                          !window.backupButton()->isEnabled();
                }
        });
        watch.start(0);
        QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
        watch.stop();
        prompt::SetFileChooser({});
        // Clears the progress display hook that InstallProgressWindow set, so later slots are not
        // affected.
        prompt::SetProgressDisplayMaker({});
        // (then the debts' own progress, as after a start)
        QCOMPARE(steps.mid(0, 2),
                 QStringList({"A guardar uma cópia da base de dados actual...", "A restaurar a base de dados..."}));
        QVERIFY2(steps.contains("Actualizando Dívidas..."), qPrintable(steps.join('|')));
        QVERIFY(buttonsOffMeanwhile);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ProgressWindow *>(w) || !w->isVisible());
        QCOMPARE(asked.title, QString("Procurar ficheiro de Backup"));
        QCOMPARE(asked.folder, backupDir());
        // The copy chosen in the window is restored after the question.
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.texts().last(), QString("Restauro Efectuado com sucesso!"));
        QVERIFY(fx->ztSocio->locate("nome", "Na janela"));
        QVERIFY(window.backupButton()->isEnabled());
        QVERIFY(window.restoreButton()->isEnabled());
    }

    // A copy the user picks replaces the register only after a "Sim" to a
    // question naming the copy, its date and what it replaces; "Não", the
    // default answer, leaves everything as it was.
    void aChosenCopyIsRestoredOnlyAfterAYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Não") << false;
        QTest::newRow("Sim") << true;
    }
    void aChosenCopyIsRestoredOnlyAfterAYes()
    {
        QFETCH(bool, yes);
        ModuleFixture fx;
        fill(fx);
        QVERIFY(RunDefaultBackup());
        fx.addMember("Depois da cópia");
        const QStringList current = contents(fx->_db);
        prompt::SetFileChooser([this](const FileChoice &) { return archive(); });
        prompt::Script script;
        // Answers the restore question with Sim or Não, depending on the row.
        script.answer(yes ? mbYes : mbNo);
        // The empty file name makes the restore ask the file chooser, which returns today's
        // archive.
        QCOMPARE(restore({}), yes);
        prompt::SetFileChooser({});

        const QDateTime made = BackupCopyDate(archive());
        QVERIFY(made.isValid());
        // The copy's date falls on the archive file's last-change date.
        QCOMPARE(made.date(), QFileInfo(archive()).lastModified().date());
        const QString question = script.texts().first();
        QCOMPARE(question, QString("Deseja restaurar a cópia \"%1\", feita em %2?\r\n\r\nTodos os dados actuais serão "
                                   "substituídos pelos da cópia: 3 sócios, 2 modalidades, 1 quota e 0 recibos, com a "
                                   "associação, os utilizadores e o correio.\r\nAntes disso, os dados actuais são "
                                   "guardados numa cópia \"antes_restauro_…\" na pasta de backups.")
                               .arg(QFileInfo(archive()).fileName(), made.toString("dd/MM/yyyy 'às' HH:mm")));
        // The question's default button is Não.
        QCOMPARE(script.shown().first().defaultButton, mbNo);
        if (yes) {
            QCOMPARE(script.texts().mid(1), QStringList{"Restauro Efectuado com sucesso!"});
            QVERIFY(!fx->ztSocio->locate("nome", "Depois da cópia"));
            QCOMPARE(safetyCopies().size(), 1);
        } else {
            QCOMPARE(script.texts().size(), 1);
            QCOMPARE(contents(fx->_db), current);
            QVERIFY(safetyCopies().isEmpty());
        }
    }

    // The date of a dump is the one the dump tool wrote at its end; a file
    // without it is dated by its last change.
    void aDumpIsDatedByItsLastLine()
    {
        QTemporaryDir dir;
        const QString dated = dir.filePath("copia.sql");
        // The date comes from the dump tool's closing "Dump completed on" line. The hour is padded
        // with a space, as in "9:07:41".
        QVERIFY(WriteFile(dated, "-- MariaDB dump\n...\n-- Dump completed on 2024-03-05  9:07:41\n"));
        QCOMPARE(BackupCopyDate(dated), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41)));
        const QString undated = dir.filePath("outra.sql");
        QVERIFY(WriteFile(undated, "SELECT 1;\n"));
        QCOMPARE(BackupCopyDate(undated), QFileInfo(undated).lastModified());
        // Counts that cannot be read are not told.
        QCOMPARE(RestoreQuestion(undated, QDateTime(), std::nullopt),
                 QString("Deseja restaurar a cópia \"outra.sql\", de data desconhecida?\r\n\r\nTodos os dados "
                         "actuais serão substituídos pelos da cópia.\r\nAntes disso, os dados actuais são "
                         "guardados numa cópia \"antes_restauro_…\" na pasta de backups."));
    }

    // Stops the installation's server once every slot has run.
    void cleanupTestCase() { TestInstallation::instance().stop(); }
};

QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
