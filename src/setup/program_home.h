#pragma once
// Which program folder a run works in, and whether it is prepared first.
//
// An installed program file (<prefix>/bin/tesselmar beside the desktop entry
// <prefix>/share/applications/<id>.desktop) has no writable folder beside
// it: it works in TESSELMAR_HOME, else $HOME/Tesselmar, and prepares that
// folder at its first start as tesselmar-setup would. Any other program file
// (a build, a program folder made by scripts/install-program.sh) works in
// TESSELMAR_HOME, else its own folder, and never prepares one: a folder
// without an installation is told with the tesselmar-setup command.
// The windows and every command of the command line decide through here.
#include <QString>

#include <functional>

// The desktop entry's name without ".desktop", the icon's and the AppStream
// file's; the one name of the installed program.
QString DesktopId();

// Whether `programFile` is the program file of an installation: named
// tesselmar, in a folder bin whose parent holds share/applications/<id>.desktop.
bool IsInstalledProgramFile(const QString &programFile);

struct ProgramHome {
    QString folder;         // absolute
    bool installed = false; // the program file is an installed one
    // An installed program's folder without a database yet: it is prepared
    // before anything else.
    bool needsPreparing() const;
};

// `programFile`: the running program's file; `named`: a folder the user
// named for this run (the command line's --pasta), empty when none.
ProgramHome ChooseProgramHome(const QString &programFile, const QString &named = QString());

// Whether `folder` holds a whole installation: its option file and its data
// folder (a first start killed half-way left only the first).
bool HoldsDatabase(const QString &folder);

// What the user is told while the folder is prepared; `shownFolder` is how
// the folder is written when given (a window's shortened path on a line of
// its own).
QString PreparingText(const QString &folder, const QString &shownFolder = QString());

// The port a new installation's server listens on: 3307 when nothing
// listens there on this machine, else one the system says is free.
int NewInstallationPort();

// Prepares `folder` with ProvisionInstallation on NewInstallationPort(). Two
// first starts at once (the windows and a command) prepare it once: the
// second waits for the first, calling `whileWaiting` (false gives up).
// True when the folder holds a database afterwards; otherwise `error` says
// why. Sets AppDir() to `folder`.
bool PrepareProgramHome(const QString &folder, QString *error, const std::function<bool()> &whileWaiting = {});
