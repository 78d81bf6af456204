/*
 * Registers the three receipt window factories under their class names; each lambda builds its
 * window with the parent widget it is given.
 */
#include "receipts/registration.h"

#include "receipts/receipt_form.h"
#include "receipts/receipt_issue_window.h"
#include "receipts/receipt_list_window.h"
#include "ui/common/window_registry.h"

void RegisterReceiptWindows()
{
    RegisterWindowClass(QStringLiteral("TfmFichaRecibo"), [](QWidget *p) { return new TfmFichaRecibo(p); });
    RegisterWindowClass(QStringLiteral("TfmListaRecibo"), [](QWidget *p) { return new TfmListaRecibo(p); });
    RegisterWindowClass(QStringLiteral("TfmFormularioRecibo"), [](QWidget *p) { return new TfmFormularioRecibo(p); });
}
