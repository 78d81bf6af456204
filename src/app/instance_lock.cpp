#include "app/instance_lock.h"

#include "platform/globals.h"
#include "platform/program_folder.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"

#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

namespace {

QString noteOf(LockHolder holder)
{
    return (holder == LockHolder::Command ? QStringLiteral("linha de comandos ") : QStringLiteral("janelas ")) +
           QString::number(::getpid());
}

} // namespace

InstanceLock::InstanceLock() = default;

QString InstanceLock::LockPath() { return AppDir() + QStringLiteral("AppData/tesselmar.lock"); }

LockHolder InstanceLock::Holder(const QString &path)
{
    // The holder writes its note just after taking the lock: a note still
    // empty is read again a moment later.
    for (int look = 0; look < 20; ++look) {
        if (!FileLock::isHeldByAnyone(path))
            return LockHolder::Nobody;
        const QString note = FileLock::readNote(path);
        if (note.startsWith(QLatin1String("linha de comandos")))
            return LockHolder::Command;
        if (!note.isEmpty())
            return LockHolder::Windows;
        QThread::msleep(25);
    }
    // An older version writes no note: it has windows.
    return LockHolder::Windows;
}

bool InstanceLock::tryAcquire(const QString &path, LockHolder as)
{
    if (isHeld())
        return true;
    auto lock = std::make_unique<FileLock>(path);
    if (!lock->tryLock(FileLock::Mode::Alone)) {
        openError_ = lock->openError();
        return false;
    }
    openError_ = 0;
    lock->writeNote(noteOf(as));
    lock_ = std::move(lock);
    return true;
}

void InstanceLock::release()
{
    if (lock_)
        lock_->writeNote(QString());
    lock_.reset();
}

ServerUseLock::ServerUseLock() : lock_(LockPath()) {}

QString ServerUseLock::LockPath() { return AppDir() + QStringLiteral("AppData/tesselmar-servidor.lock"); }

QString SecondInstanceMessage()
{
    return QStringLiteral("O Tesselmar já está aberto nesta instalação!\r\n"
                          "Feche a outra janela do Tesselmar antes de o abrir de novo.");
}

QString CommandRunningMessage()
{
    return QStringLiteral("Uma tarefa da linha de comandos está em curso nesta instalação (uma cópia de segurança, "
                          "uma exportação...).\r\nO Tesselmar abre quando ela terminar; \"Cancelar\" desiste.");
}

bool AcquireInstanceLock(InstanceLock &lock)
{
    if (lock.tryAcquire())
        return true;
    // A file that cannot be made is no sign of another instance.
    if (lock.openError() != 0) {
        ShowMessageDialog(UnwritableFolderText(AppDir(), FolderErrorReason(lock.openError())), MsgKind::Error, mbOK);
        return false;
    }
    if (InstanceLock::Holder() != LockHolder::Command) {
        ShowMessageDialog(SecondInstanceMessage(), MsgKind::Warning, mbOK);
        return false;
    }
    // A command's server is never stopped as a leftover: the windows wait
    // for the command to end and stop its server itself.
    WorkProgress waiting(QStringLiteral("Tesselmar"), 0, true);
    waiting.setText(CommandRunningMessage());
    while (!lock.tryAcquire()) {
        if (lock.openError() != 0 || waiting.cancelled() || EndRequested())
            return false;
        // Windows of another instance may have taken it meanwhile.
        if (InstanceLock::Holder() == LockHolder::Windows) {
            ShowMessageDialog(SecondInstanceMessage(), MsgKind::Warning, mbOK);
            return false;
        }
        waiting.setValue(0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}

void WaitForServerGuests(ServerUseLock &use)
{
    if (use.takeAlone())
        return;
    WorkProgress waiting(QStringLiteral("Tesselmar"), 0);
    waiting.setText(QStringLiteral("A aguardar que termine uma tarefa da linha de comandos..."));
    use.waitAlone([&waiting] {
        waiting.setValue(0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return true;
    });
}
