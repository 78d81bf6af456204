// The command line as a user's script meets it: usage and exit statuses,
// a backup that restores to the same rows, a restore only when confirmed,
// an encrypted backup whose passphrase comes from an owner-only file,
// and the folder's lock shared with the windows - a command beside the
// windows uses their server and never stops it, a command alone starts and
// stops its own, the windows wait for a command and a command waits for
// nobody it cannot see.
#include "app/instance_lock.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_paths.h"
#include "support/command_run.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

class TestCommandLine : public QObject {
    Q_OBJECT

    TestInstallation &inst() { return TestInstallation::instance(); }

    qint64 count(const QString &sql)
    {
        QSqlQuery q = inst().db().exec(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    qint64 memberCount() { return count(QStringLiteral("SELECT COUNT(*) FROM socio")); }

    void addMember(const QString &name)
    {
        inst().db().exec(QStringLiteral("INSERT INTO socio (nome, divida, enabled) VALUES (?, 0, 1)"), {name});
    }

    // Runs the program on a terminal of its own (a pseudo-terminal made by
    // python), typing each of `typed` when the next passphrase prompt shows;
    // `out` holds all the terminal showed.
    CommandResult onTerminal(const QStringList &args, const QStringList &typed)
    {
        static const char *script = R"(
import os, pty, select, sys
program, home, typed, args = sys.argv[1], sys.argv[2], sys.argv[3].split('\n'), sys.argv[4:]
pid, fd = pty.fork()
if pid == 0:
    os.environ['TESSELMAR_HOME'] = home
    os.execv(program, [program] + args)
out, answered = b'', 0
while True:
    if not select.select([fd], [], [], 60)[0]:
        os.kill(pid, 9)
        break
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    out += data
    if answered < len(typed) and out.count(b'rase-passe: ') > answered:
        os.write(fd, typed[answered].encode() + b'\n')
        answered += 1
status = os.waitpid(pid, 0)[1]
sys.stdout.buffer.write(out)
sys.exit(os.WEXITSTATUS(status))
)";
        QProcess p;
        p.start("python3", QStringList{"-c", script, TESSELMAR_BIN, inst().folder(), typed.join('\n')} + args);
        CommandResult r;
        if (p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit)
            r.status = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase() { inst(); }
    void init()
    {
        inst().activate();
        inst().reset();
    }

    void usageAndStatuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "importar TABELA FICHEIRO [--simular]" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "verificar" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << QStringLiteral("tesselmar %1\n").arg(ProgramVersion)
                                 << "";
        QTest::newRow("-V") << QStringList{"-V"} << 0 << QStringLiteral("tesselmar %1\n").arg(ProgramVersion) << "";
        QTest::newRow("unknown command") << QStringList{"copiar"} << 2 << "" << "Comando desconhecido: copiar";
        QTest::newRow("missing argument") << QStringList{"restaurar"} << 2 << ""
                                          << "Utilização: tesselmar restaurar FICHEIRO.zip [--confirmar] "
                                             "[--frase-ficheiro FICHEIRO]";
        QTest::newRow("argument too many") << QStringList{"verificar", "x"} << 2 << "" << "Argumento a mais: x.";
        QTest::newRow("unknown option") << QStringList{"backup", "--depressa"} << 2 << ""
                                        << "Opção desconhecida: --depressa.";
        QTest::newRow("option without value") << QStringList{"backup", "--para"} << 2 << ""
                                              << "Falta o valor de --para.";
    }

    void usageAndStatuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The folder is never looked at for these: a folder that is none
        // changes nothing.
        const CommandResult r = RunTesselmar(args, "/nonexistent");
        QCOMPARE(r.status, status);
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        if (status == 0)
            QVERIFY(r.err.isEmpty());
    }

    // The windows' server is used as it is and outlives the command; the
    // archive restores the rows it held.
    void backupBesideTheWindowsRestoresToTheSameRows()
    {
        addMember("Ana Lopes");
        addMember("Rui Sá");
        QTemporaryDir out;
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const QString archive = out.path() + "/noite.zip";
        const CommandResult r = RunTesselmar({"backup", "--para", archive}, inst().folder());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.trimmed(), archive);
        QVERIFY(r.err.isEmpty());
        QVERIFY(QFileInfo(archive).isFile());
        QCOMPARE(memberCount(), 2); // the fixture's connection still works
        QVERIFY(QDir(out.path()).entryList({"*.part*"}, QDir::Files | QDir::Hidden).isEmpty());

        // A restore needs the folder alone: busy while the windows are open.
        inst().db().exec("DELETE FROM socio WHERE nome = 'Rui Sá'");
        const CommandResult busy = RunTesselmar({"restaurar", archive, "--confirmar"}, inst().folder());
        QCOMPARE(busy.status, 75);
        QVERIFY2(busy.err.contains("O Tesselmar está aberto nesta instalação"), qPrintable(busy.err));
        windows.release();

        // With the windows closed: without --confirmar nothing changes,
        // with it the rows come back; the command's server is stopped.
        inst().stop();
        const CommandResult preview = RunTesselmar({"restaurar", archive}, inst().folder());
        QVERIFY2(preview.status == 0, qPrintable(preview.err));
        QVERIFY2(preview.out.contains("1 sócio") && preview.out.contains("Nada foi alterado"), qPrintable(preview.out));
        QVERIFY(!IsProcessRunning(ServerProgramPath()));
        const CommandResult restored = RunTesselmar({"restaurar", archive, "--confirmar"}, inst().folder());
        QCOMPARE(restored.status, 0);
        QVERIFY2(restored.out.contains("Restauro efectuado"), qPrintable(restored.err));
        QVERIFY(!IsProcessRunning(ServerProgramPath()));
        QVERIFY(!FileLock::isHeldByAnyone(InstanceLock::LockPath()));
        inst().activate();
        QCOMPARE(memberCount(), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM socio WHERE nome = 'Rui Sá'"), 1);
        // The copy kept before the restore is there.
        QCOMPARE(QDir(inst().folder() + "AppData/db_backup").entryList({"antes_restauro_*.zip"}).size(), 1);
    }

    // With the windows closed the command makes the exit backup's archive
    // in the backup folder, under the day's name; an older copy others
    // could read becomes the owner's alone, as at the windows' start.
    void backupAloneWritesTheDailyArchive()
    {
        inst().stop();
        const QString folder = inst().folder() + "AppData/db_backup/";
        QVERIFY(WriteFile(folder + "backup_01-01-2020.zip", "x"));
        QVERIFY(::chmod(QFile::encodeName(folder + "backup_01-01-2020.zip").constData(), 0644) == 0);
        const CommandResult r = RunTesselmar({"backup"}, inst().folder());
        QCOMPARE(r.status, 0);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(folder + "backup_01-01-2020.zip").constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QVERIFY(::stat(QFile::encodeName(r.out.trimmed()).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QFile::remove(folder + "backup_01-01-2020.zip");
        QCOMPARE(QFileInfo(r.out.trimmed()).absolutePath() + "/", folder);
        QVERIFY(QFileInfo(r.out.trimmed()).fileName().startsWith("backup_"));
        QVERIFY(!IsProcessRunning(ServerProgramPath()));
    }

    // The passphrase comes from a file only its owner may read, or the
    // terminal; none of these makes a copy.
    void anEncryptedBackupNeedsAnOwnerOnlyPassphrase_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("passphrase");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("no file, no terminal") << QStringList{"--cifrar"} << QByteArray() << 0 << 2
                                              << "Falta a frase-passe: indique-a num ficheiro legível só pelo dono";
        QTest::newRow("group reads the file")
            << QStringList{"--cifrar", "--frase-ficheiro"} << QByteArray("frase longa") << 0640 << 1
            << "pode ser lido ou alterado por outros utilizadores";
        QTest::newRow("too short") << QStringList{"--cifrar", "--frase-ficheiro"} << QByteArray("curta") << 0600 << 1
                                   << "A frase-passe deve ter pelo menos 8 caracteres.";
        QTest::newRow("file without --cifrar") << QStringList{"--frase-ficheiro"} << QByteArray("frase longa") << 0600
                                               << 2 << "--frase-ficheiro só se usa com --cifrar.";
    }

    void anEncryptedBackupNeedsAnOwnerOnlyPassphrase()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, passphrase);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString file = dir.filePath("frase");
        if (!passphrase.isEmpty()) {
            QVERIFY(WriteFile(file, passphrase + "\n"));
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
            options << file;
        }
        const QString archive = dir.filePath("copia.zip");
        const CommandResult r = RunTesselmar(QStringList{"backup", "--para", archive} + options, inst().folder());
        QTEST(r.status, "status");
        QFETCH(QString, err);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(archive));
    }

    // The copy is the owner's alone, unreadable to unzip, and restores only
    // with its passphrase; a wrong one is told and changes nothing.
    void anEncryptedBackupRestoresWithItsPassphraseFile()
    {
        addMember("Ana Sigilosa");
        QTemporaryDir dir;
        const QString right = dir.filePath("frase"), wrong = dir.filePath("errada");
        QVERIFY(WriteFile(right, "cais do Tejo 1926\n") && WriteFile(wrong, "cais do Tejo 1927\n"));
        for (const QString &file : {right, wrong})
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        const QString archive = dir.filePath("copia.zip");
        inst().stop(); // a command alone starts and stops its own server
        const CommandResult made =
            RunTesselmar({"backup", "--para", archive, "--cifrar", "--frase-ficheiro", right}, inst().folder());
        QVERIFY2(made.status == 0, qPrintable(made.err));
        QCOMPARE(made.out.trimmed(), archive);
        QCOMPARE(QFile::permissions(archive) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!UnzippedText(archive).contains("Sigilosa"));

        inst().activate();
        inst().db().exec("DELETE FROM socio");
        inst().stop();
        const QString copies = inst().folder() + "AppData/db_backup";
        QDir(copies).removeRecursively();
        const CommandResult preview = RunTesselmar({"restaurar", archive}, inst().folder());
        QVERIFY2(preview.status == 0 && preview.out.contains("Nada foi alterado"), qPrintable(preview.err));
        const CommandResult none = RunTesselmar({"restaurar", archive, "--confirmar"}, inst().folder());
        QCOMPARE(none.status, 2);
        QVERIFY2(none.err.contains("Falta a frase-passe"), qPrintable(none.err));
        const CommandResult refused =
            RunTesselmar({"restaurar", archive, "--confirmar", "--frase-ficheiro", wrong}, inst().folder());
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("A frase-passe não abre esta cópia. Nada foi alterado."),
                 qPrintable(refused.err));
        QVERIFY(QDir(copies).entryList({"antes_restauro_*"}, QDir::Files).isEmpty());
        inst().activate();
        QCOMPARE(memberCount(), 0);

        inst().stop();
        const CommandResult restored =
            RunTesselmar({"restaurar", archive, "--confirmar", "--frase-ficheiro", right}, inst().folder());
        QVERIFY2(restored.status == 0, qPrintable(restored.err));
        inst().activate();
        QCOMPARE(count("SELECT COUNT(*) FROM socio WHERE nome = 'Ana Sigilosa'"), 1);
    }

    // On a terminal the passphrase is asked for and never shown as typed:
    // twice for a backup (a short one asked again), once for a restore.
    void thePassphraseIsTypedOnTheTerminalUnseen()
    {
        addMember("Ana Sigilosa");
        inst().stop();
        QTemporaryDir dir;
        const QString archive = dir.filePath("copia.zip");
        const CommandResult made = onTerminal({"backup", "--para", archive, "--cifrar"},
                                              {"curta", "frase do terminal", "frase do terminal"});
        QVERIFY2(made.status == 0, qPrintable(made.out + made.err));
        QVERIFY2(made.out.contains("A frase-passe deve ter pelo menos 8 caracteres.") &&
                     made.out.contains("Repita a frase-passe: ") && made.out.contains(archive),
                 qPrintable(made.out));
        QVERIFY(!made.out.contains("curta") && !made.out.contains("do terminal"));
        QVERIFY(!UnzippedText(archive).contains("Sigilosa"));

        inst().activate();
        inst().db().exec("DELETE FROM socio");
        inst().stop();
        const CommandResult restored = onTerminal({"restaurar", archive, "--confirmar"}, {"frase do terminal"});
        QVERIFY2(restored.status == 0, qPrintable(restored.out + restored.err));
        QVERIFY(!restored.out.contains("do terminal"));
        inst().activate();
        QCOMPARE(count("SELECT COUNT(*) FROM socio WHERE nome = 'Ana Sigilosa'"), 1);
    }

    void filesThatCannotBeRestoredChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("err");
        QTest::newRow("missing") << QByteArray() << "Não foi possível ler o ficheiro";
        QTest::newRow("corrupt zip") << QByteArray("PK\x03\x04garbage that is no archive", 30) << "não pôde ser lido";
        QTest::newRow("not a dump") << QByteArray("SELECT 1;\n") << "Nada foi alterado";
    }

    void filesThatCannotBeRestoredChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, err);
        addMember("Ana Lopes");
        QTemporaryDir dir;
        const QString file = dir.path() + (content.startsWith("PK") ? "/copia.zip" : "/copia.sql");
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        inst().stop();
        const CommandResult r = RunTesselmar({"restaurar", file, "--confirmar"}, inst().folder());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        inst().activate();
        QCOMPARE(memberCount(), 1);
    }

    // Windows started while a command holds the folder wait for it and
    // then open; "Cancelar" gives up.
    void theWindowsWaitForACommand()
    {
        QTemporaryDir scratch;
        SetAppDir(scratch.path());
        InstanceLock command;
        QVERIFY(command.tryAcquire(InstanceLock::LockPath(), LockHolder::Command));
        QCOMPARE(InstanceLock::Holder(), LockHolder::Command);
        {
            prompt::ProgressScript progress;
            progress.cancelAt(0);
            InstanceLock windows;
            QVERIFY(!AcquireInstanceLock(windows));
            QVERIFY(progress.texts().join(' ').contains("Uma tarefa da linha de comandos está em curso"));
        }
        QTimer::singleShot(300, [&command] { command.release(); });
        QElapsedTimer waited;
        waited.start();
        InstanceLock windows;
        QVERIFY(AcquireInstanceLock(windows));
        QVERIFY(waited.elapsed() >= 250);
        QCOMPARE(InstanceLock::Holder(), LockHolder::Windows);
    }

    // The windows stop their server only once no command works on it.
    void theWindowsWaitForTheirGuestsBeforeStopping()
    {
        QTemporaryDir scratch;
        SetAppDir(scratch.path());
        FileLock guest(ServerUseLock::LockPath());
        QVERIFY(guest.tryLock(FileLock::Mode::Shared));
        QTimer::singleShot(300, [&guest] { guest.unlock(); });
        ServerUseLock use;
        QElapsedTimer waited;
        waited.start();
        WaitForServerGuests(use);
        QVERIFY(waited.elapsed() >= 250);
        QVERIFY(!guest.tryLock(FileLock::Mode::Shared));
        inst().activate();
    }

    void cleanupTestCase() { inst().stop(); }
};

QTEST_MAIN(TestCommandLine)
#include "tst_command_line.moc"
