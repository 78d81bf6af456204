#include "cli/register_session.h"

#include "app/server_switch.h"
#include "data/data_module.h"
#include "data/schema.h"
#include "data/schema_upgrade.h"
#include "platform/globals.h"
#include "platform/program_folder.h"

#include <QDeadlineTimer>
#include <QThread>

namespace cli {

namespace {

// How long a command waits for the windows' server to answer (they may be
// starting it) or for a holder that is stopping to let go.
constexpr int GuestWaitMs = 60000;

QString busyText(LockHolder holder)
{
    return holder == LockHolder::Command
               ? QStringLiteral("Outra tarefa da linha de comandos está em curso nesta instalação; repita o comando "
                                "quando ela terminar.")
               : QStringLiteral("O Tesselmar está aberto nesta instalação; feche-o e repita o comando.");
}

} // namespace

RegisterSession::RegisterSession() = default;

RegisterSession::~RegisterSession() { close(); }

int RegisterSession::open(Access access, const CommandContext &context)
{
    if (const QString problem = ProgramFolderProblem(AppDir()); !problem.isEmpty())
        return context.fail(problem);
    use_ = std::make_unique<ServerUseLock>();
    dm_ = std::make_unique<TDMDB>();
    QDeadlineTimer deadline(GuestWaitMs);
    for (;;) {
        if (owner_.tryAcquire(InstanceLock::LockPath(), LockHolder::Command)) {
            // Nobody works on this folder: this command starts the server
            // (stopping a leftover of a run that crashed) and stops it at the end.
            use_->takeAlone();
            if (!StartConnectionAttempts(dm_->_db, 3)) {
                const QString known = StartFailureText(LastServerStartFailure());
                return context.fail(known.isEmpty() ? ServerStartFailedText() : known);
            }
            for (const QString &notice : UpgradeDatabase(dm_->_db).notices)
                context.fail(notice);
            if (access == Access::Shared)
                use_->release();
            return openTables(context);
        }
        if (owner_.openError() != 0)
            return context.fail(UnwritableFolderText(AppDir(), FolderErrorReason(owner_.openError())));
        bool retry = false;
        const int status = openAsGuest(access, context, retry);
        if (!retry)
            return status;
        if (deadline.hasExpired() || EndRequested()) {
            context.fail(busyText(InstanceLock::Holder()));
            return Busy;
        }
        QThread::msleep(200);
    }
}

int RegisterSession::openAsGuest(Access access, const CommandContext &context, bool &retry)
{
    const LockHolder holder = InstanceLock::Holder();
    if (holder == LockHolder::Nobody) {
        retry = true; // it just ended: take the folder
        return Done;
    }
    if (access == Access::Alone) {
        context.fail(busyText(holder));
        return Busy;
    }
    // A holder stopping its server holds the use lock alone until it has
    // let go of the folder.
    if (!use_->share() || InstanceLock::Holder() == LockHolder::Nobody) {
        use_->release();
        retry = true;
        return Done;
    }
    QDeadlineTimer deadline(GuestWaitMs);
    QString why;
    while (!ConnectToRunningServer(dm_->_db, &why)) {
        if (deadline.hasExpired() || EndRequested()) {
            context.fail(QStringLiteral("O servidor de base de dados do Tesselmar, aberto noutra janela, não responde "
                                        "(%1). Repita o comando mais tarde.")
                             .arg(why));
            return Busy;
        }
        QThread::msleep(250);
    }
    return openTables(context);
}

int RegisterSession::openTables(const CommandContext &context)
{
    try {
        dm_->DefineTableFields(dm_->ztUtilizadores, *FindTable(QStringLiteral("utilizadores")));
        dm_->OpenAllTables();
    } catch (const std::exception &e) {
        return context.fail(QStringLiteral("Não foi possível abrir a base de dados: %1").arg(QString::fromUtf8(e.what())));
    }
    dm_->DebtRecalcSuspended = false;
    dm_->BackupOnExit = false;
    return Done;
}

void RegisterSession::close()
{
    if (dm_) {
        for (ds::DataSet *t : dm_->items())
            t->close();
        dm_->_db.close();
    }
    if (owner_.isHeld()) {
        // Commands working beside this one end before the server stops.
        use_->waitAlone();
        SwitchDatabaseServer(dm_->_db, false);
    }
    dm_.reset();
    owner_.release();
    if (use_)
        use_->release();
    use_.reset();
}

} // namespace cli
