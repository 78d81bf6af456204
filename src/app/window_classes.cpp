/*
 * Maps window class names to factories that build those windows. RegisterAllWindows adds three
 * windows itself through registerWindow and leaves every other area to its own registration
 * function, so a name can be looked up only after it has run.
 */
#include "app/window_classes.h"

#include "forms/dues/registration.h"
#include "forms/members/registration.h"
#include "mail/registration.h"
#include "maintenance/registration.h"
#include "receipts/registration.h"
#include "reminders/registration.h"
#include "reports/register_reports.h"
#include "sepa/registration.h"
#include "ui/common/window_registry.h"
#include "ui/main/info_windows.h"
#include "ui/main/user_window.h"

namespace {

// Each factory builds a new Window under the parent it is given. The name is read as Latin-1 and,
// in the calls below, matches the class name.
template <typename Window>
void registerWindow(const char *className)
{
    RegisterWindowClass(QString::fromLatin1(className), [](QWidget *parent) { return new Window(parent); });
}

} // namespace

void RegisterAllWindows()
{
    registerWindow<TfmAboutBox>("TfmAboutBox");
    registerWindow<TfmFormularioDonativo>("TfmFormularioDonativo");
    registerWindow<TfmFormularioUtilizador>("TfmFormularioUtilizador");
    RegisterMemberWindows();
    RegisterActivityWindows();
    RegisterListWindows();
    RegisterReferenceForms();
    RegisterDuesWindows();
    RegisterReminderWindows();
    RegisterMandateWindows();
    RegisterCollectionWindows();
    RegisterReports();
    RegisterReceiptWindows();
    RegisterMailWindows();
    RegisterMailLogWindows();
    RegisterBackupWindows();
    RegisterUpdateWindows();
    RegisterExportWindows();
}
