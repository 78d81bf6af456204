/*
 * Registers the dues reminders window's factory under its class name.
 */
#include "reminders/registration.h"

#include "reminders/reminders_window.h"
#include "ui/common/window_registry.h"

void RegisterReminderWindows()
{
    RegisterWindowClass(QStringLiteral("TfmAvisosQuotas"), [](QWidget *p) { return new TfmAvisosQuotas(p); });
}
