#pragma once
// The command line: `tesselmar COMMAND ARGUMENTS...` runs one command
// without any window and ends with its exit status. Every command is one
// entry of CommandTable() (commands.cpp): its name, usage line, one-line
// description, what it needs of the register, and the function that runs
// it. The dispatcher (dispatcher.cpp) finds the program folder, opens the
// register as the entry asks, runs the function and closes what it opened.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "cli/arguments.h"

class TDMDB;

namespace cli {

// Exit statuses of every command.
enum Status : int {
    Done = 0,
    Failed = 1,     // one clear line on stderr says what and what to do
    WrongUsage = 2, // the command's usage on stderr
    Busy = 75,      // the folder's state forbids the command now: try later
};

// What a command needs before it runs.
enum class Access {
    None,   // nothing: no folder, no server
    Shared, // the register open, beside the windows when they are open
    Alone,  // the register open with nobody else on it (Busy while the windows are open)
};

struct Command;

// What a running command is given and how it speaks.
class CommandContext {
public:
    CommandContext(const Command &command, const QStringList &args);

    const Command &command() const { return command_; }
    // The arguments after the command's name (--pasta and its value removed),
    // and the same read by the command's shape.
    const QStringList &args() const { return args_; }
    Arguments arguments() const;
    // The open data module, every table object open (Access Shared or Alone).
    TDMDB *dm = nullptr;

    // One line of result on stdout.
    void out(const QString &line) const;
    // "tesselmar: <what>" on stderr; returns Failed.
    int fail(const QString &what) const;
    // "tesselmar: <what>" on stderr, then this command's usage; returns WrongUsage.
    int wrongUsage(const QString &what) const;
    // Whether stderr is a terminal (progress bars are shown there only).
    static bool onTerminal();

private:
    const Command &command_;
    QStringList args_;
};

struct Command {
    QString name;        // "backup"
    QString synopsis;    // "backup [--para FICHEIRO.zip]"
    QString description; // one line, for --help
    Access access = Access::Shared;
    std::function<int(CommandContext &)> run;
    // The shape of its arguments, checked before anything is opened: the
    // options that take a value, the flags, and how many plain values.
    QStringList valueOptions = {};
    QStringList flags = {};
    int minValues = 0;
    int maxValues = 0;
    // When what the command needs depends on its arguments (a listing that
    // reads nothing): the access for them, in place of `access`.
    std::function<Access(const Arguments &)> accessFor = {};
};

// Every command, in the order --help lists them.
const QList<Command> &CommandTable();
// The entry named `name`, or null.
const Command *FindCommand(const QString &name);

// The whole usage text (--help) and one command's usage line.
QString UsageText();
QString CommandUsage(const Command &command);

// main(): with no argument the windows run (returns -1 so the caller
// starts them); else runs the command line and returns its exit status.
int RunCommandLine(int argc, char *argv[]);

} // namespace cli
