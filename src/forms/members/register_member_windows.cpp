/*
 * Registers the member form, its family link record and the member search under their class names,
 * each built on the given parent.
 */
#include "forms/members/registration.h"

#include "forms/members/family_link_window.h"
#include "forms/members/member_form.h"
#include "forms/members/member_search_window.h"
#include "ui/common/window_registry.h"

void RegisterMemberWindows()
{
    RegisterWindowClass(QStringLiteral("TfmFormularioSocio"), [](QWidget *p) { return new TfmFormularioSocio(p); });
    RegisterWindowClass(QStringLiteral("TfmFichaInscriFamiliar"),
                        [](QWidget *p) { return new TfmFichaInscriFamiliar(p); });
    RegisterWindowClass(QStringLiteral("TfmSearchSocio"), [](QWidget *p) { return new TfmSearchSocio(p); });
}
