#pragma once
// Before a restore touches the database: is the file a complete dump of
// this program's database, made by the server's dump tool? Anything else
// (a forged file that runs commands or writes files, a truncated dump, a
// dump of another schema or of another database) is refused with the
// reason, and nothing is applied.
#include <QString>
#include <QStringList>

struct DumpCheck {
    bool ok = false;
    QString reason; // why it is refused, for the user
    QStringList tables; // the tables the dump makes, in order
};

// Reads the dump at `path` line by line (dumps are large; nothing is kept).
DumpCheck CheckDumpFile(const QString &path);

// The first line the dump tool writes, which puts the client in its sandbox
// mode (no shell commands, no files) for the rest of the file.
extern const char *const DumpSandboxLine;
