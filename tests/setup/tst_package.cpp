// The Debian package as a user gets it: made by cpack from this build,
// unpacked into a scratch root, its program run from there. The installed
// program prepares its folder at the first start ($HOME/Tesselmar, or
// TESSELMAR_HOME), and the package's desktop files pass their validators,
// the package lintian.
#include "cli/command.h"
#include "platform/globals.h"
#include "setup/program_home.h"
#include "support/command_run.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

struct Run {
    bool finished = false;
    int status = -1;
    QString output; // standard output and error together
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 300000, const QString &folder = QString())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    Run r;
    r.finished = p.waitForFinished(timeoutMs);
    if (r.finished && p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// The one file in `folder` whose name matches `pattern`.
QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    QString deb_;
    QString root_;

    QString installed(const QString &relative) const { return root_ + "/usr/" + relative; }
    QString program() const { return installed("bin/tesselmar"); }

private slots:
    // The package is made once; every test looks at it.
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        const Run cpack = run("cpack",
                              {"-G", "DEB", "--config", QStringLiteral(TESSELMAR_BUILD_DIR) + "/CPackConfig.cmake",
                               "-B", work_.filePath("package")});
        QVERIFY2(cpack.finished && cpack.status == 0, qPrintable(cpack.output));
        const QString name = QString("tesselmar_%1_*.deb").arg(QLatin1String(ProgramVersion));
        const QStringList debs = filesIn(work_.filePath("package"), name);
        QVERIFY2(debs.size() == 1, qPrintable(cpack.output));
        deb_ = work_.filePath("package/" + debs.first());
        root_ = work_.filePath("root");
        const Run extract = run("dpkg-deb", {"-x", deb_, root_});
        QVERIFY2(extract.status == 0, qPrintable(extract.output));
    }

    void packageNamesWhatItNeeds()
    {
        const Run fields = run("dpkg-deb", {"-f", deb_, "Package", "Version", "Depends", "Section", "Maintainer",
                                            "Homepage", "Description"});
        QVERIFY2(fields.status == 0, qPrintable(fields.output));
        QVERIFY(fields.output.contains("Version: " + QLatin1String(ProgramVersion) + "\n"));
        // The private server and the driver the program loads at run time
        // beside what its linked libraries give.
        for (const char *needed : {"mariadb-server", "libqt6sql6-mysql", "libqt6widgets6", "libzip4", "libcurl4"})
            QVERIFY2(fields.output.contains(QRegularExpression(QString("Depends: .*\\b%1\\b").arg(needed))),
                     qPrintable(needed + QString(" in ") + fields.output));
        for (const char *field : {"Section: ", "Maintainer: ", "Homepage: https://", "Description: "})
            QVERIFY2(fields.output.contains(field), field);
    }

    void filesAreWhereTheDesktopLooks()
    {
        const QString id = DesktopId();
        for (const QString &file : QStringList{
                 "bin/tesselmar", "bin/tesselmar-setup", "share/applications/" + id + ".desktop",
                 "share/metainfo/" + id + ".metainfo.xml", "share/icons/hicolor/scalable/apps/" + id + ".svg",
                 "share/icons/hicolor/48x48/apps/" + id + ".png", "share/icons/hicolor/256x256/apps/" + id + ".png",
                 "share/man/man1/tesselmar.1.gz", "share/doc/tesselmar/copyright"})
            QVERIFY2(QFileInfo(installed(file)).isFile(), qPrintable(file));
        // The pictures are the size their folder says.
        for (int size : {48, 256}) {
            const QImage icon(installed(QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
        const Run version = run(program(), {"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.output.trimmed(), "tesselmar " + QLatin1String(ProgramVersion));
    }

    void validatorsAcceptTheDesktopFiles()
    {
        const QString id = DesktopId();
        const Run desktop = run("desktop-file-validate", {installed("share/applications/" + id + ".desktop")});
        QVERIFY2(desktop.finished && desktop.status == 0 && desktop.output.trimmed().isEmpty(),
                 qPrintable(desktop.output));
        const Run appstream = run("appstreamcli",
                                  {"validate", "--no-net", installed("share/metainfo/" + id + ".metainfo.xml")});
        QVERIFY2(appstream.finished && appstream.status == 0, qPrintable(appstream.output));
        const Run lintian = run("lintian", {deb_});
        QVERIFY2(lintian.finished, "lintian did not end");
        QVERIFY2(!lintian.output.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)),
                 qPrintable(lintian.output));
        QVERIFY2(lintian.status == 0, qPrintable(lintian.output));
    }

    // The manual page names every command the program knows.
    void manualPageListsEveryCommand()
    {
        QProcess man;
        man.start("gzip", {"-dc", installed("share/man/man1/tesselmar.1.gz")});
        QVERIFY(man.waitForFinished(30000));
        const QString page = QString::fromUtf8(man.readAllStandardOutput());
        QVERIFY(page.startsWith(".TH TESSELMAR 1"));
        for (const char *option : {"\\-\\-help", "\\-\\-version", "\\-\\-pasta"})
            QVERIFY2(page.contains(QLatin1String(option)), option);
        QStringList commands;
        for (const cli::Command &c : cli::CommandTable())
            commands << c.name;
        QVERIFY(commands.size() > 3);
        for (const QString &command : commands)
            QVERIFY2(page.contains(QRegularExpression("^\\.B " + QRegularExpression::escape(command) + "\\b",
                                                      QRegularExpression::MultilineOption)),
                     qPrintable(command));
    }

    // The first command of a new user prepares $HOME/Tesselmar, says so, and
    // works; the next one finds it prepared.
    void firstStartPreparesTheHomeFolder()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("TESSELMAR_HOME");
        const CommandResult first = RunTesselmar({"backup"}, QString(), 300000, program());
        const CommandResult second = RunTesselmar({"backup", "--para", home.filePath("segunda.zip")}, QString(), 300000,
                                                  program());
        qputenv("HOME", oldHome);

        const QString folder = home.filePath("Tesselmar");
        QVERIFY2(first.status == 0, qPrintable(first.err));
        QVERIFY2(first.err.contains(PreparingText(folder)), qPrintable(first.err));
        QVERIFY(HoldsDatabase(folder));
        QCOMPARE(filesIn(folder + "/AppData/db_backup", "backup_*.zip").size(), 1);
        QVERIFY2(second.status == 0, qPrintable(second.err));
        QVERIFY2(!second.err.contains("A preparar"), qPrintable(second.err));
        QVERIFY(QFileInfo(home.filePath("segunda.zip")).size() > 0);
    }

    // TESSELMAR_HOME names the folder: two commands started together on a
    // fresh one prepare it once and both make their copy.
    void twoFirstCommandsTogether()
    {
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("Associação Nova");
        QProcess commands[2];
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSELMAR_HOME", folder);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (int i = 0; i < 2; ++i) {
            commands[i].setProcessEnvironment(env);
            commands[i].start(program(), {"backup", "--para", scratch.filePath(QString("copia%1.zip").arg(i))});
        }
        for (int i = 0; i < 2; ++i) {
            QVERIFY(commands[i].waitForFinished(300000));
            QVERIFY2(commands[i].exitStatus() == QProcess::NormalExit && commands[i].exitCode() == 0,
                     qPrintable(QString::fromUtf8(commands[i].readAllStandardError())));
            QVERIFY(QFileInfo(scratch.filePath(QString("copia%1.zip").arg(i))).size() > 0);
        }
        QVERIFY(HoldsDatabase(folder));
    }

    // The windows' first start prepares the folder too, then reads the new
    // database's users and asks the default user for a new password; a
    // request to end closes that window and ends the program without an
    // exit backup (the start was not over).
    void windowsFirstStartPreparesTheFolder()
    {
        QTemporaryDir scratch;
        const QString folder = scratch.filePath("Tesselmar");
        QProcess windows;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSELMAR_HOME", folder);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        windows.setProcessEnvironment(env);
        windows.setProcessChannelMode(QProcess::MergedChannels);
        windows.start(program(), {});
        QVERIFY(windows.waitForStarted());
        // The users' table object is read just before the new password is
        // asked for: once that statement is in the trace, the program waits
        // on that window.
        const QString trace = folder + "/AppData/mysql_log.log";
        QDeadlineTimer deadline(300000);
        while (!deadline.hasExpired() && windows.state() == QProcess::Running &&
               !readText(trace).contains("FROM `utilizadores`"))
            QTest::qWait(100);
        QVERIFY2(readText(trace).contains("FROM `utilizadores`"), qPrintable(QString::fromUtf8(windows.readAll())));
        QVERIFY(HoldsDatabase(folder));
        ::kill(pid_t(windows.processId()), SIGTERM);
        QVERIFY(windows.waitForFinished(60000));
        QCOMPARE(windows.exitCode(), 0);
        QVERIFY(!readText(trace).contains("UPDATE socio")); // no main window
        QCOMPARE(filesIn(folder + "/AppData/db_backup", "backup_*.zip").size(), 0);
    }

    // The program file of a build is no installation: an empty folder is
    // told with tesselmar-setup and left empty.
    void buildProgramDoesNotPrepare()
    {
        QTemporaryDir home;
        const CommandResult result = RunTesselmar({"backup"}, home.path());
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains("tesselmar-setup"), qPrintable(result.err));
        QVERIFY(QDir(home.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
