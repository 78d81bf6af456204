/*
 * Wraps flock on a file descriptor that stays open while the lock is held. tryLock opens the file
 * when no descriptor is open and takes a shared or exclusive lock without blocking; lock repeats
 * it every 100 ms; unlock releases the lock and closes the descriptor. The note is written into
 * the locked file's own content, so others can read who holds it with readNote, and isHeldByAnyone
 * probes through a separate descriptor.
 */
#include "platform/file_lock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The folder is made first; the file is created owner-only (0600) and closed on exec, so started
// programs don't inherit the descriptor.
int openLockFile(const QString &path, int *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && error)
        *error = errno;
    return fd;
}

} // namespace

FileLock::FileLock(const QString &path) : path_(path) {}

FileLock::~FileLock() { unlock(); }

bool FileLock::tryLock(Mode mode)
{
    openError_ = 0;
    // When a descriptor is already open, the lock is changed to `mode` on that same descriptor; a
    // second descriptor of this process would conflict with its own lock.
    const bool opened = fd_ < 0;
    if (opened && (fd_ = openLockFile(path_, &openError_)) < 0)
        return false;
    if (::flock(fd_, (mode == Mode::Alone ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return true;
    // Only a descriptor opened by this call is closed on failure; one that was already open stays
    // open.
    if (opened) {
        ::close(fd_);
        fd_ = -1;
    }
    return false;
}

bool FileLock::lock(Mode mode, int waitMs, const std::function<bool()> &whileWaiting)
{
    QDeadlineTimer deadline(waitMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(waitMs));
    while (!tryLock(mode)) {
        // An open failure ends the wait at once. The deadline is checked only after a failed try,
        // so waitMs 0 still makes one try.
        if (openError_ != 0 || deadline.hasExpired())
            return false;
        if (whileWaiting && !whileWaiting())
            return false;
        QThread::msleep(100);
    }
    return true;
}

void FileLock::unlock()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

void FileLock::writeNote(const QString &note)
{
    if (fd_ < 0)
        return;
    const QByteArray bytes = note.toUtf8();
    // Truncating before writing at offset 0 means a shorter note leaves no tail of the old one.
    if (::ftruncate(fd_, 0) == 0)
        [[maybe_unused]] const ssize_t n = ::pwrite(fd_, bytes.constData(), size_t(bytes.size()), 0);
}

QString FileLock::readNote(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(4096)).trimmed() : QString();
}

bool FileLock::isHeldByAnyone(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // An exclusive probe fails when anyone holds the lock, shared or alone, this process's other
    // descriptors included; a missing or unopenable file counts as not held.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
