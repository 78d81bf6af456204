#pragma once
// Who works on an installation. Its lock file (AppData/tesselmar.lock) is
// held, alone, by whoever started the installation's server and will stop
// it: the windows, or a command of the command line run while the windows
// were closed. The holder writes who it is in the file, so whoever finds it
// held knows whom it waits for. Anyone else on that server (a command run
// while the windows are open) holds the server-use lock
// (AppData/tesselmar-servidor.lock) shared; the holder takes that one alone
// before it stops the server, so it waits for them to end.
#include "platform/file_lock.h"

#include <QString>

#include <functional>
#include <memory>

enum class LockHolder { Nobody, Windows, Command };

class InstanceLock {
public:
    InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // AppDir() + "AppData/tesselmar.lock".
    static QString LockPath();
    // Who holds the lock at `path` now.
    static LockHolder Holder(const QString &path = LockPath());

    // Takes the lock without waiting, as `as`; false when someone else
    // holds it or the file cannot be made (then openError() is the system's
    // error number, else 0).
    bool tryAcquire(const QString &path = LockPath(), LockHolder as = LockHolder::Windows);
    bool isHeld() const { return lock_ && lock_->isLocked(); }
    int openError() const { return openError_; }
    void release();

private:
    std::unique_ptr<FileLock> lock_;
    int openError_ = 0;
};

// The lock of those working on the server the instance lock's holder runs.
class ServerUseLock {
public:
    ServerUseLock();
    // AppDir() + "AppData/tesselmar-servidor.lock".
    static QString LockPath();
    // A guest's share, without waiting.
    bool share() { return lock_.tryLock(FileLock::Mode::Shared); }
    // The holder's, before it stops the server or restores: without waiting,
    // or waiting for the guests (`whileWaiting` as FileLock::lock).
    bool takeAlone() { return lock_.tryLock(FileLock::Mode::Alone); }
    bool waitAlone(const std::function<bool()> &whileWaiting = {})
    {
        return lock_.lock(FileLock::Mode::Alone, -1, whileWaiting);
    }
    void release() { lock_.unlock(); }

private:
    FileLock lock_;
};

// The texts shown to windows started while another run holds the lock.
QString SecondInstanceMessage();
QString CommandRunningMessage();

// Takes the lock for the windows. While a command of the command line holds
// it, says so in a progress window and waits for it to end (the user may
// give up: "Cancelar"); when another instance's windows run, or the lock
// file cannot be made in a folder the program cannot write in, says so in a
// message box. False: the caller ends without touching the holder's server.
bool AcquireInstanceLock(InstanceLock &lock);

// Before the windows stop their server: waits, showing it, for the commands
// working on it to end.
void WaitForServerGuests(ServerUseLock &use);
