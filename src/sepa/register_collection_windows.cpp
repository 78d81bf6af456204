/*
 * Registers TfmCobrancaDebito under its class name, so the main window can create it by that name.
 */
#include "sepa/registration.h"

#include "sepa/collection_window.h"
#include "ui/common/window_registry.h"

void RegisterCollectionWindows()
{
    RegisterWindowClass(QStringLiteral("TfmCobrancaDebito"), [](QWidget *p) { return new TfmCobrancaDebito(p); });
}
