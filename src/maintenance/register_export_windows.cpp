/*
 * Registers the export window by its class name, with a lambda that builds it under the given
 * parent.
 */
#include "maintenance/export_window.h"
#include "maintenance/registration.h"
#include "ui/common/window_registry.h"

void RegisterExportWindows()
{
    RegisterWindowClass(QStringLiteral("TfmFormularioExport"),
                        [](QWidget *parent) { return new TfmFormularioExport(parent); });
}
