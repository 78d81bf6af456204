/*
 * Counts nested busy scopes in a dynamic property on each window. A scope adds one when it is
 * built and takes one away when it ends. IsBusy looks at the page and at every widget inside it.
 * DeleteWhenIdle either deletes the page at once or hides it and flags it. The scope that ends
 * last then hands the nearest flagged ancestor to deleteLater.
 */
#include "ui/common/busy_page.h"

namespace {

constexpr const char *BusyCount = "tesselmarBusyScopes";
constexpr const char *DeleteWhenDone = "tesselmarDeleteWhenIdle";

// A widget without the property reads as 0.
int busyCount(const QWidget *w) { return w->property(BusyCount).toInt(); }

} // namespace

BusyScope::BusyScope(QWidget *window) : window_(window)
{
    if (window_)
        window_->setProperty(BusyCount, busyCount(window_) + 1);
}

BusyScope::~BusyScope()
{
    if (!window_)
        return;
    window_->setProperty(BusyCount, busyCount(window_) - 1);
    // A page closed meanwhile goes now that nothing runs in it.
    for (QWidget *w = window_; w; w = w->parentWidget())
        if (w->property(DeleteWhenDone).toBool()) {
            if (!IsBusy(w))
                w->deleteLater();
            break;
        }
}

bool IsBusy(const QWidget *page)
{
    if (busyCount(page) > 0)
        return true;
    const QList<QWidget *> inside = page->findChildren<QWidget *>();
    for (const QWidget *w : inside)
        if (busyCount(w) > 0)
            return true;
    return false;
}

void DeleteWhenIdle(QWidget *page)
{
    if (!IsBusy(page)) {
        delete page;
        return;
    }
    page->hide();
    page->setProperty(DeleteWhenDone, true);
}
