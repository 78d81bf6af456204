#pragma once
// An advisory lock on a file (flock), shared or alone, held for the life of
// the object or until unlock(). The system drops it when the process ends,
// also after a crash, so a stale file never blocks anyone.
#include <QString>

#include <functional>

class FileLock {
public:
    enum class Mode { Shared, Alone };

    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    QString path() const { return path_; }
    // Takes (or changes to) `mode` without waiting; false when someone else
    // holds it in a way that excludes `mode`, or the file cannot be made
    // (then openError() is the system's error number, else 0).
    bool tryLock(Mode mode);
    // Tries every 100 ms for at most `waitMs` (-1: as long as it takes),
    // calling `whileWaiting` between tries; it returning false gives up.
    bool lock(Mode mode, int waitMs, const std::function<bool()> &whileWaiting = {});
    void unlock();
    bool isLocked() const { return fd_ >= 0; }
    int openError() const { return openError_; }

    // Replaces the file's content (who holds it, for those who find it held).
    void writeNote(const QString &note);
    // The content of the file at `path`; empty when there is none.
    static QString readNote(const QString &path);
    // Whether anyone holds the lock of the file at `path` now.
    static bool isHeldByAnyone(const QString &path);

private:
    QString path_;
    int fd_ = -1;
    int openError_ = 0;
};
