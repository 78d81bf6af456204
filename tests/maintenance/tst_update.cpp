// The self-update against a real HTTP server on loopback (python3
// http.server serving a temporary folder) and the real private database
// server: the version rule, the version list, the downloads, the database
// script, the new program version and its restart script, the window.
#include "app/server_switch.h"
#include "maintenance/download.h"
#include "maintenance/live_update_window.h"
#include "maintenance/restart_script.h"
#include "maintenance/update.h"
#include "platform/archive/zip_archive.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/smtps_test_server.h"
#include "ui/common/pictures.h"
#include "support/test_installation.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Creates any missing parent folders first, so tests can write straight into nested places such as
// AppData/data.bin. Returns true only when the file opened and every byte was written; a short
// write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Returns an empty array when the file cannot be opened, so a comparison against expected content
// fails instead of crashing. An existing empty file reads the same way.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every byte value, line ends and a NUL among them.
QByteArray binaryContent(int seed)
{
    // Byte i is (7*i + seed) mod 256. Because 7 and 256 share no factor, the first 256 bytes
    // already hold every byte value once. For example, seed 3 gives 3, 10, 17, and so on.
    QByteArray out;
    for (int i = 0; i < 1000; ++i)
        out.append(char((i * 7 + seed) % 256));
    // The explicit length keeps the embedded NUL, which a C-string append would stop at. The count
    // of 10 also takes the literal's terminating NUL, so the result is 1010 bytes.
    out.append("\r\n\n\r\0tail", 10);
    return out;
}

} // namespace

// Each private slot is one test case and runs in declaration order. initTestCase starts the
// loopback server once, and init gives every test a fresh program folder and an empty served
// folder. Tests publish a version list plus files, build an updater on the program folder, then
// check the files written, the database rows or the window's controls.
class TestUpdate : public QObject {
    Q_OBJECT

    QTemporaryDir served_;   // what the update location holds
    // The python3 http.server process serving served_. It lives for the whole test case and is
    // killed in cleanupTestCase.
    QProcess http_;
    QString location_;
    std::unique_ptr<QTemporaryDir> program_; // a program folder per test

    // The trailing "/" lets file names be concatenated, and it is the exact form that check()
    // expects in the updater's ProgramFolder.
    QString programFolder() const { return program_->path() + "/"; }
    // The path the updater treats as the running program. The restart script later moves the new
    // program over it.
    QString programFile() const { return programFolder() + "tesselmar"; }

    // The file becomes reachable at location_ + name, because the server serves served_ directly.
    void publish(const QString &name, const QByteArray &content)
    {
        QVERIFY(writeFile(served_.filePath(name), content));
    }

    // A checker on the test's program folder, talking to the loopback
    // server; its restart would end `pid` (never this test).
    std::unique_ptr<TObj_Update> updater(pid_t pid = 0)
    {
        // pid 0 is the default, so only newVersionIsUnpackedAndRestarted passes a real process for
        // the restart to end.
        auto u = std::make_unique<TObj_Update>(location_);
        u->setProgram(programFile(), pid);
        // Starts without a database connection. Tests that run a database script set one
        // afterwards.
        u->setConnection(nullptr);
        return u;
    }

    // Lists every file under the program folder, including hidden and system entries and those in
    // subfolders. Paths are relative and sorted, so a test can compare against an exact list such
    // as {"AppData/data.bin"}. Folders themselves never appear.
    QStringList programFiles() const
    {
        QStringList out;
        QDirIterator it(programFolder(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(programFolder()).relativeFilePath(it.next());
        out.sort();
        return out;
    }

private slots:
    // Runs once before all tests. It starts the HTTP server, points the update location at it and
    // makes dialogs run modally for real.
    void initTestCase()
    {
        // The port is chosen before the server starts. If the server cannot bind it, the banner
        // never arrives and the verify below fails with whatever python printed.
        const int port = FreeLocalPort();
        http_.setProgram("python3");
        http_.setArguments({"-u", "-m", "http.server", QString::number(port), "--bind", "127.0.0.1",
                            "--directory", served_.path()});
        http_.setProcessChannelMode(QProcess::MergedChannels);
        http_.start();
        QVERIFY(http_.waitForStarted());
        QByteArray said;
        // Collects the merged output until the banner appears or a 10-second wait for more output
        // times out.
        while (!said.contains("Serving HTTP") && http_.waitForReadyRead(10000))
            said += http_.readAll();
        QVERIFY2(said.contains("Serving HTTP"), said.constData());
        location_ = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        // UpdateLocation() reads this variable, as unreachableLocationAnswers shows, so every
        // updater and window built later talks to the loopback server.
        qputenv("TESSELMAR_UPDATE_URL", location_.toUtf8());
        // Dialogs really execute. startUpShowsTheWindowBetweenTheSplash swaps this runner and puts
        // the same one back.
        prompt::SetDialogRunner([](QDialog &d) { return d.exec(); });
        LoadBackgroundPicture();
    }

    void cleanupTestCase()
    {
        // Kills the server and waits for it, so it does not outlive the test run.
        http_.kill();
        http_.waitForFinished();
    }

    void init()
    {
        // A new temporary folder per test, so files left by one test cannot satisfy another's
        // checks.
        program_ = std::make_unique<QTemporaryDir>();
        QVERIFY(program_->isValid());
        // Removes only files, not subfolders. redirectsAreFollowed therefore deletes its own "sub"
        // folder. Without this step a previous versions.txt would still be served, and the 404 row
        // of check would not get a 404.
        for (const QString &f : QDir(served_.path()).entryList(QDir::Files))
            QFile::remove(served_.filePath(f));
    }

    // ---------------------------------------------------------------- rules

    void versionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("own") << "0.1.2.7" << qint64(127);
        QTest::newRow("two-digit part") << "0.1.2.10" << qint64(1210);
        QTest::newRow("shorter") << "0.1.3" << qint64(13);
        QTest::newRow("blanks") << "  0.1.2.8 \t" << qint64(128);
        QTest::newRow("letters between") << "v0.1-beta2" << qint64(12);
        QTest::newRow("no digit") << "versão" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("too long") << "99999999999999999999999" << std::numeric_limits<qint64>::max();
    }

    void versionNumber()
    {
        QFETCH(QString, text);
        // 127 is the running build's own number and the value every check test passes to
        // CheckForUpdate.
        QTEST(VersionNumber(text), "number");
        QCOMPARE(ProgramVersionNumber(), qint64(127));
    }

    void fileLine_data()
    {
        // A list line has the form name=folder=extra. The expected folder has backslashes turned
        // into slashes and a trailing slash added. An empty or absent folder means the program
        // folder, and anything after a third "=" is dropped, as in "x=y" giving "x".
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("extra");
        QTest::newRow("program folder") << "Tesselmar.zi=" << "Tesselmar.zi" << "" << "";
        QTest::newRow("AppData") << "Tesselmar.sql=AppData\\" << "Tesselmar.sql" << "AppData/" << "";
        QTest::newRow("third part") << "a.txt=AppData\\=anything" << "a.txt" << "AppData/" << "anything";
        QTest::newRow("fourth part dropped") << "a.txt=Docs\\=x=y" << "a.txt" << "Docs/" << "x";
        QTest::newRow("no second =") << "a.txt=Docs" << "a.txt" << "Docs/" << "";
        QTest::newRow("no = at all") << "a.txt" << "a.txt" << "" << "";
        QTest::newRow("empty folder, extra") << "a.txt==x" << "a.txt" << "" << "x";
        QTest::newRow("two levels") << "a.txt=AppData\\docs\\" << "a.txt" << "AppData/docs/" << "";
        QTest::newRow("slashes") << "a.txt=AppData/docs/" << "a.txt" << "AppData/docs/" << "";
    }

    void fileLine()
    {
        QFETCH(QString, line);
        const UpdateFileLine f = ParseUpdateFileLine(line);
        QTEST(f.name, "name");
        QTEST(f.folder, "folder");
        QTEST(f.extra, "extra");
    }

    // ------------------------------------------------------------ the check

    // A list that could not be read says why; "no update" is only said of
    // a list that was read.
    void check_data()
    {
        // "published" false leaves versions.txt absent, so the server answers 404. "failure" holds
        // only the start of checkFailure(); the check also requires the location to appear in it.
        QTest::addColumn<bool>("published");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("failure"); // how checkFailure() starts; empty: none
        const QString unreachable = "Não foi possível contactar o servidor de actualizações";
        const QString noList = "O servidor de actualizações";
        // A 404 yields the same message as a server that cannot be reached.
        QTest::newRow("no list (404)") << false << QByteArray() << false << unreachable;
        // The list was read but held nothing usable, so this is a failure with the other message,
        // not "no update".
        QTest::newRow("empty list") << true << QByteArray() << false << noList;
        // An HTML page is treated as no list, even when it contains a version-like number. The
        // next row shows the test does not depend on letter case.
        QTest::newRow("error page") << true << QByteArray("<HTML><body>0.1.2.99</body></HTML>\n") << false << noList;
        QTest::newRow("error page, lower case") << true << QByteArray("<!doctype html>9.9.9.9\n") << false << noList;
        // Newer because 1210 > 127.
        QTest::newRow("0.1.2.10 is newer") << true << QByteArray("0.1.2.10\r\n") << true << QString();
        // 0.1.3 gives 13, which is below 127. The number comparison decides, not a part-by-part
        // one.
        QTest::newRow("0.1.3 is not") << true << QByteArray("0.1.3\r\n") << false << QString();
        QTest::newRow("same version") << true << QByteArray("0.1.2.7\r\nx=\r\n") << false << QString();
        QTest::newRow("older") << true << QByteArray("0.1.2.6") << false << QString();
        // No digit gives -1, which is not newer. It is not a failure either, because the list was
        // read.
        QTest::newRow("no digit") << true << QByteArray("nova\r\n") << false << QString();
        QTest::newRow("with files") << true << QByteArray("0.1.2.8\r\nTesselmar.zi=\r\nTesselmar.sql=AppData\\\r\n")
                                    << true << QString();
    }

    void check()
    {
        QFETCH(bool, published);
        QFETCH(QByteArray, list);
        QFETCH(QString, failure);
        if (published)
            publish("versions.txt", list);
        auto u = updater();
        // None of these rows contains a path leading outside the folder, so refusal() must stay
        // empty in every case.
        QTEST(u->CheckForUpdate(127), "newer");
        QCOMPARE(u->ProgramFolder, programFolder());
        QVERIFY(u->refusal().isEmpty());
        if (failure.isEmpty())
            QCOMPARE(u->checkFailure(), QString());
        else
            QVERIFY2(u->checkFailure().startsWith(failure) && u->checkFailure().contains(location_),
                     qPrintable(u->checkFailure()));
    }

    void checkKeepsTheListParts()
    {
        // The blank line between the two file lines must be dropped. The extra "=x=y" must keep
        // only its third part.
        publish("versions.txt", "0.1.2.8\r\nTesselmar.zi=\r\n\r\nTesselmar.sql=AppData\\=x=y\r\n");
        auto u = updater();
        QVERIFY(u->CheckForUpdate(127));
        QCOMPARE(u->PublishedVersion, QString("0.1.2.8"));
        QCOMPARE(u->PublishedNumber, qint64(128));
        // VersionLines keeps the raw non-blank lines. FileFolders keeps each folder as written,
        // backslash included, unlike ParseUpdateFileLine's normalised folder.
        QCOMPARE(u->VersionLines, QStringList({"0.1.2.8", "Tesselmar.zi=", "Tesselmar.sql=AppData\\=x=y"}));
        QCOMPARE(u->FileNames, QStringList({"Tesselmar.zi", "Tesselmar.sql"}));
        QCOMPARE(u->FileFolders, QStringList({"", "AppData\\"}));
        QCOMPARE(u->FileExtras, QStringList({"", "x"}));
        QCOMPARE(u->fileCount(), 2);
    }

    // -------------------------------------------------------- the downloads

    void downloadsIntoTheirFolders_data()
    {
        // "line" is a list line and "stored" is where the downloaded file must end up, relative to
        // the program folder. The expected paths show that missing folders, even nested ones, are
        // created.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stored");
        QTest::newRow("program folder") << "data.bin=" << "data.bin";
        QTest::newRow("AppData") << "data.bin=AppData\\" << "AppData/data.bin";
        QTest::newRow("folder without backslash") << "data.bin=Docs" << "Docs/data.bin";
        QTest::newRow("third part ignored") << "data.bin=AppData\\=whatever" << "AppData/data.bin";
        QTest::newRow("nested new folders") << "data.bin=AppData\\a\\b\\" << "AppData/a/b/data.bin";
        QTest::newRow("name with a blank") << "my data.bin=AppData\\" << "AppData/my data.bin";
    }

    void downloadsIntoTheirFolders()
    {
        QFETCH(QString, line);
        QFETCH(QString, stored);
        // The file is published under its bare name, because the server path does not include the
        // folder part.
        const QString name = ParseUpdateFileLine(line).name;
        publish(name, binaryContent(3));
        publish("versions.txt", ("0.1.2.8\r\n" + line + "\r\n").toUtf8());
        auto u = updater();
        QVERIFY(u->CheckForUpdate(127));
        QVERIFY(u->ApplyUpdate());
        // The exact list shows that only the listed file was written. versions.txt itself is never
        // stored.
        QCOMPARE(programFiles(), QStringList{stored});
        QCOMPARE(readFile(programFolder() + stored), binaryContent(3));
    }

    void replacesAnExistingFile()
    {
        // A short "old" file sits in place first; the full 1010-byte content must replace it
        // completely.
        QVERIFY(writeFile(programFolder() + "AppData/data.bin", "old"));
        publish("data.bin", binaryContent(5));
        publish("versions.txt", "0.1.2.8\r\ndata.bin=AppData\\\r\n");
        auto u = updater();
        QVERIFY(u->CheckForUpdate(127));
        QVERIFY(u->ApplyUpdate());
        QCOMPARE(readFile(programFolder() + "AppData/data.bin"), binaryContent(5));
    }

    void failedDownloadStopsTheRest()
    {
        publish("first.bin", binaryContent(1));
        publish("third.bin", binaryContent(3));
        // missing.bin is never published, so its download gets a 404 while third.bin stays
        // available.
        publish("versions.txt", "0.1.2.8\r\nfirst.bin=\r\nmissing.bin=\r\nthird.bin=\r\n");
        QLabel status;
        QProgressBar bar;
        auto u = updater();
        u->setControls(nullptr, &status, &bar);
        QVERIFY(u->CheckForUpdate(127));
        // ApplyUpdate returns false, and only first.bin is stored: third.bin is never fetched
        // after the failure.
        QVERIFY(!u->ApplyUpdate());
        QCOMPARE(programFiles(), QStringList{"first.bin"});
        // The label and bar are checked as they stand after the failure: the label's counter reads
        // 3 of 3, and the bar has maximum 4 and is back at 0.
        QCOMPARE(status.text(), QString("A transferir actualizações... (3/3)"));
        QCOMPARE(bar.maximum(), 4);
        QCOMPARE(bar.value(), 0);
    }

    void hostileNamesRefuseTheWholeList_data()
    {
        // Each row is one bad line placed after a good one. Names with a folder part, parent
        // steps, absolute folders, drive letters and links are all covered.
        QTest::addColumn<QString>("line");
        QTest::newRow("parent name") << "..=";
        QTest::newRow("name with folder") << "../x=";
        QTest::newRow("absolute name") << "/etc/x=";
        QTest::newRow("backslash name") << "..\\x=";
        QTest::newRow("parent folder") << "x=..\\";
        QTest::newRow("parent inside folder") << "x=AppData\\..\\..\\";
        QTest::newRow("absolute folder") << "x=/etc/";
        QTest::newRow("absolute folder, backslashes") << "x=\\etc\\";
        QTest::newRow("drive") << "x=C:\\Windows\\";
        QTest::newRow("link folder") << "x=outside\\";
        QTest::newRow("link file") << "linked.txt=";
    }

    // The whole list must be refused before anything is downloaded: the check returns false with a
    // refusal text, apply returns false, and neither good.bin nor anything in the linked folder
    // appears.
    void hostileNamesRefuseTheWholeList()
    {
        QFETCH(QString, line);
        QTemporaryDir elsewhere;
        // "outside" is a folder link and "linked.txt" a file link, both pointing into elsewhere.
        // The link rows would otherwise write through them out of the program folder.
        QVERIFY(QFile::link(elsewhere.path(), programFolder() + "outside"));
        QVERIFY(QFile::link(elsewhere.filePath("target.txt"), programFolder() + "linked.txt"));
        publish("good.bin", "good");
        // The names from the bad rows are published too, so a refusal cannot come from a 404.
        publish("x", "x");
        publish("linked.txt", "x");
        publish("versions.txt", ("0.1.2.8\r\ngood.bin=\r\n" + line + "\r\n").toUtf8());
        auto u = updater();
        QVERIFY(!u->CheckForUpdate(127));
        QVERIFY(!u->refusal().isEmpty());
        QVERIFY(!u->ApplyUpdate());
        // Nothing of the list arrived, anywhere.
        QVERIFY(!QFile::exists(programFolder() + "good.bin"));
        QVERIFY(QDir(elsewhere.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }

    void unreachableLocationAnswers()
    {
        // A port just found free with nothing listening on it, which gives a refused connection.
        const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(FreeLocalPort());
        QVERIFY(DownloadText(closed + "versions.txt").isEmpty());
        // A failed download must not leave a partial or empty file behind.
        QVERIFY(!DownloadFile(closed + "x", programFolder() + "x"));
        QVERIFY(!QFile::exists(programFolder() + "x"));
        TObj_Update u(closed);
        u.setProgram(programFile(), 0);
        QVERIFY(!u.CheckForUpdate(127));
        // The failure names the address in parentheses right after the message start.
        QVERIFY(u.checkFailure().startsWith("Não foi possível contactar o servidor de actualizações (" + closed + ")"));
        // The build's own address when none is given, secure.
        qunsetenv("TESSELMAR_UPDATE_URL");
        QVERIFY(UpdateLocation().startsWith("https://"));
        qputenv("TESSELMAR_UPDATE_URL", location_.toUtf8());
        QCOMPARE(UpdateLocation(), location_);
    }

    void downloadFileNeedsABody()
    {
        // An empty body counts as a failed download, and no file is left.
        publish("empty.bin", "");
        QVERIFY(!DownloadFile(location_ + "empty.bin", programFolder() + "empty.bin"));
        QVERIFY(!QFile::exists(programFolder() + "empty.bin"));
        // A folder that does not exist is a failure, not a success.
        publish("full.bin", "x");
        // DownloadFile does not create the target folder, unlike the apply step, which does.
        QVERIFY(!DownloadFile(location_ + "full.bin", programFolder() + "nowhere/full.bin"));
        QVERIFY(DownloadFile(location_ + "full.bin", programFolder() + "full.bin"));
        QCOMPARE(DownloadText(location_ + "full.bin"), QString("x"));
    }

    void redirectsAreFollowed()
    {
        // The server answers a folder's address without its '/' with a
        // redirect to the address with it.
        QVERIFY(writeFile(served_.filePath("sub/index.html"), "dentro"));
        QCOMPARE(DownloadText(location_ + "sub"), QString("dentro"));
        // init removes only files, so the folder is removed here.
        QDir(served_.filePath("sub")).removeRecursively();
    }

    // A secure location: a certificate the system does not trust is
    // refused; the same server is read once its certificate is the CA.
    void secureLocationVerifiesTheCertificate()
    {
        QTemporaryDir certs;
        // Writes cert.pem and key.pem into certs; the certificate is self-signed.
        QVERIFY(MakeTestCertificate(certs.path()));
        publish("versions.txt", "0.1.2.8\r\n");
        const int port = FreeLocalPort();
        QProcess https;
        https.setProcessChannelMode(QProcess::MergedChannels);
        // An inline python TLS server over the same served_ folder. Its port, folder, certificate
        // and key come in as sys.argv[1:5], and it prints its own banner once listening.
        https.start("python3", {"-u", "-c",
                                "import functools, http.server, ssl, sys\n"
                                "port, folder, cert, key = sys.argv[1:5]\n"
                                "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)\n"
                                "server = http.server.HTTPServer(('127.0.0.1', int(port)), handler)\n"
                                "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                                "context.load_cert_chain(cert, key)\n"
                                "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
                                "print('Serving HTTPS', flush=True)\n"
                                "server.serve_forever()\n",
                                QString::number(port), served_.path(), certs.filePath("cert.pem"),
                                certs.filePath("key.pem")});
        QByteArray said;
        while (!said.contains("Serving HTTPS") && https.waitForReadyRead(10000))
            said += https.readAll();
        QVERIFY2(said.contains("Serving HTTPS"), said.constData());
        const QString address = QStringLiteral("https://127.0.0.1:%1/versions.txt").arg(port);
        // Without the CA file variable only the system's trust applies, so the self-signed
        // certificate is refused and the text is empty.
        qunsetenv("TESSELMAR_UPDATE_CAFILE");
        QVERIFY(DownloadText(address).isEmpty());
        // The same certificate given as the CA makes the connection verify and the body arrive.
        qputenv("TESSELMAR_UPDATE_CAFILE", certs.filePath("cert.pem").toLocal8Bit());
        QCOMPARE(DownloadText(address), QString("0.1.2.8\r\n"));
        // Cleared again so later downloads fall back to system trust. The server is then killed
        // because it is local to this test.
        qunsetenv("TESSELMAR_UPDATE_CAFILE");
        https.kill();
        https.waitForFinished();
    }

    // -------------------------------------------------- the database script

    void scriptRunsAfterAFailedDownload()
    {
        TestInstallation &installation = TestInstallation::instance();
        installation.activate();
        // reset() is expected to give a fresh socio_tipo, so only the rows inserted here are
        // compared at the end.
        installation.reset();
        SetDatabaseServerSwitch(SwitchDatabaseServer);
        publish("Tesselmar.sql", "INSERT INTO socio_tipo (nome) VALUES ('Efectivo')\r\n"
                                 "\r\n"
                                 "INSERT INTO tabela_que_nao_existe VALUES (1)\r\n"
                                 "INSERT INTO socio_tipo (nome) VALUES ('Honorário')\r\n");
        publish("later.bin", "x");
        publish("versions.txt", "0.1.2.8\r\nTesselmar.sql=AppData\\\r\nmissing.bin=\r\nlater.bin=\r\n");
        // Not connected, as at start-up: the server is started for the
        // script and stopped afterwards.
        ds::Connection db("update_script");
        db.setParams(installation.params());
        auto u = updater();
        u->setConnection(&db);
        QVERIFY(u->CheckForUpdate(127));
        QVERIFY(!u->ApplyUpdate());
        // The script ran even though ApplyUpdate failed on missing.bin. It ran through the closed
        // connection, not an open one.
        QVERIFY(u->scriptRan());
        QVERIFY(!u->scriptRanOnOpenConnection());
        QCOMPARE(u->scriptResult().executed, 3);
        QCOMPARE(u->scriptResult().failedLines(), QList<int>{3});
        QVERIFY(u->scriptResult().firstError.contains("tabela_que_nao_existe"));
        // "Honorário" is valid UTF-8, so the script is read as UTF-8.
        QCOMPARE(u->scriptEncoding(), QString("UTF-8"));
        QCOMPARE(LastErrorPlace, QString("SQL_EXECUTE"));
        QVERIFY(!db.isOpen());
        // The downloaded script is not kept in AppData after running. later.bin, listed after the
        // failed download, was never fetched.
        QVERIFY(!QFile::exists(programFolder() + "AppData/Tesselmar.sql"));
        QVERIFY(!QFile::exists(programFolder() + "later.bin"));

        // Re-activated because the updater started and stopped the server on its own. The select
        // confirms both good inserts landed, in id order.
        installation.activate();
        QSqlQuery q = installation.db().exec("SELECT nome FROM socio_tipo ORDER BY id");
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, QStringList({"Efectivo", "Honorário"}));
    }

    void scriptRunsOverAnOpenConnection()
    {
        TestInstallation &installation = TestInstallation::instance();
        installation.activate();
        installation.reset();
        // Saved by an older Windows editor: Windows-1252, read as such.
        publish("Tesselmar.sql", "INSERT INTO socio_tipo (nome) VALUES ('Juvenil')\n"
                                 "INSERT INTO socio_tipo (nome) VALUES ('Inicia\xE7\xE3o \x80')\n");
        publish("versions.txt", "0.1.2.8\r\nTesselmar.sql=AppData\\\r\n");
        auto u = updater();
        u->setConnection(&installation.db());
        QVERIFY(u->CheckForUpdate(127));
        QVERIFY(u->ApplyUpdate());
        // The program's open connection is used directly, and it stays open afterwards.
        QVERIFY(u->scriptRanOnOpenConnection());
        QVERIFY(u->scriptResult().ok());
        // The program's connection stays open and its server up.
        QVERIFY(installation.db().isOpen());
        // This first query only checks that a row comes back. The next one checks that the count
        // is 1.
        QCOMPARE(installation.db().exec("SELECT COUNT(*) FROM socio_tipo WHERE nome = 'Juvenil'").next(), true);
        QSqlQuery q = installation.db().exec("SELECT COUNT(*) FROM socio_tipo WHERE nome = 'Juvenil'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(u->scriptEncoding(), QString("Windows-1252"));
        q = installation.db().exec("SELECT nome FROM socio_tipo WHERE nome LIKE 'Inicia%'");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Iniciação €"));
    }

    // ------------------------------------------- the new program version

    void restartScriptText()
    {
        // A program path holding a single quote and a blank, and pid 4242. The expected script
        // sends TERM, polls with kill -0 once a second up to 60 times, then sends KILL. It moves
        // AppData/tesselmar over the program, starts the program in the background from its folder
        // and deletes itself through $0. Each single quote is written as '\'' inside sh single
        // quotes.
        const QString text = RestartScriptText("/opt/o'neil club/tesselmar", 4242);
        QCOMPARE(text, QString("#!/bin/sh\n"
                               "kill -TERM 4242 2>/dev/null\n"
                               "i=0\n"
                               "while kill -0 4242 2>/dev/null && [ \"$i\" -lt 60 ]; do sleep 1; i=$((i+1)); done\n"
                               "kill -KILL 4242 2>/dev/null\n"
                               "sleep 2\n"
                               "mv -f '/opt/o'\\''neil club/AppData/tesselmar' '/opt/o'\\''neil club/tesselmar'\n"
                               "sleep 2\n"
                               "cd '/opt/o'\\''neil club/' && '/opt/o'\\''neil club/tesselmar' >/dev/null 2>&1 &\n"
                               "rm -f -- \"$0\"\n"
                               "exit 0\n"));
    }

    // The whole sequence for real: a stand-in for the running program is
    // ended, the program file replaced by the new one, the new one started
    // in its folder, and the script deletes itself.
    void newVersionIsUnpackedAndRestarted()
    {
        // The new program is a shell script writing started.txt into its working folder. The file
        // therefore proves both that it started and where it started.
        QVERIFY(writeFile(programFile(), "old program"));
        const QByteArray newProgram = "#!/bin/sh\necho started > started.txt\n";
        const QString staging = program_->filePath("staging");
        QVERIFY(writeFile(staging + "/tesselmar", newProgram));
        QVERIFY(writeFile(staging + "/libextra.so", binaryContent(9)));
        ZipWriter zip;
        zip.PrepareNewZip(served_.filePath("Tesselmar.zi"));
        zip.AddToZip(staging + "/tesselmar");
        zip.AddToZip(staging + "/libextra.so");
        QVERIFY(zip.commit());
        // Accepts the archive either renamed from a ".zi.zip" name or already present under
        // "Tesselmar.zi".
        QVERIFY(QFile::rename(served_.filePath("Tesselmar.zi.zip"), served_.filePath("Tesselmar.zi")) ||
                QFile::exists(served_.filePath("Tesselmar.zi")));
        // The staging folder is removed so that its copies cannot be mistaken for unpacked files.
        QDir(staging).removeRecursively();
        publish("versions.txt", "0.1.2.9\r\nTesselmar.zi=\r\n");

        // A detached "sleep 300" plays the running program. Its pid goes to the updater, so the
        // restart script ends it instead of this test.
        const pid_t running = proc::StartDetached(QStandardPaths::findExecutable("sleep"), {"300"});
        QVERIFY(running > 0);
        QLabel status;
        auto u = updater(running);
        u->setControls(nullptr, &status, nullptr);
        QVERIFY(u->CheckForUpdate(127));
        QVERIFY(u->ApplyUpdate());
        QVERIFY2(u->programFailure().isEmpty(), qPrintable(u->programFailure()));
        QVERIFY(u->restartStarted());
        QCOMPARE(status.text(), QString("A reiniciar aplicação..."));
        // The archive's extra file is unpacked into AppData, and neither the downloaded archive
        // nor a ".zip" copy is left in the program folder.
        QCOMPARE(readFile(programFolder() + "AppData/libextra.so"), binaryContent(9));
        QVERIFY(!QFile::exists(programFolder() + "Tesselmar.zi"));
        QVERIFY(!QFile::exists(programFolder() + "Tesselmar.zip"));

        // The restart script runs on its own after ApplyUpdate returns, so each effect is awaited
        // with a timeout: the fake program ended, the new one started, the file swapped and the
        // script gone.
        QTRY_VERIFY_WITH_TIMEOUT(!proc::IsAlive(running), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(programFolder() + "started.txt"), 30000);
        QCOMPARE(readFile(programFile()), newProgram);
        QVERIFY(!QFile::exists(programFolder() + "AppData/tesselmar"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(programFolder() + RestartScriptName), 10000);
    }

    void hostileArchiveIsRefused_data()
    {
        // Entries whose paths lead outside AppData. "mysql/evil" would pass through the mysql link
        // created in the test.
        QTest::addColumn<QString>("entry");
        QTest::newRow("parent") << "../evil";
        QTest::newRow("deep parent") << "lib/../../evil";
        QTest::newRow("absolute") << "/tmp/evil";
        QTest::newRow("through a link in AppData") << "mysql/evil";
    }

    void hostileArchiveIsRefused()
    {
        QFETCH(QString, entry);
        QTemporaryDir elsewhere;
        QDir().mkpath(programFolder() + "AppData");
        // AppData/mysql is a link to a folder outside the program folder. Nothing may be written
        // through it.
        QVERIFY(QFile::link(elsewhere.path(), programFolder() + "AppData/mysql"));
        QVERIFY(writeFile(programFile(), "old program"));
        ZipWriter zip;
        zip.PrepareNewZip(served_.filePath("Tesselmar.zi"));
        for (const QString &name : {QString("tesselmar"), entry}) {
            // A flag per entry, shared through shared_ptr so it survives copies of the lambda. The
            // callback returns one byte 'x' on its first call and 0 on any later call.
            auto done = std::make_shared<bool>(false);
            zip.AddStream(name, [done](char *data, qint64, QString *) -> qint64 {
                if (*done)
                    return 0;
                *done = true;
                data[0] = 'x';
                return 1;
            });
        }
        QVERIFY(zip.commit());
        QFile::rename(served_.filePath("Tesselmar.zi.zip"), served_.filePath("Tesselmar.zi"));
        publish("versions.txt", "0.1.2.9\r\nTesselmar.zi=\r\n");

        auto u = updater(0);
        QVERIFY(u->CheckForUpdate(127));
        // ApplyUpdate still reports success because the download itself worked. The refusal shows
        // up only in programFailure().
        QVERIFY(u->ApplyUpdate());
        QVERIFY(!u->programFailure().isEmpty());
        QVERIFY(!u->restartStarted());
        // Nothing from the archive is unpacked: no staged program, no restart script, nothing in
        // the linked folder, and the old program untouched. pid 0 means no process is ended.
        QVERIFY(!QFile::exists(programFolder() + "AppData/tesselmar"));
        QVERIFY(!QFile::exists(programFolder() + RestartScriptName));
        QVERIFY(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        QCOMPARE(readFile(programFile()), QByteArray("old program"));
    }

    // An archive that lacks the program file is not installed. The failure text names the missing
    // program, and no restart script is written.
    void archiveWithoutTheProgramIsNotInstalled()
    {
        QVERIFY(writeFile(programFile(), "old program"));
        const QString staging = program_->filePath("staging");
        QVERIFY(writeFile(staging + "/readme.txt", "x"));
        ZipWriter zip;
        zip.PrepareNewZip(served_.filePath("Tesselmar.zi"));
        zip.AddToZip(staging + "/readme.txt");
        QVERIFY(zip.commit());
        QFile::rename(served_.filePath("Tesselmar.zi.zip"), served_.filePath("Tesselmar.zi"));
        QDir(staging).removeRecursively();
        publish("versions.txt", "0.1.2.9\r\nTesselmar.zi=\r\n");
        auto u = updater(0);
        QVERIFY(u->CheckForUpdate(127));
        QVERIFY(u->ApplyUpdate());
        QVERIFY(u->programFailure().contains("tesselmar"));
        QVERIFY(!u->restartStarted());
        QVERIFY(!QFile::exists(programFolder() + RestartScriptName));
    }

    void unwritableRestartScriptIsReported()
    {
        TObj_Update u(location_);
        // A program in a folder that does not exist, so the restart script cannot be written next
        // to it.
        u.setProgram("/nonexistent-folder/tesselmar", 0);
        // Cleared first, so the place and detail compared below can only come from
        // CreateBatchFile.
        SetLastError({}, {});
        QVERIFY(!u.CreateBatchFile());
        QCOMPARE(LastErrorPlace, QString("Obj_Update.CreateBatchFile"));
        QCOMPARE(LastErrorDetail, QString("Impossível salvar ficheiro BATCH"));
    }

    // ------------------------------------------------------------ the window

    void windowWithoutUpdate()
    {
        // The published version equals the build's own, so the window must report no update and
        // ask nothing.
        publish("versions.txt", "0.1.2.7\r\n");
        prompt::Script script;
        TfmLiveUpdate window;
        window.updater().setProgram(programFile(), 0);
        QCOMPARE(window.size(), QSize(480, 275));
        // Cancel stays disabled until the check has finished.
        QVERIFY(!window.findChild<QPushButton *>("btnCancelar")->isEnabled());
        window.show();
        QTRY_VERIFY(window.finished());
        QCOMPARE(window.findChild<QLabel *>("lblTitle")->text(), QString("Live update"));
        QCOMPARE(window.findChild<QLabel *>("lblStatus")->text(), QString("Não foram encontradas actualizações."));
        QCOMPARE(window.findChild<QLabel *>("lblHeading")->text(), QString("Tesselmar - Actualização do Programa"));
        // The progress bar stays hidden when nothing is downloaded.
        QVERIFY(!window.findChild<QProgressBar *>("ProgressBar1")->isVisible());
        QPushButton *cancel = window.findChild<QPushButton *>("btnCancelar");
        QVERIFY(cancel->isEnabled());
        QCOMPARE(cancel->toolTip(), QString("Cancelar actualização e fechar janela."));
        // script records every message shown; empty means no question was asked.
        QVERIFY(script.texts().isEmpty());
        QVERIFY(window.isVisible()); // opened from the main window: stays
        // The test expects an empty list from UnnamedControls for this window.
        QCOMPARE(UnnamedControls(&window), QStringList());
        // Saves a screenshot to the temp folder; nothing here reads it back.
        window.grab().save(QDir::tempPath() + "/tesselmar_live_update.png");
        cancel->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    // Without network the window says the server could not be reached,
    // never that there is no update.
    void windowWithoutNetwork()
    {
        const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(FreeLocalPort());
        // Set before the window is constructed, since the window's updater takes the location
        // then. It is restored right after, so later tests use the loopback server again.
        qputenv("TESSELMAR_UPDATE_URL", closed.toUtf8());
        prompt::Script script;
        TfmLiveUpdate window;
        qputenv("TESSELMAR_UPDATE_URL", location_.toUtf8());
        window.updater().setProgram(programFile(), 0);
        window.show();
        QTRY_VERIFY(window.finished());
        const QString status = window.findChild<QLabel *>("lblStatus")->text();
        // The status names the unreachable address and adds the advice line. It never says there
        // is no update.
        QCOMPARE(status, "Não foi possível contactar o servidor de actualizações (" + closed +
                             ").\nVerifique a ligação à Internet e tente mais tarde.");
        QVERIFY(script.texts().isEmpty());
        QVERIFY(window.findChild<QPushButton *>("btnCancelar")->isEnabled());
    }

    void windowAsksAndUpdates_data()
    {
        // Runs the same update once answering yes and once answering cancel to the question.
        QTest::addColumn<MsgButton>("answer");
        QTest::newRow("yes") << mbYes;
        QTest::newRow("cancel") << mbCancel;
    }

    void windowAsksAndUpdates()
    {
        QFETCH(MsgButton, answer);
        publish("data.bin", binaryContent(4));
        publish("versions.txt", "0.1.2.10\r\ndata.bin=AppData\\\r\n");
        prompt::Script script;
        script.answer(answer);
        // The true argument gives the start-up form, which the last checks expect to close itself
        // with Accepted, whatever the answer.
        TfmLiveUpdate window(nullptr, true);
        window.updater().setProgram(programFile(), 0);
        window.updater().setConnection(nullptr);
        window.show();
        QTRY_VERIFY(window.finished());
        // The question shows the running version and the published one. Only yes and cancel are
        // offered.
        QCOMPARE(script.texts(), QStringList{"Existe uma Nova Versão! (0.1.2.7 --> 0.1.2.10)\r\nDeseja Actualizar?"});
        QCOMPARE(script.shown().first().buttons, MsgButtons(mbYes | mbCancel));
        // The file is downloaded only when the answer is yes.
        QCOMPARE(QFile::exists(programFolder() + "AppData/data.bin"), answer == mbYes);
        if (answer == mbYes) {
            QCOMPARE(window.findChild<QLabel *>("lblTitle")->text(), QString());
            QCOMPARE(window.findChild<QLabel *>("lblStatus")->text(), QString("A transferir actualizações... (1/1)"));
            QVERIFY(window.findChild<QProgressBar *>("ProgressBar1")->isVisible());
            window.grab().save(QDir::tempPath() + "/tesselmar_live_update_done.png");
        }
        // At start-up the window closes itself with OK once done.
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    void windowTellsFailedStatements()
    {
        TestInstallation &installation = TestInstallation::instance();
        installation.activate();
        installation.reset();
        publish("Tesselmar.sql", "INSERT INTO socio_tipo (nome) VALUES ('A')\nnao e sql\nINSERT INTO nada VALUES (1)\n");
        publish("versions.txt", "0.1.2.8\r\nTesselmar.sql=AppData\\\r\n");
        prompt::Script script;
        script.answer(mbYes);
        TfmLiveUpdate window;
        window.updater().setProgram(programFile(), 0);
        window.updater().setConnection(&installation.db());
        window.show();
        QTRY_VERIFY(window.finished());
        // Two messages: the update question first, then the warning about the script.
        QCOMPARE(script.texts().size(), 2);
        QVERIFY2(script.texts().at(1).startsWith("A actualização da Base de Dados terminou com erros.\r\n"
                                                 "2 de 3 instruções do script falharam (linhas 2, 3).\r\n"
                                                 "Primeiro erro: "),
                 qPrintable(script.texts().at(1)));
        QCOMPARE(script.shown().at(1).kind, MsgKind::Warning);
    }

    void windowTellsARefusedList()
    {
        // A list with a path leading outside must be refused before the question. The status then
        // starts with the refusal text.
        publish("versions.txt", "0.1.2.8\r\n../../x=\r\n");
        prompt::Script script;
        TfmLiveUpdate window;
        window.updater().setProgram(programFile(), 0);
        window.show();
        QTRY_VERIFY(window.finished());
        QVERIFY(script.texts().isEmpty()); // nothing offered
        QVERIFY(window.findChild<QLabel *>("lblStatus")->text().startsWith("A actualização publicada foi recusada."));
    }

    void escapeDoesNotCloseWhileWorking()
    {
        publish("versions.txt", "0.1.2.8\r\n");
        TfmLiveUpdate window;
        // The handler fires while the question is on screen. It presses Escape and calls reject(),
        // then answers Cancel, and the window must still be open afterwards.
        window.updater().setProgram(programFile(), 0);
        // Escape and "Cancelar" come while the check is under way (the
        // question is on screen): the window stays.
        prompt::SetMessageHandler([&window](const ShownMessage &) {
            QTest::keyClick(&window, Qt::Key_Escape);
            window.reject();
            return mbCancel;
        });
        window.show();
        QTRY_VERIFY(window.finished());
        // The handler is cleared so that later messages are not answered this way.
        prompt::SetMessageHandler({});
        QVERIFY(window.isVisible());
        // Once the work is done, Escape closes the window as usual.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    // At start-up the splash window gives way to the update window and comes
    // back, still running its modal loop, when the update is over.
    void startUpShowsTheWindowBetweenTheSplash()
    {
        // Same version as the build, so no restart is expected.
        publish("versions.txt", "0.1.2.7\r\n");
        QDialog splash;
        bool splashHidden = false;
        bool selfClosing = false;
        bool splashBack = false;
        bool restarting = true;
        // Records, at the moment the update window is run, whether the splash was hidden and
        // whether the window closes itself when done.
        prompt::SetDialogRunner([&](QDialog &d) {
            splashHidden = !splash.isVisible();
            if (auto *update = qobject_cast<TfmLiveUpdate *>(&d))
                selfClosing = update->closeWhenDone();
            return d.exec();
        });
        // Runs inside the splash's modal loop, as at start-up. It then checks that the splash is
        // visible again and accepts the splash on the next loop turn.
        QTimer::singleShot(0, &splash, [&] {
            restarting = LiveUpdateAtStart(&splash);
            splashBack = splash.isVisible();
            QTimer::singleShot(0, &splash, &QDialog::accept);
        });
        QCOMPARE(splash.exec(), int(QDialog::Accepted));
        // The runner set in initTestCase is put back for the remaining tests.
        prompt::SetDialogRunner([](QDialog &d) { return d.exec(); });
        QVERIFY(splashHidden);
        QVERIFY(selfClosing);
        QVERIFY(splashBack);
        QVERIFY(!restarting);
    }
};

// Creates the application object the widget tests need, then runs every private slot in order.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
