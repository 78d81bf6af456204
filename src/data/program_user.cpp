/*
 * Keeps the run's login in a function-local static string, with the command-line name as the
 * fallback.
 */
#include "data/program_user.h"

namespace {

QString &programUser()
{
    static QString login;
    return login;
}

} // namespace

void SetProgramUser(const QString &login) { programUser() = login; }

QString ProgramUser()
{
    const QString &login = programUser();
    return login.isEmpty() ? QString::fromUtf8(CommandLineUser) : login;
}
