// The run command's install step: the program goes into a program folder
// outside the build, and installing a newer build again replaces only the
// program files - the database, photos and backups stay.
#include "app/server_switch.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/test_installation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs scripts/install-program.sh with TESSELMAR_HOME = `home`.
bool install(const QString &home, const QString &builtBin, QString *output)
{
    // Runs the install script through bash with the given build folder as its argument, giving it
    // the test home and a free local port from FreeLocalPort in place of the caller's own
    // environment values.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TESSELMAR_HOME", home);
    env.insert("TESSELMAR_PORT", QString::number(FreeLocalPort()));
    p.setProcessEnvironment(env);
    // Merged channels put stdout and stderr into one stream, which the checks print when they fail
    // and which the missing-build test searches.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", {QStringLiteral(TESSELMAR_SOURCE_DIR) + "/scripts/install-program.sh", builtBin});
    // Waits at most 300000 ms. On a timeout, finished is false and install reports failure, though
    // whatever output was written is still collected.
    const bool finished = p.waitForFinished(300000);
    *output = QString::fromLocal8Bit(p.readAll());
    // Success needs all three: the process finished in time, exited normally rather than crashing,
    // and returned exit code 0.
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Returns the SHA-256 of the whole file, or an empty array when the file cannot be opened.
QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class TestInstallScript : public QObject {
    Q_OBJECT

private slots:
    void aSecondInstallKeepsTheData()
    {
        QTemporaryDir home;
        // builtBin is the folder holding the built programs, not the program file itself.
        const QString builtBin = QFileInfo(QStringLiteral(TESSELMAR_BIN)).absolutePath();
        QString output;
        QVERIFY2(install(home.path(), builtBin, &output), qPrintable(output));
        QVERIFY(QFileInfo(home.filePath("tesselmar")).isExecutable());
        QVERIFY(QFileInfo::exists(home.filePath("AppData/mysql/data")));

        // The club's register: a member in the database, a photo beside it.
        SetAppDir(home.path());
        // Lives for the whole test, so its texts() can be checked empty at the very end.
        prompt::Script script;
        {
            // The inner block destroys this first connection before the second install runs.
            ds::Connection db("first-run");
            QVERIFY2(StartConnectionAttempts(db, 1), qPrintable(LastErrorDetail));
            db.exec("INSERT INTO socio (codigo_interno, nome) VALUES ('1', 'Ana Lopes')");
            SwitchDatabaseServer(db, false);
        }
        const QString photo = home.filePath("AppData/fotografias/1.jpg");
        QFile f(photo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a photo");
        f.close();

        // A newer build: the program file differs from the installed one.
        QTemporaryDir newer;
        for (const char *program : {"tesselmar", "tesselmar-setup"})
            QVERIFY(QFile::copy(builtBin + "/" + program, newer.filePath(program)));
        QFile program(newer.filePath("tesselmar"));
        // The appended bytes give the newer program a different digest, so matching digests after
        // reinstalling show the file was really replaced.
        QVERIFY(program.open(QIODevice::Append));
        program.write("newer build");
        program.close();

        QVERIFY2(install(home.path(), newer.path(), &output), qPrintable(output));
        QCOMPARE(digest(home.filePath("tesselmar")), digest(newer.filePath("tesselmar")));
        QVERIFY(QFileInfo::exists(photo));
        ds::Connection db("second-run");
        QVERIFY2(StartConnectionAttempts(db, 1), qPrintable(LastErrorDetail));
        QSqlQuery q = db.exec("SELECT nome FROM socio");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Ana Lopes"));
        // Releases the query's result before the server is switched and db is destroyed.
        q = QSqlQuery();
        SwitchDatabaseServer(db, false);
        QCOMPARE(script.texts(), QStringList());
    }

    void aMissingBuildIsSaidPlainly()
    {
        QTemporaryDir home, empty;
        QString output;
        // The empty folder holds no programs, so the install must fail, say "build first" and
        // leave no AppData behind.
        QVERIFY(!install(home.path(), empty.path(), &output));
        QVERIFY2(output.contains("build first"), qPrintable(output));
        QVERIFY(!QFileInfo::exists(home.filePath("AppData")));
    }
};

QTEST_MAIN(TestInstallScript)
#include "tst_install_script.moc"
