#pragma once
// The program folder a run works in, and what keeps a folder from being
// one: the environment's TESSELMAR_HOME when set, else the folder of the
// program file; it must hold an installation (AppData/mysql/my.ini, made by
// tesselmar-setup) and the program must be able to write in its AppData.
#include <QString>

// TESSELMAR_HOME when set and not empty, else `programFileFolder`.
QString ChosenProgramFolder(const QString &programFileFolder);

// What stands in the way of running from `folder`, told with what to do
// about it; empty when nothing does.
QString ProgramFolderProblem(const QString &folder);

// The texts: a folder without an installation, a folder the program cannot
// write in (`reason` says what the system answered).
QString NotInstalledText(const QString &folder);
QString UnwritableFolderText(const QString &folder, const QString &reason);

// Why a folder cannot be written, in words: the system's error number read
// for the cases people meet (no permission, read-only disk, full disk...).
QString FolderErrorReason(int errorNumber);
