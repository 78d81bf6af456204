// Which folder a run works in: an installed program file (beside its
// desktop entry) works in TESSELMAR_HOME or $HOME/Tesselmar and prepares it
// at its first start; any other program file keeps its own folder and
// never prepares one. The preparation makes a real installation, once even
// when two starts ask for it together.
#include "platform/globals.h"
#include "platform/server/server_paths.h"
#include "setup/program_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Sets an environment variable for the life of the object ("-": unset).
class EnvironmentValue {
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value == "-")
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    QByteArray old_;
    bool had_;
};

} // namespace

class TestProgramHome : public QObject {
    Q_OBJECT

private slots:
    void installedProgramFile_data()
    {
        QTest::addColumn<QString>("program"); // relative to a prefix
        QTest::addColumn<QString>("entry");   // what the prefix holds as the desktop entry: file, folder, none
        QTest::addColumn<bool>("installed");
        QTest::newRow("bin beside its entry") << "bin/tesselmar"
                                              << "file" << true;
        QTest::newRow("no desktop entry (a build)") << "bin/tesselmar"
                                                    << "none" << false;
        QTest::newRow("entry is a folder") << "bin/tesselmar"
                                           << "folder" << false;
        QTest::newRow("not in a bin folder") << "libexec/tesselmar"
                                             << "file" << false;
        QTest::newRow("another program's name") << "bin/tesselmar-setup"
                                                << "file" << false;
    }

    void installedProgramFile()
    {
        QFETCH(QString, program);
        QFETCH(QString, entry);
        QTemporaryDir prefix;
        const QString desktop = prefix.filePath("share/applications/" + DesktopId() + ".desktop");
        if (entry == "file")
            touch(desktop);
        else if (entry == "folder")
            QVERIFY(QDir().mkpath(desktop));
        touch(prefix.filePath(program));
        QTEST(IsInstalledProgramFile(prefix.filePath(program)), "installed");
    }

    // The folder chosen, and whether it is prepared first, for an installed
    // program file and a build's.
    void chosenHome_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("tesselmarHome"); // "-": not set
        QTest::addColumn<QString>("named");            // --pasta
        QTest::addColumn<QString>("folder");           // relative to the scratch folder
        QTest::addColumn<QString>("holds");            // nothing, ini (a first start killed half-way), database
        QTest::addColumn<bool>("prepare");
        QTest::newRow("installed, first start") << true << QByteArray("-") << ""
                                                << "home/Tesselmar"
                                                << "nothing" << true;
        QTest::newRow("installed, half-prepared") << true << QByteArray("-") << ""
                                                  << "home/Tesselmar"
                                                  << "ini" << true;
        QTest::newRow("installed, prepared") << true << QByteArray("-") << ""
                                             << "home/Tesselmar"
                                             << "database" << false;
        QTest::newRow("installed, TESSELMAR_HOME") << true << QByteArray("clube") << ""
                                                   << "clube"
                                                   << "nothing" << true;
        QTest::newRow("installed, --pasta") << true << QByteArray("clube") << "outra"
                                            << "outra"
                                            << "nothing" << true;
        QTest::newRow("build, own folder") << false << QByteArray("-") << ""
                                           << "prefix/bin"
                                           << "nothing" << false;
        QTest::newRow("build, TESSELMAR_HOME") << false << QByteArray("clube") << ""
                                               << "clube"
                                               << "nothing" << false;
        QTest::newRow("build, --pasta") << false << QByteArray("-") << "outra"
                                        << "outra"
                                        << "nothing" << false;
    }

    void chosenHome()
    {
        QFETCH(bool, installed);
        QFETCH(QByteArray, tesselmarHome);
        QFETCH(QString, named);
        QFETCH(QString, folder);
        QFETCH(QString, holds);
        QTemporaryDir scratch;
        const QString program = scratch.filePath("prefix/bin/tesselmar");
        touch(program);
        if (installed)
            touch(scratch.filePath("prefix/share/applications/" + DesktopId() + ".desktop"));
        const QString expected = scratch.filePath(folder);
        if (holds != "nothing")
            touch(expected + "/AppData/mysql/my.ini");
        if (holds == "database")
            QVERIFY(QDir().mkpath(expected + "/AppData/mysql/data"));

        const EnvironmentValue home("HOME", QFile::encodeName(scratch.filePath("home")));
        const EnvironmentValue chosen("TESSELMAR_HOME", tesselmarHome == "-"
                                                            ? tesselmarHome
                                                            : QFile::encodeName(scratch.filePath(tesselmarHome)));
        const QDir here = QDir::current();
        QDir::setCurrent(scratch.path()); // --pasta relative to where the command runs
        const ProgramHome chosenHome = ChooseProgramHome(program, named);
        QDir::setCurrent(here.path());
        QCOMPARE(chosenHome.installed, installed);
        QCOMPARE(chosenHome.folder, QDir::cleanPath(expected));
        QTEST(chosenHome.needsPreparing(), "prepare");
        // Choosing makes nothing.
        QCOMPARE(QFileInfo::exists(expected), holds != "nothing" || folder == "prefix/bin");
    }

    // A port a server already listens on is never given to a new
    // installation.
    void newInstallationPortIsFree()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(3307);
        // When 3307 is taken already by someone else the same holds.
        const bool mine = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                          ::listen(fd, 1) == 0;
        const int port = NewInstallationPort();
        ::close(fd);
        QVERIFY2(port != 3307, qPrintable(QString("3307 %1").arg(mine ? "held by this test" : "taken")));
        QVERIFY(port > 0 && port < 65536);
    }

    // Two first starts together prepare the folder once: both end with the
    // same installation, made by one of them, its database whole.
    void twoStartsPrepareOnce()
    {
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("Tesselmar com espaço");
        bool prepared[2] = {false, false};
        QString errors[2];
        std::unique_ptr<QThread> second(QThread::create([&] { prepared[1] = PrepareProgramHome(folder, &errors[1]); }));
        second->start();
        prepared[0] = PrepareProgramHome(folder, &errors[0]);
        QVERIFY(second->wait(300000));
        QVERIFY2(prepared[0], qPrintable(errors[0]));
        QVERIFY2(prepared[1], qPrintable(errors[1]));
        QVERIFY(HoldsDatabase(folder));
        QCOMPARE(AppDir(), QDir(folder).absolutePath() + "/");
        QVERIFY(QFileInfo(ServerDataDir() + "/tesselmar").isDir());
        QVERIFY(!QFileInfo::exists(ServerDataDir() + ".new"));
        // The data folder is the owner's alone, as tesselmar-setup makes it.
        QCOMPARE(QFileInfo(folder + "/AppData").permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        // A prepared folder is left as it is.
        const QDateTime made = QFileInfo(ServerIniPath()).lastModified();
        QString error;
        QVERIFY2(PrepareProgramHome(folder, &error), qPrintable(error));
        QCOMPARE(QFileInfo(ServerIniPath()).lastModified(), made);
    }
};

QTEST_GUILESS_MAIN(TestProgramHome)
#include "tst_program_home.moc"
