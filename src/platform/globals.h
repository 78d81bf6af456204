#pragma once
// Program-wide values shared by every layer: the program folder and the
// context of the last failure that was caught without a message.
#include "platform/version.h"

#include <QString>

// The program folder with a trailing '/'. Set once from the running
// executable; tests point it at a temporary installation.
QString AppDir();
void SetAppDir(const QString &folder);
// The program's settings (window places and sizes): an INI file in the
// program folder's AppData, so they stay with the installation.
QString SettingsFile();

// Where and what failed last; read and cleared by the error report.
extern QString LastErrorPlace;
extern QString LastErrorDetail;
void SetLastError(const QString &place, const QString &detail);

// The decimal separator of the program's numbers: ',' (European Portuguese,
// whatever the system's locale; see ProgramLocale).
extern QChar DecimalSep;
// First 80 characters of the current association's name.
extern QString AssociationName;

// Whether the system asked the program to end (SIGTERM, SIGINT, SIGHUP).
// Long waits give up when it is set; RequestEnd() is safe in a signal
// handler.
bool EndRequested();
void RequestEnd();
void ClearEndRequest(); // tests

// The program's version as shown to the user (CMake's project version).
inline constexpr const char *ProgramVersion = TESSELMAR_VERSION;

// Whether the program files belong to the system's package manager (an
// installed package): the program then never replaces them itself.
bool PackagedProgram();
void SetPackagedProgram(bool packaged);
