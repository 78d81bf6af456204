/*
 * Keeps two name-to-factory tables, one for windows and one for reports. Each is a function-local
 * static, built on first use. Registering stores a factory; creating looks the name up and calls
 * the factory with the parent.
 */
#include "ui/common/window_registry.h"

#include "ui/common/report_window.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, WindowFactory> &windows()
{
    static QHash<QString, WindowFactory> registry;
    return registry;
}

QHash<QString, ReportFactory> &reports()
{
    static QHash<QString, ReportFactory> registry;
    return registry;
}

} // namespace

// Registering a name again replaces its earlier factory, since QHash::insert overwrites.
void RegisterWindowClass(const QString &className, WindowFactory factory) { windows().insert(className, factory); }
bool IsWindowClassRegistered(const QString &className) { return windows().contains(className); }

QStringList RegisteredWindowClasses()
{
    QStringList names = windows().keys();
    names.sort();
    return names;
}

QWidget *CreateWindowOfClass(const QString &className, QWidget *parent)
{
    const auto it = windows().constFind(className);
    // An unknown name gives null; for a known one, the factory decides what comes back.
    return it == windows().constEnd() ? nullptr : (*it)(parent);
}

void RegisterReportClass(const QString &className, ReportFactory factory) { reports().insert(className, factory); }
bool IsReportClassRegistered(const QString &className) { return reports().contains(className); }

ReportWindow *CreateReportOfClass(const QString &className, QWidget *parent)
{
    const auto it = reports().constFind(className);
    return it == reports().constEnd() ? nullptr : (*it)(parent);
}
