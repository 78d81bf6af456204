/*
 * Holds one installed set of main-window callbacks in a static and forwards OpenWindow and
 * PrintReport to them.
 */
#include "ui/common/window_services.h"

namespace {
WindowServices &installed()
{
    static WindowServices services;
    return services;
}
} // namespace

// Installing an empty struct turns both calls into no-ops.
void InstallWindowServices(WindowServices services) { installed() = std::move(services); }

void OpenWindow(const QString &className, bool modal)
{
    if (installed().openWindow)
        installed().openWindow(className, modal);
}

void PrintReport(const QString &className, ds::DataSet *check, ds::DataSet *data)
{
    if (installed().printReport)
        installed().printReport(className, check, data);
}
