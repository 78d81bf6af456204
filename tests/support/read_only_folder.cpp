/*
 * Creates the folder and writes the files into it while it is still writable, and only then makes
 * it read-only. The destructor undoes whichever method was used, a mount or a permission change.
 */
#include "support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder(const QString &folder, const QHash<QString, QByteArray> &files) : folder_(folder)
{
    QDir().mkpath(folder);
    // An effective uid of 0 ignores permission bits, so root gets a tmpfs mount that can later be
    // remounted read-only.
    if (::geteuid() == 0) {
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {"-t", "tmpfs", "-o", "size=4m,mode=0700", "tmpfs", folder}) == 0;
        if (!mounted_) {
            why_ = QStringLiteral("mount refused a tmpfs");
            // Every early return leaves ok_ false with why_ set. The destructor still runs and
            // unmounts if a mount was made.
            return;
        }
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A short write counts as a failure, just like a failure to open.
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size()) {
            why_ = QStringLiteral("cannot write ") + path;
            return;
        }
    }
    if (mounted_) {
        if (QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", folder}) != 0) {
            why_ = QStringLiteral("cannot remount read-only");
            return;
        }
    } else {
        // Every folder inside loses its write permission too.
        QProcess::execute(QStringLiteral("chmod"), {"-R", "a-w", folder});
    }
    ok_ = true;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The -l option detaches lazily, so the unmount goes through even while something still holds
    // a file in the folder.
    if (mounted_)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    else
        QProcess::execute(QStringLiteral("chmod"), {"-R", "u+w", folder_});
}
