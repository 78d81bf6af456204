#pragma once
// A folder the program cannot write in, holding what the test put there
// first: a small read-only file system mounted on it when the test runs as
// root (root writes through permissions), else the folder's write
// permission taken away. Made writable again when done.
#include <QByteArray>
#include <QHash>
#include <QString>

struct ReadOnlyFolder {
    // Makes `folder` (it need not exist) with `files` (relative path ->
    // content) and then read-only; ok() says whether it could.
    ReadOnlyFolder(const QString &folder, const QHash<QString, QByteArray> &files);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ok() const { return ok_; }
    QString why() const { return why_; } // why it could not be made

private:
    QString folder_;
    bool mounted_ = false;
    bool ok_ = false;
    QString why_;
};
