/*
 * Registers the backup window and the script runner window by class name, each with a lambda that
 * builds that window under the given parent.
 */
#include "maintenance/registration.h"

#include "maintenance/backup_window.h"
#include "maintenance/script_runner_window.h"
#include "ui/common/window_registry.h"

void RegisterBackupWindows()
{
    RegisterWindowClass(QStringLiteral("TfmBackup"), [](QWidget *p) { return new TfmBackup(p); });
    RegisterWindowClass(QStringLiteral("TfmSQLScriptRunner"), [](QWidget *p) { return new TfmSQLScriptRunner(p); });
}
