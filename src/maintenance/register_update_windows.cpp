/*
 * Registers the self-update window by its class name, with a lambda that builds it.
 */
#include "maintenance/registration.h"

#include "maintenance/live_update_window.h"
#include "ui/common/window_registry.h"

void RegisterUpdateWindows()
{
    RegisterWindowClass(QStringLiteral("TfmLiveUpdate"), [](QWidget *p) { return new TfmLiveUpdate(p); });
}
