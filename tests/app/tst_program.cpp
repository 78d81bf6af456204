// The real program in a scratch installation: it comes up with its main
// window on the port its my.ini names (no environment says it), a request of
// the system to end (SIGTERM) stores, backs up and stops its server exactly
// like closing the window with Yes, and such a request during start-up ends
// the program at once.
#include "maintenance/backup.h"
#include "platform/process/process.h"
#include "platform/server/server_paths.h"
#include "support/read_only_folder.h"
#include "support/silent_listener.h"
#include "support/test_installation.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Starts `program` (the copy in `folder` by default) with TESSELMAR_HOME
// set to `home`, or unset when empty.
void startProgram(QProcess &run, const QString &folder, const QString &home = {}, const QString &program = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TESSELMAR_DB_PORT");
    env.remove("TESSELMAR_HOME");
    if (!home.isEmpty())
        env.insert("TESSELMAR_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The start-up update check asks a loopback port nobody serves, so the
    // run never depends on the network.
    env.insert("TESSELMAR_UPDATE_URL", "http://127.0.0.1:9/");
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program.isEmpty() ? folder + "tesselmar" : program, {});
}

// Sends SIGTERM and waits for the end; the time it took in ms, or -1.
qint64 endBySignal(QProcess &run)
{
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(run.processId()), SIGTERM);
    return run.waitForFinished(10000) ? clock.elapsed() : -1;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString folder;

    QString server() const { return folder + "AppData/mysql/bin/mysqld_server"; }
    QString trace() const { return folder + "AppData/mysql_log.log"; }

private slots:
    // One installation on a port of its own, named only in its my.ini.
    void initTestCase()
    {
        folder = dir.path() + "/";
        QVERIFY(QFile::copy(TESSELMAR_BIN, folder + "tesselmar"));
        QString output;
        QVERIFY2(RunSetup(folder, FreeLocalPort(), &output), qPrintable(output));
        // A new folder's default user chooses a new password at the first
        // start; here it keeps the default one, so the program starts
        // without a window to answer.
        QFile script(folder + "keep-password.sql");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("UPDATE utilizadores SET mudar_password = 0;\n");
        script.close();
        QProcess sql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TESSELMAR_HOME");
        env.remove("TESSELMAR_DB_PORT");
        sql.setProcessEnvironment(env);
        sql.setProcessChannelMode(QProcess::MergedChannels);
        sql.start(folder + "tesselmar", {"sql", folder + "keep-password.sql"});
        QVERIFY(sql.waitForFinished(120000));
        QVERIFY2(sql.exitCode() == 0, sql.readAll().constData());
    }

    void signalEndsTheRunWithBackupAndStoppedServer()
    {
        QProcess run;
        startProgram(run, folder);
        QVERIFY(run.waitForStarted());

        // The main window's creation recomputes every member's debt: once
        // that statement is in the trace, the program is up.
        QVERIFY2(waitFor([&] { return readAll(trace()).contains("UPDATE socio"); }, 60000),
                 qPrintable(run.readAll()));
        QVERIFY(IsProcessRunning(server()));

        QVERIFY(endBySignal(run) >= 0);
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);

        QVERIFY(readAll(trace()).contains("OPTIMIZE TABLE"));
        const QString archive = folder + "AppData/db_backup/" + TObj_Backup::DatedBackupBaseName() + ".zip";
        QVERIFY2(QFile::exists(archive), qPrintable(run.readAll()));
        QVERIFY(!QFile::exists(folder + "AppData/db_backup/" + TObj_Backup::DatedBackupBaseName() + ".sql"));
        QVERIFY(!IsProcessRunning(server()));
    }

    // At launch, or while the server starts: the program ends within 2 s,
    // never shows its main window, and leaves no server behind.
    void signalDuringStartUpEndsItAtOnce_data()
    {
        QTest::addColumn<bool>("waitForServer");
        QTest::newRow("at launch") << false;
        QTest::newRow("while the server starts") << true;
    }

    void signalDuringStartUpEndsItAtOnce()
    {
        QFETCH(bool, waitForServer);
        QFile::remove(trace());
        QProcess run;
        startProgram(run, folder);
        QVERIFY(run.waitForStarted());
        if (waitForServer)
            QVERIFY(waitFor([&] { return IsProcessRunning(server()); }, 20000));
        const qint64 took = endBySignal(run);
        QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
        QVERIFY(!readAll(trace()).contains("UPDATE socio"));
        QVERIFY(waitFor([&] { return !IsProcessRunning(server()); }, 1000));
    }

    // A server program that never listens, or a port where something
    // accepts connections and never answers: SIGTERM during the wait for
    // it ends the program within 2 s.
    void signalWhileTheServerIsSilent_data()
    {
        QTest::addColumn<bool>("accepting");
        QTest::newRow("nothing listens") << false;
        QTest::newRow("accepted, never answered") << true;
    }

    void signalWhileTheServerIsSilent()
    {
        QFETCH(bool, accepting);
        QTemporaryDir scratch;
        const QString silent = scratch.path() + "/";
        QVERIFY(QFile::copy(TESSELMAR_BIN, silent + "tesselmar"));
        MakeSilentInstallation(silent);
        const QString fakeServer = silent + "AppData/mysql/bin/mysqld_server";
        std::unique_ptr<SilentListener> listener;
        if (accepting) {
            QFile ini(silent + "AppData/mysql/my.ini");
            QVERIFY(ini.open(QIODevice::ReadOnly));
            listener = std::make_unique<SilentListener>(ParseServerEndpoint(QString::fromUtf8(ini.readAll())).port);
            QVERIFY(listener->listening());
        }

        QProcess run;
        startProgram(run, silent);
        QVERIFY(run.waitForStarted());
        QVERIFY(waitFor([&] { return IsProcessRunning(fakeServer); }, 20000));
        // Inside the wait for the greeting, when something accepts.
        QTest::qWait(accepting ? 1500 : 500);
        const qint64 took = endBySignal(run);
        QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
        QVERIFY(waitFor([&] { return !IsProcessRunning(fakeServer); }, 1000));
    }

    // TESSELMAR_HOME names the program folder: the program file elsewhere
    // (the build's own) runs the installation there, its server, trace and
    // exit backup.
    void homeChoosesTheProgramFolder()
    {
        QFile::remove(trace());
        QProcess run;
        startProgram(run, folder, folder, TESSELMAR_BIN);
        QVERIFY(run.waitForStarted());
        QVERIFY2(waitFor([&] { return readAll(trace()).contains("UPDATE socio"); }, 60000), qPrintable(run.readAll()));
        QVERIFY(IsProcessRunning(server()));
        QVERIFY(endBySignal(run) >= 0);
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(QFile::exists(folder + "AppData/db_backup/" + TObj_Backup::DatedBackupBaseName() + ".zip"));
        QVERIFY(!IsProcessRunning(server()));
        QVERIFY(!QFileInfo::exists(QFileInfo(TESSELMAR_BIN).absolutePath() + "/AppData/tesselmar.lock"));
    }

    // A folder without an installation, or one the program cannot write in:
    // one clear message (also on the terminal), nothing made in the folder,
    // no server started.
    void aFolderThatCannotServeIsToldOnce_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("starts");
        QTest::newRow("no installation") << false << "A pasta do programa \"%1\" não tem uma instalação do Tesselmar";
        QTest::newRow("read-only") << true << "O Tesselmar não consegue escrever na pasta do programa \"%1\"";
    }

    void aFolderThatCannotServeIsToldOnce()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, starts);
        QTemporaryDir scratch;
        const QString home = scratch.path() + "/clube";
        std::unique_ptr<ReadOnlyFolder> locked;
        if (readOnly) {
            QFile ini(folder + "AppData/mysql/my.ini");
            QVERIFY(ini.open(QIODevice::ReadOnly));
            locked = std::make_unique<ReadOnlyFolder>(
                home, QHash<QString, QByteArray>{{"AppData/mysql/my.ini", ini.readAll()}});
            if (!locked->ok())
                QSKIP(qPrintable(locked->why()));
        } else {
            QVERIFY(QDir().mkpath(home));
        }
        const QStringList before = QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QProcess run;
        startProgram(run, folder, home, TESSELMAR_BIN);
        QVERIFY(run.waitForStarted());
        QString said;
        // The message box waits for the user; the terminal has it already.
        QVERIFY2(waitFor(
                     [&] {
                         said += QString::fromLocal8Bit(run.readAll());
                         return said.contains("tesselmar: ");
                     },
                     20000),
                 qPrintable(said));
        QTest::qWait(300);
        QVERIFY(endBySignal(run) >= 0);
        said += QString::fromLocal8Bit(run.readAll());
        QCOMPARE(run.exitCode(), 1);
        const QString first = starts.arg(home);
        QVERIFY2(said.contains("tesselmar: " + first), qPrintable(said));
        QCOMPARE(said.count(first), 1);
        QVERIFY(!said.contains("já está aberto"));
        QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(!IsProcessRunning(home + "/AppData/mysql/bin/mysqld_server"));
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
