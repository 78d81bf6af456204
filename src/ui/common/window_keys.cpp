/*
 * Binds the shared save, find, print and refresh keys to one window, making one shortcut for each
 * key that has an action and leaving the rest unbound.
 */
#include "ui/common/window_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

void AddWindowKeys(QWidget *window, const WindowKeys &keys)
{
    const struct {
        QKeySequence key;
        // The action is held by reference into `keys`, but connect keeps its own copy, so `keys`
        // needs to live only for this call.
        const std::function<void()> &action;
    } bindings[] = {{QKeySequence::Save, keys.save},
                    {QKeySequence::Find, keys.search},
                    {QKeySequence::Print, keys.print},
                    {QKeySequence(Qt::Key_F5), keys.refresh}};
    for (const auto &b : bindings) {
        if (!b.action)
            continue;
        auto *shortcut = new QShortcut(b.key, window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, b.action);
    }
}
