#include "app/startup.h"

#include "app/server_switch.h"
#include "app/splash_window.h"
#include "data/data_module.h"
#include "data/program_user.h"
#include "data/schema.h"
#include "data/schema_upgrade.h"
#include "data/user_passwords.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "ui/main/login_window.h"
#include "ui/main/new_password_window.h"

#include <QApplication>
#include <QProgressBar>

StartUp::StartUp(TDMDB &dm, TfmSplash &splash, const QPixmap &background)
    : dm_(dm), splash_(splash), background_(background)
{
}

bool StartUp::run()
{
    QApplication::processEvents();
    const QString connecting = QStringLiteral("A ligar servidor MySQL...");
    splash_.setStatus(connecting, TfmSplash::statusGrey());
    const bool connected = StartConnectionAttempts(dm_._db, Attempts, [&](int attempt) {
        if (attempt > 1)
            splash_.setStatus(connecting + QStringLiteral(" (tentativa %1 de %2)").arg(attempt).arg(Attempts),
                              TfmSplash::statusGrey());
        splash_.repaint();
        QApplication::processEvents();
    });
    // The system asked the program to end: nobody is there to read a box.
    if (EndRequested()) {
        splash_.reject();
        return false;
    }
    if (!connected) {
        fail();
        return false;
    }
    // A server that dies later is told once and started again by the next action.
    WatchDatabaseLink(dm_._db);
    try {
        // A database of an earlier version is brought up to this one before
        // anything reads it (the users' table too: its passwords become
        // hashes before the login checks them); what the user must resolve
        // is said once.
        const UpgradeResult upgrade = UpgradeDatabase(dm_._db);
        dm_.DefineTableFields(dm_.ztUtilizadores, *FindTable(QStringLiteral("utilizadores")));
        dm_.ztUtilizadores->open();
        splash_.setStatus(QStringLiteral("Servidor MySQL Ligado!"), TfmSplash::statusGrey());
        if (!logIn()) {
            // The splash window has no border to close it by: leaving the
            // login ends the program.
            splash_.reject();
            return false;
        }
        for (const QString &notice : upgrade.notices)
            ShowMessageDialog(notice, MsgKind::Warning, mbOK);
        openTables();
        if (EndRequested()) {
            splash_.reject();
            return false;
        }
    } catch (const std::exception &e) {
        ShowMessageDialog(QString::fromUtf8(e.what()), MsgKind::Error, mbOK);
        splash_.reject();
        return false;
    }
    dm_.DebtRecalcSuspended = false;
    dm_.FirstActivation = true;
    splash_.accept();
    return true;
}

bool StartUp::logIn()
{
    // The default account with its default password gets in without the
    // login window. A new folder's, or an upgraded one's, is flagged: it
    // chooses a new password first, and giving that up ends the start as
    // leaving the login does.
    ds::DataSet &users = *dm_.ztUtilizadores;
    if (DefaultUserHasDefaultPassword(users) && users.locate(QStringLiteral("login"), DefaultUserLogin)) {
        if (users.value(QStringLiteral("mudar_password")).toInt() != 0 && !AskNewPassword(users, DefaultUserPassword))
            return false;
        SetProgramUser(DefaultUserLogin);
        return true;
    }
    TfmLogin login(users, background_);
    return RunModal(login) == QDialog::Accepted;
}

void StartUp::openTables()
{
    splash_.setStatus(QStringLiteral("A ligar base de dados..."), TfmSplash::statusGrey());
    QProgressBar *bar = splash_.progressBar();
    bar->setMaximum(int(dm_.items().size()));
    bar->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        dm_.OpenAllTables([&](int index, const QString &caption) {
            bar->setValue(index + 1);
            splash_.setTableCaption(caption);
            QApplication::processEvents();
        });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    bar->setValue(bar->maximum());
    QApplication::restoreOverrideCursor();
}

void StartUp::fail()
{
    splash_.setStatus(QStringLiteral("Servidor MySQL Desligado!\r\nReinicie a aplicação."), QColor(255, 0, 0));
    QApplication::processEvents();
    // A known cause is told once, with what to do about it; a missing
    // installation or another database server was told by the start itself.
    const ServerStartFailure failure = LastServerStartFailure();
    if (failure != ServerStartFailure::NotInstalled && failure != ServerStartFailure::ForeignServer) {
        const QString known = StartFailureText(failure);
        ShowMessageDialog(known.isEmpty() ? ServerStartFailedText() : known, MsgKind::Error, mbOK);
    }
    splash_.reject();
}
