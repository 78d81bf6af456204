/*
 * Registers TfmAutorizacoesDebito under its class name, so the main window can open the mandates
 * window by name.
 */
#include "sepa/mandates_window.h"
#include "sepa/registration.h"
#include "ui/common/window_registry.h"

void RegisterMandateWindows()
{
    RegisterWindowClass(QStringLiteral("TfmAutorizacoesDebito"),
                        [](QWidget *p) { return new TfmAutorizacoesDebito(p); });
}
