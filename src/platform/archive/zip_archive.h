#pragma once
// Zip archives over libzip: building a new archive that replaces an older
// one only once it is complete, and extracting one into a folder.
#include <QString>
#include <QStringList>

#include <functional>

// `name` with ".zip" appended unless it already ends in it (any case).
QString ZipArchiveName(const QString &name);

class ZipWriter {
public:
    // Names the archive to build (".zip" appended when missing). Nothing on
    // disk changes before commit().
    QString PrepareNewZip(const QString &name);
    // Adds a file, stored under its file name.
    void AddToZip(const QString &file);
    // Reads up to `size` bytes into `data`: how many, 0 at the end, or -1
    // when the source failed (with the reason in `error`).
    using StreamReader = std::function<qint64(char *data, qint64 size, QString *error)>;
    // Adds an entry whose content is read from `reader` while the archive
    // is written (nothing is staged on disk); a failing reader fails commit().
    void AddStream(const QString &entryName, StreamReader reader);
    // Writes the archive under a temporary name and moves it over the
    // archive's name only when it is complete; an older archive stays as it
    // was when anything fails.
    bool commit();

    QString archiveName() const { return archive_; }
    QString errorString() const { return error_; }

private:
    QString archive_;
    QStringList files_;
    QList<QPair<QString, StreamReader>> streams_;
    QString error_;
};

// One entry of an archive as stored in its directory.
struct ZipEntry {
    QString name;
    bool isFolder = false; // the name ends with '/'
    bool isLink = false;   // stored as a symbolic link (Unix attributes)
};

// The entries of `archive`, in stored order; false (with the reason in
// `error`) when the archive cannot be read.
bool ListZipEntries(const QString &archive, QList<ZipEntry> *entries, QString *error = nullptr);

// True when the entry stays inside the folder it is extracted into: a
// relative name (no leading '/', no drive letter, no backslash) without
// ".." parts, and not a link.
bool IsSafeZipEntry(const ZipEntry &entry);

// Extracts every entry of `archive` into `folder`; the paths written are put
// into `extracted`. Every entry is checked before anything is written: when
// one would land outside the folder (absolute names, "..", links in the
// archive, or a link already in the folder on its way) the whole archive is
// refused and nothing is extracted.
bool ExtractZip(const QString &folder, const QString &archive, QStringList *extracted = nullptr,
                QString *error = nullptr);
