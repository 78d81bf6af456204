/*
 * Holds the program-wide values declared in the header, with setters that store them, normalising
 * the program folder.
 */
#include "platform/globals.h"

#include <csignal>

#include <QDir>

namespace {
QString appDir;
}

QString LastErrorPlace;
QString LastErrorDetail;
QChar DecimalSep = QLatin1Char(',');
QString AssociationName;

QString AppDir() { return appDir; }

void SetAppDir(const QString &folder)
{
    // The folder is made absolute and given a trailing slash so that names can be appended
    // directly: /opt/app becomes /opt/app/.
    appDir = QDir(folder).absolutePath();
    if (!appDir.endsWith(QLatin1Char('/')))
        appDir += QLatin1Char('/');
}

QString SettingsFile() { return AppDir() + QStringLiteral("AppData/tesselmar.ini"); }

void SetLastError(const QString &place, const QString &detail)
{
    LastErrorPlace = place;
    LastErrorDetail = detail;
}

namespace {
// A volatile sig_atomic_t, so a signal handler may set it and the normal flow of the program sees
// the change.
volatile std::sig_atomic_t endRequested = 0;
}

bool EndRequested() { return endRequested != 0; }
void RequestEnd() { endRequested = 1; }
void ClearEndRequest() { endRequested = 0; }

namespace {
bool packagedProgram = false;
}

bool PackagedProgram() { return packagedProgram; }

void SetPackagedProgram(bool packaged) { packagedProgram = packaged; }
