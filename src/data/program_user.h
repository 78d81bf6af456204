#pragma once
// Who is working with the register in this run, for the logs that name the
// person behind a change (the members' changes, the data protection log).
#include <QString>

// The name logs give work done without a login: the command line.
inline constexpr const char *CommandLineUser = "linha de comandos";

// The login that entered the program (the login window, or the default
// account that enters by itself). An empty login forgets it.
void SetProgramUser(const QString &login);
// The login set by SetProgramUser; without one, CommandLineUser.
QString ProgramUser();
