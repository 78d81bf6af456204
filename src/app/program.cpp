#include "app/program.h"

#include "app/instance_lock.h"
#include "app/qt_translations.h"
#include "app/server_account_move.h"
#include "app/server_switch.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "app/window_classes.h"
#include "data/data_module.h"
#include "help/show_help.h"
#include "maintenance/backup.h"
#include "maintenance/live_update_window.h"
#include "maintenance/update.h"
#include "platform/accessible_combo.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/private_files.h"
#include "platform/program_folder.h"
#include "platform/prompt/prompt.h"
#include "setup/program_home.h"
#include "ui/common/pictures.h"
#include "ui/common/progress_window.h"
#include "ui/main/main_window.h"
#include "ui/main/report_exception.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Errors that no window caught go to the error report, never end the
// program.
class TesselmarApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const ds::AbortOperation &) {
        } catch (const std::exception &e) {
            ReportException(e);
        }
        return false;
    }
};

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    RequestEnd();
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// Once the system asks the program to end, nobody may be there to answer a
// box: messages go to the standard error and count as OK.
void answerMessagesUnattended()
{
    prompt::SetMessageHandler([](const ShownMessage &m) {
        std::fprintf(stderr, "tesselmar: %s\n", qPrintable(m.text));
        return (m.buttons & mbOK) ? mbOK : mbYes;
    });
    prompt::SetDialogRunner([](QDialog &) { return 0; });
}

// SIGTERM, SIGINT and SIGHUP end the program exactly as closing the main
// window with Yes: through the event loop, so the data module stores,
// optimises, backs up and stops the server.
void installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, []() {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        answerMessagesUnattended();
        // Every dialog open gives way (dropping what it had not saved) and
        // every event loop is left; the main window is closed after its
        // loop, never under a window method still running (a modal dialog
        // of the first-use checks, say).
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                dialog->reject();
        QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &sa, nullptr);
}

// The end of the run: store and close, the exit backup, the server stopped
// once no command of the command line works on it any more.
void finishProgram(TDMDB &dm, ServerUseLock &use)
{
    try {
        dm.Shutdown();
    } catch (const std::exception &e) {
        ShowMessageDialog(QStringLiteral("Não foi possível guardar todos os dados antes de terminar:\r\n") +
                              QString::fromUtf8(e.what()),
                          MsgKind::Error, mbOK);
        dm._db.close();
    }
    if (dm.BackupOnExit)
        RunDefaultBackup();
    WaitForServerGuests(use);
    SwitchDatabaseServer(dm._db, false);
}

// An installed program's first start: its folder gets a new database (what
// tesselmar-setup does, which takes a while) with the splash window saying
// so. The work runs on a thread of its own, so the window stays drawn.
bool prepareInSplash(const QString &folder)
{
    bool prepared = false;
    QString error;
    {
        TfmSplash splash(BackgroundPicture());
        // The folder on a line of its own, shortened in the middle to the
        // status line's width.
        const QString path = splash.fontMetrics().elidedText(QDir::toNativeSeparators(folder), Qt::ElideMiddle, 330);
        splash.setStatus(PreparingText(folder, QStringLiteral("\r\n") + path));
        splash.setOnFirstShow([&]() {
            QEventLoop loop;
            std::unique_ptr<QThread> worker(QThread::create(
                [&] { prepared = PrepareProgramHome(folder, &error, [] { return !EndRequested(); }); }));
            QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
            worker->start();
            loop.exec();
            worker->wait();
            if (prepared)
                splash.accept();
            else
                splash.reject();
        });
        RunModal(splash);
    }
    if (!prepared && !EndRequested()) {
        const QString text = QStringLiteral("Não foi possível preparar a base de dados do Tesselmar em %1:\n%2")
                                 .arg(QDir::toNativeSeparators(folder), error);
        std::fprintf(stderr, "tesselmar: %s\n", qPrintable(text));
        ShowMessageDialog(text, MsgKind::Error, mbOK);
    }
    return prepared;
}

} // namespace

int RunProgram(int argc, char *argv[])
{
    TesselmarApplication app(argc, argv);
    // First of all: a request to end that comes during start-up is never
    // lost (start-up's waits and steps look at it).
    installSignalHandlers();
    LoadQtTranslations();
    NameComboBoxesByTheirLabels();
    LoadBackgroundPicture();
    // Numbers, dates and calendars in European Portuguese whatever the
    // system's locale.
    UseProgramLocale();
    QApplication::setApplicationName(QStringLiteral("Tesselmar"));
    // TESSELMAR_HOME, else the program file's folder (an installed
    // program's: $HOME/Tesselmar, prepared at its first start); a folder
    // that holds no installation or cannot be written is told once, also to
    // a terminal, and nothing is made in it.
    const ProgramHome home = ChooseProgramHome(QCoreApplication::applicationFilePath());
    SetPackagedProgram(home.installed);
    SetAppDir(home.folder);
    if (home.needsPreparing() && !prepareInSplash(home.folder))
        return 1;
    if (const QString problem = ProgramFolderProblem(AppDir()); !problem.isEmpty()) {
        std::fprintf(stderr, "tesselmar: %s\n", qPrintable(problem));
        ShowMessageDialog(problem, MsgKind::Error, mbOK);
        return 1;
    }

    // Long work shows its progress window (with "Cancelar" where it can be
    // undone); the wait for a command of the command line is the first.
    InstallProgressWindow();
    // A second instance never touches the first one's server, nor the
    // windows a command's.
    InstanceLock lock;
    if (!AcquireInstanceLock(lock))
        return 1;
    ServerUseLock use;

    // Members' personal data: what the program writes is its owner's alone,
    // and an older installation's folder and backups are made so.
    KeepNewFilesPrivate();
    MakeInstallationPrivate(AppDir() + QStringLiteral("AppData"));
    // Archives an earlier run was killed while writing are never whole.
    RemoveInterruptedArchives(AppDir() + QStringLiteral("AppData/db_backup/"));

    RegisterAllWindows();
    // F1 in any window opens the manual at that window's section.
    InstallHelpKey();
    // A database script of an update starts the server through it.
    SetDatabaseServerSwitch(SwitchDatabaseServer);

    int result = 0;
    {
        TDMDB dm;
        bool started = false;
        {
            TfmSplash splash(BackgroundPicture());
            StartUp startUp(dm, splash, BackgroundPicture());
            // The update check comes first, before the server starts; a new
            // version being put in place ends this run (the restart script
            // starts the new program).
            // An installed program's files belong to the system's package
            // manager: it never replaces them itself.
            splash.setOnFirstShow([&]() {
                if (!home.installed && LiveUpdateAtStart(&splash))
                    RequestEnd();
                started = startUp.run();
            });
            // Leaving the splash window (Escape) ends the program as soon
            // as the step under way lets it.
            QObject::connect(&splash, &QDialog::rejected, [] { RequestEnd(); });
            RunModal(splash);
        }
        // A request to end during start-up: start-up was not over for the
        // user, so no main window and no exit backup.
        if (started && !EndRequested()) {
            // An older installation signed in as root with the old fixed
            // password: it gets its own account now.
            QString why;
            if (!MoveToOwnServerAccount(dm._db, &why))
                SetLastError(QStringLiteral("MoveToOwnServerAccount"), why);
            TfmMain main(dm);
            main.show();
            // A request that came while the window was being made was
            // handled before the event loop ran: honour it here.
            if (!EndRequested())
                result = app.exec();
            // Left by closing the window with Yes, or asked by the system.
            if (main.isVisible())
                main.closeWithoutQuestion();
        } else {
            dm.BackupOnExit = false;
        }
        finishProgram(dm, use);
    }
    // The server is stopped: a command waiting for it may now start its own.
    lock.release();
    use.release();
    return result;
}
