/*
 * Makes the account form and the mail log openable by class name; each factory creates its window
 * under the parent it is given.
 */
#include "mail/gmail_account_window.h"
#include "mail/mail_log_window.h"
#include "mail/registration.h"
#include "ui/common/window_registry.h"

void RegisterMailLogWindows()
{
    RegisterWindowClass(QStringLiteral("TfmFormularioGmail"), [](QWidget *p) { return new TfmFormularioGmail(p); });
    RegisterWindowClass(QStringLiteral("TfmListaEmails"), [](QWidget *p) { return new TfmListaEmails(p); });
}
