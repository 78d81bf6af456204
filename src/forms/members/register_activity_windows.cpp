/*
 * Registers the association and activity windows under their class names, each with a factory that
 * builds the window on the given parent.
 */
#include "forms/members/registration.h"

#include "forms/members/activity_window.h"
#include "forms/members/association_window.h"
#include "forms/members/enrolment_record_window.h"
#include "forms/members/enrolment_window.h"
#include "forms/members/office_window.h"
#include "ui/common/window_registry.h"

void RegisterActivityWindows()
{
    // Each name string matches the class it builds, so a window opened by that name gets this
    // class.
    RegisterWindowClass(QStringLiteral("TfmFormularioAssoc"), [](QWidget *p) { return new TfmFormularioAssoc(p); });
    RegisterWindowClass(QStringLiteral("TfmFichaCargos"), [](QWidget *p) { return new TfmFichaCargos(p); });
    RegisterWindowClass(QStringLiteral("TfmFormularioModalidade"),
                        [](QWidget *p) { return new TfmFormularioModalidade(p); });
    RegisterWindowClass(QStringLiteral("TfmFormularioInscSocios"),
                        [](QWidget *p) { return new TfmFormularioInscSocios(p); });
    RegisterWindowClass(QStringLiteral("TfmFichaInscriModalidade"),
                        [](QWidget *p) { return new TfmFichaInscriModalidade(p); });
}
