#pragma once
// Files the tests write and read back: whole files, and zip archives
// written by an independent program (python's zipfile), as a foreign or
// hostile archive would be.
#include <QByteArray>
#include <QList>
#include <QString>

// The whole file, or nothing when it cannot be read.
QByteArray ReadFile(const QString &path);

// Writes `data` to `path`, making its folder first. False when it could not.
bool WriteFile(const QString &path, const QByteArray &data);

// One entry of an archive: its name exactly as stored (nothing made safe)
// and its bytes; a link entry is a symbolic link whose target is `content`.
struct ArchivedFile {
    QString name;
    QByteArray content;
    bool link = false;
};

// Writes the archive `zip` with `entries`, in order. False when python
// could not write it.
bool MakeZip(const QString &zip, const QList<ArchivedFile> &entries);

// The text of every entry of `zip` one after the other, read by an
// independent program (unzip).
QString UnzippedText(const QString &zip);
