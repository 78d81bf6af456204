#pragma once
// The shell script that puts a new program version in place: it ends the
// running program, replaces the program file by the one unpacked into
// AppData/, starts the new program in its folder and deletes itself.
#include <QString>

#include <sys/types.h>

// The script's name inside the program folder.
inline constexpr const char *RestartScriptName = "Tesselmar.sh";

// `programFile`: the running program's full path; `pid`: its process. The
// new program is taken from the program folder's AppData/ under the same
// file name.
QString RestartScriptText(const QString &programFile, pid_t pid);

// A text as one shell word, whatever it holds.
QString ShellQuote(const QString &text);
