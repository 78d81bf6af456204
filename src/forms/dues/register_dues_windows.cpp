/*
 * Registers a factory for each of the two dues windows under its class name, each building its
 * window on the parent it is given.
 */
#include "forms/dues/registration.h"

#include "forms/dues/dues_list_window.h"
#include "forms/dues/dues_window.h"
#include "ui/common/window_registry.h"

void RegisterDuesWindows()
{
    RegisterWindowClass(QStringLiteral("TfmQuadroPag"), [](QWidget *p) { return new TfmQuadroPag(p); });
    RegisterWindowClass(QStringLiteral("TfmListaDeQuotas"), [](QWidget *p) { return new TfmListaDeQuotas(p); });
}
