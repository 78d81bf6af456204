// A dying server, on the real private server of this test executable:
// the grids of the table objects keep showing live rows (or none) after a
// failed re-read, whatever reads them; the loss is told once and the next
// action brings the server back; a full disk at start-up is named.
#include "app/server_switch.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "data/data_module.h"
#include "forms/dues/dues_board.h"
#include "forms/members/member_search_window.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/dataset.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_paths.h"
#include "support/new_password_answer.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"
#include "ui/main/report_exception.h"

#include <QAccessible>
#include <QAbstractItemModel>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Kills this installation's server as a crash would, and waits until it
// is gone.
bool killServer()
{
    for (const proc::ProcessInfo &p : proc::RunningProcesses())
        if (proc::MatchesName(p, ServerProgramPath()))
            ::kill(p.pid, SIGKILL);
    return QTest::qWaitFor([] { return !IsProcessRunning(ServerProgramPath()); }, 30000);
}

// Reads every cell of a grid the ways the program and a screen reader do:
// the model asked for each cell, a repaint through the grid's delegate,
// the accessible table's cells and children read by name.
void readEveryCell(QTableView *grid)
{
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)})
                m->data(m->index(r, c), role);
    grid->viewport()->repaint();
    grid->grab();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(a);
    if (QAccessibleTableInterface *table = a->tableInterface())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (QAccessibleInterface *cell = table->cellAt(r, c))
                    cell->text(QAccessible::Name);
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface *child = a->child(i))
            child->text(QAccessible::Name);
}

QList<qint64> idsShown(ds::DataSet &t)
{
    QList<qint64> ids;
    for (int row = 0; row < t.rowCount(); ++row)
        ids << t.value(row, QStringLiteral("id")).toLongLong();
    return ids;
}

// Two members enrolled in one activity, a year of dues each; the board on
// the first one's dues.
struct Club {
    ModuleFixture f;
    qint64 activity = 0, ana = 0, bruno = 0;
    Club()
    {
        f.addAssociation();
        activity = f.addActivity(QStringLiteral("Natacao"));
        bruno = f.addMember(QStringLiteral("Bruno"));
        f.addEnrolment(activity, bruno);
        f.addDue(2025, 1, 10);
        ana = f.addMember(QStringLiteral("Ana"));
        f.addEnrolment(activity, ana);
        for (int month = 1; month <= 12; ++month)
            f.addDue(2025, month, 10);
    }
};

// The line the server writes when it starts on a full disk.
const QByteArray DiskFullLine =
    "2026-12-13  5:58:34 0 [ERROR] mysqld_server: Error writing file './ddl_recovery.log' (Errcode: 28 \"No space "
    "left on device\")\n2026-12-13  5:58:34 0 [ERROR] Aborting\n";

// A program folder of its own (the real provisioning, on a port of its
// own) whose data folder lies on a small file system mounted for it and
// filled to the last byte. Unmounted when done.
struct FullDiskInstallation {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tesselmar-full-XXXXXX")};
    QString data;
    bool mounted = false;
    QString why; // why it could not be made

    FullDiskInstallation()
    {
        if (::geteuid() != 0) {
            why = QStringLiteral("mounting a small file system needs root");
            return;
        }
        QString output;
        if (!RunSetup(dir.path(), FreeLocalPort(), &output)) {
            why = output;
            return;
        }
        data = dir.path() + QStringLiteral("/AppData/mysql/data");
        const QString saved = dir.path() + QStringLiteral("/data-saved");
        qint64 used = 0;
        for (QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            used += it.nextFileInfo().size();
        if (!QDir().rename(data, saved) || !QDir().mkpath(data))
            return;
        const QString size = QStringLiteral("size=%1k,mode=0700").arg(used / 1024 + 2048);
        mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", size, "tmpfs", data}) == 0;
        if (!mounted) {
            why = QStringLiteral("mount refused a tmpfs");
            return;
        }
        QProcess::execute(QStringLiteral("cp"), {"-a", saved + QStringLiteral("/."), data + QStringLiteral("/")});
        QFile filler(data + QStringLiteral("/filler"));
        if (filler.open(QIODevice::WriteOnly)) {
            const QByteArray block(64 * 1024, '\0');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            const QByteArray byte(1, '\0');
            while (filler.write(byte) == 1 && filler.flush()) {
            }
        }
    }
    ~FullDiskInstallation()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), data});
    }
};

// A program folder whose "server" adds `logLine` to the error log and ends
// at once, after an earlier start left `oldLog` there.
void MakeServerThatDies(const QString &folder, const QByteArray &oldLog, const QByteArray &logLine)
{
    MakeSilentInstallation(folder);
    const QString mysql = folder + QStringLiteral("/AppData/mysql/");
    QFile log(mysql + QStringLiteral("mysqld.err"));
    if (log.open(QIODevice::WriteOnly))
        log.write(oldLog);
    log.close();
    QFile lines(mysql + QStringLiteral("log-line"));
    if (lines.open(QIODevice::WriteOnly))
        lines.write(logLine);
    lines.close();
    QFile fake(mysql + QStringLiteral("bin/mysqld_server"));
    if (fake.open(QIODevice::WriteOnly))
        fake.write("#!/bin/bash\nd=\"$(dirname \"$0\")/..\"\ncat \"$d/log-line\" >> \"$d/mysqld.err\"\nexit 1\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A key the user presses: the next action begins.
void nextAction()
{
    QObject target;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &key);
}

// A data module started as the program starts it, on an emptied
// database, holding the member Ana.
struct StartedWithAna {
    TDMDB dm;
    TfmSplash splash;
    bool started = false;
    StartedWithAna()
    {
        TestInstallation::instance().activate();
        TestInstallation::instance().reset();
        // The default user's first start asks for a new password.
        prompt::SetDialogRunner([](QDialog &d) { return AnswerNewPassword(d); });
        started = StartUp(dm, splash).run();
        prompt::SetDialogRunner({});
        dm.ztSocio->append();
        dm.ztSocio->setValue(QStringLiteral("nome"), QStringLiteral("Ana"));
        dm.ztSocio->post();
    }
};

int membersShown(TDMDB &dm)
{
    dm.ztSocio->refresh();
    return dm.ztSocio->rowCount();
}

} // namespace

class TestServerFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }
    // A test that killed the server leaves it to be started again.
    void cleanup() { TestInstallation::instance().activate(); }

    // The server dies with the dues board open. A re-read that fails keeps
    // the rows the grid shows; a member chosen whose dues cannot be read
    // shows none (not the other member's). Every cell read afterwards
    // reads live rows.
    void aFailedReadLeavesTheGridOnLiveRows()
    {
        Club c;
        ds::DataSet &dues = *c.f->ztQuotasSocios;
        TfmQuadroPagDetails board;
        board.resize(820, 330);
        board.show();
        QTableView *grid = board.grid();
        QVERIFY(grid->model()->rowCount() >= 12);
        const QList<qint64> before = idsShown(dues);
        readEveryCell(grid);

        QVERIFY(killServer());
        prompt::Script script;
        QVERIFY_THROWS_EXCEPTION(ds::DbError, dues.refresh());
        QCOMPARE(idsShown(dues), before);
        QCOMPARE(grid->model()->rowCount(), before.size());
        readEveryCell(grid);

        // Another enrolment chosen: its dues cannot be read.
        ds::DataSet &enrolments = *c.f->ztModalidade_Socio;
        const int other = enrolments.recNo() == 0 ? 1 : 0;
        QVERIFY_THROWS_EXCEPTION(ds::DbError, enrolments.moveTo(other));
        QCOMPARE(dues.rowCount(), 0);
        QCOMPARE(grid->model()->rowCount(), 0);
        readEveryCell(grid);
    }

    // The server dies under the started program. The first statement that
    // finds it gone tells the user once, in plain words; the rest of that
    // action fails at once without a word, an error report or a server
    // start. The next action starts the server again and says so; when it
    // cannot, it says that, and the action after tries again.
    void aLostServerIsToldOnceAndTheNextActionBringsItBack()
    {
        TestInstallation::instance().activate();
        TestInstallation::instance().reset();
        prompt::Script script;
        QStringList dialogs;
        prompt::SetDialogRunner([&](QDialog &d) {
            // The default user's first start asks for a new password.
            if (const int answered = AnswerNewPassword(d); answered >= 0)
                return answered;
            dialogs << QString::fromLatin1(d.metaObject()->className());
            return 0;
        });
        TDMDB dm;
        TfmSplash splash;
        QVERIFY(StartUp(dm, splash).run());
        QVERIFY(script.shown().isEmpty());
        ds::DataSet &members = *dm.ztSocio;
        members.append();
        members.setValue(QStringLiteral("nome"), QStringLiteral("Ana"));
        members.post();

        QVERIFY(killServer());
        try {
            members.refresh();
            QFAIL("a re-read without a server succeeded");
        } catch (const ds::DbError &e) {
            QVERIFY(e.connectionLost());
            ReportException(e);
        }
        QVERIFY_THROWS_EXCEPTION(ds::DbError, dm.ztSocio_Tipo->refresh());
        QVERIFY_THROWS_EXCEPTION(ds::DbError, dm._db.exec(QStringLiteral("SELECT 1")));
        QCOMPARE(script.texts(), QStringList{ds::LinkEventText(ds::LinkEvent::Lost)});
        QCOMPARE(script.shown().first().kind, MsgKind::Error);
        QVERIFY(dialogs.isEmpty()); // no error report
        QVERIFY(!dm._db.isOpen());
        QVERIFY(!IsProcessRunning(ServerProgramPath()));
        QCOMPARE(members.rowCount(), 1);

        nextAction();
        QCOMPARE(membersShown(dm), 1);
        QCOMPARE(script.texts(), (QStringList{ds::LinkEventText(ds::LinkEvent::Lost),
                                              ds::LinkEventText(ds::LinkEvent::Restored)}));
        QVERIFY(IsProcessRunning(ServerProgramPath()));
        QVERIFY(dm._db.isOpen());

        // Lost again, and the server cannot be started: the next action
        // says so; the one after finds it again.
        script.clear();
        QVERIFY(killServer());
        const QString program = ServerProgramPath();
        QVERIFY(QFile::rename(program, program + QStringLiteral(".away")));
        QVERIFY_THROWS_EXCEPTION(ds::DbError, membersShown(dm));
        nextAction();
        QVERIFY_THROWS_EXCEPTION(ds::DbError, membersShown(dm));
        QVERIFY_THROWS_EXCEPTION(ds::DbError, membersShown(dm));
        QVERIFY(QFile::rename(program + QStringLiteral(".away"), program));
        QCOMPARE(script.texts().size(), 3);
        QCOMPARE(script.texts().first(), ds::LinkEventText(ds::LinkEvent::Lost));
        // The server switch's own box.
        QVERIFY(script.texts()[1].startsWith(QStringLiteral("Falta o programa do servidor de base de dados")));
        QCOMPARE(script.texts().last(), ds::LinkEventText(ds::LinkEvent::NotRestored));
        nextAction();
        QCOMPARE(membersShown(dm), 1);
        QCOMPARE(script.texts().last(), ds::LinkEventText(ds::LinkEvent::Restored));
        prompt::SetDialogRunner({});
        SwitchDatabaseServer(dm._db, false);
    }

    // A member saved after the server died: the loss is told once, in its
    // own words, not again as a failed save; the next action finds the
    // stored member.
    void aSaveOnALostServerIsToldOnce()
    {
        prompt::Script script;
        StartedWithAna club;
        QVERIFY(club.started);
        TDMDB &dm = club.dm;
        QVERIFY(killServer());
        const bool done = dm.RunInTransaction(
            [&]() {
                dm.ztSocio->setValue(QStringLiteral("localidade"), QStringLiteral("Porto"));
                dm.ztSocio->post();
            },
            QStringLiteral("Não foi possível guardar."), {dm.ztSocio});
        QVERIFY(!done);
        QCOMPARE(script.texts(), QStringList{ds::LinkEventText(ds::LinkEvent::Lost)});
        nextAction();
        QCOMPARE(membersShown(dm), 1);
        SwitchDatabaseServer(dm._db, false);
    }

    // The server dies while the member search is open: the letter typed
    // finds it gone and says so instead of showing an empty list as if no
    // member matched; the next letter starts it again and the list fills.
    void aSearchAfterTheServerDiedSaysSo()
    {
        prompt::Script script;
        StartedWithAna club;
        QVERIFY(club.started);
        TDMDB &dm = club.dm;
        TfmSearchSocio search;
        search.show();
        QVERIFY(killServer());

        QTest::keyClick(search.searchEdit(), 'A');
        QCOMPARE(script.texts(), QStringList{ds::LinkEventText(ds::LinkEvent::Lost)});
        QCOMPARE(search.grid()->model()->rowCount(), 0);
        QTest::keyClick(search.searchEdit(), 'n');
        QCOMPARE(script.texts(), (QStringList{ds::LinkEventText(ds::LinkEvent::Lost),
                                              ds::LinkEventText(ds::LinkEvent::Restored)}));
        QCOMPARE(search.grid()->model()->rowCount(), 1);
        SwitchDatabaseServer(dm._db, false);
    }

    // The marks of a write that found no space, in the words of the parts
    // of the server that write, and failures that are not one.
    void logTellsAFullDisk_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<bool>("full");
        QTest::newRow("server start") << DiskFullLine << true;
        QTest::newRow("storage engine") << QByteArray("[ERROR] InnoDB: Operating system error number 28 in a file "
                                                      "operation.\n[ERROR] InnoDB: Error number 28 means 'No space "
                                                      "left on device'\n")
                                        << true;
        QTest::newRow("waiting for room") << QByteArray("[ERROR] mysqld_server: Disk is full writing './aria_log.00000001'"
                                                        ". Waiting for someone to free space...\n")
                                          << true;
        QTest::newRow("port taken") << QByteArray("[ERROR] Can't start server: Bind on TCP/IP port. Got error: 98: "
                                                  "Address already in use\n[ERROR] Aborting\n")
                                    << false;
        QTest::newRow("no permission") << QByteArray("[ERROR] mysqld_server: Can't create/write to file "
                                                     "'/x/mysqld.pid' (Errcode: 13 \"Permission denied\")\n")
                                       << false;
        QTest::newRow("another number") << QByteArray("[ERROR] Got error 285 from storage engine\n") << false;
    }
    void logTellsAFullDisk()
    {
        QFETCH(QByteArray, log);
        QFETCH(bool, full);
        QCOMPARE(LogTellsDiskFull(QString::fromUtf8(log)), full);
        // Read from a real log: only what follows the offset counts.
        QTemporaryDir dir;
        SetAppDir(dir.path());
        QDir().mkpath(dir.path() + QStringLiteral("/AppData/mysql"));
        QFile file(ServerLogPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray earlier("[Note] an earlier start\n");
        file.write(earlier + log);
        file.close();
        QCOMPARE(LogTellsDiskFull(ServerLogFrom(earlier.size())), full);
        QCOMPARE(LogTellsDiskFull(ServerLogFrom(earlier.size() + log.size())), false);
        TestInstallation::instance().activate();
    }

    // Start-up on a full disk says so and what to do, once, instead of the
    // general failure; a full disk an earlier start wrote to the log is not
    // blamed for today's failure.
    void aFullDiskAtStartIsNamed_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("named");
        QTest::newRow("real server on a full disk") << QStringLiteral("full disk") << true;
        QTest::newRow("server whose log says so") << QStringLiteral("log says so") << true;
        QTest::newRow("full disk of an earlier start") << QStringLiteral("earlier") << false;
    }
    void aFullDiskAtStartIsNamed()
    {
        QFETCH(QString, setup);
        QFETCH(bool, named);
        std::unique_ptr<FullDiskInstallation> full;
        QTemporaryDir scratch;
        if (setup == QLatin1String("full disk")) {
            full = std::make_unique<FullDiskInstallation>();
            if (!full->mounted)
                QSKIP(qPrintable(QStringLiteral("no full disk to try: ") + full->why));
            SetAppDir(full->dir.path());
        } else {
            MakeServerThatDies(scratch.path(), setup == QLatin1String("earlier") ? DiskFullLine : QByteArray(),
                               setup == QLatin1String("earlier") ? QByteArray("[ERROR] Aborting\n") : DiskFullLine);
            SetAppDir(scratch.path());
        }
        ServerSwitchWaits().readyMs = 2000;
        prompt::Script script;
        {
            TDMDB dm;
            TfmSplash splash;
            QVERIFY(!StartUp(dm, splash).run());
            SwitchDatabaseServer(dm._db, false);
        }
        ServerSwitchWaits() = ServerWaits();
        QCOMPARE(script.texts().size(), 1);
        if (named) {
            QCOMPARE(script.texts().first(), DiskFullText());
            QVERIFY(DiskFullText().startsWith(QStringLiteral("O disco está cheio")));
            QCOMPARE(LastServerStartFailure(), ServerStartFailure::DiskFull);
        } else {
            QCOMPARE(script.texts().first(), ServerStartFailedText());
        }
    }
};

QTEST_MAIN(TestServerFailures)
#include "tst_server_failures.moc"
