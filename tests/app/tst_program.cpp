// The real program in a scratch installation: it comes up with its main
// window on the port its my.ini names (no environment says it), a request of
// the system to end (SIGTERM) stores, backs up and stops its server exactly
// like closing the window with Yes, and such a request during start-up ends
// the program at once.
#include "maintenance/backup.h"
#include "platform/process/process.h"
#include "support/test_installation.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

void startProgram(QProcess &run, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TESSELMAR_DB_PORT");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The start-up update check asks a loopback port nobody serves, so the
    // run never depends on the network.
    env.insert("TESSELMAR_UPDATE_URL", "http://127.0.0.1:9/");
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(folder + "tesselmar", {});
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

    // A server program that never listens: SIGTERM during the wait for it.
    void signalWhileTheServerIsSilent()
    {
        QTemporaryDir scratch;
        const QString silent = scratch.path() + "/";
        QVERIFY(QFile::copy(TESSELMAR_BIN, silent + "tesselmar"));
        MakeSilentInstallation(silent);
        const QString fakeServer = silent + "AppData/mysql/bin/mysqld_server";

        QProcess run;
        startProgram(run, silent);
        QVERIFY(run.waitForStarted());
        QVERIFY(waitFor([&] { return IsProcessRunning(fakeServer); }, 20000));
        QTest::qWait(500);
        const qint64 took = endBySignal(run);
        QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
        QVERIFY(waitFor([&] { return !IsProcessRunning(fakeServer); }, 1000));
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
