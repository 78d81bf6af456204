#pragma once
// A window that runs long work letting events through (a progress window
// that answers, a prompt on the way) is busy for that time. Closing the tab
// page that holds it ("Fechar Aba", the end of the program) must not delete
// the page under the work still running in it: the page is taken off the
// tab area at once and deleted when the work has ended.
#include <QPointer>
#include <QWidget>

// Marks `window` busy for the life of the object (scopes may nest).
class BusyScope {
public:
    explicit BusyScope(QWidget *window);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QPointer<QWidget> window_;
};

// Whether `page`, or a window inside it, is busy.
bool IsBusy(const QWidget *page);

// Deletes `page` now when it is not busy; otherwise once the last busy
// scope inside it ends (then through the event loop, after the work's own
// code has returned).
void DeleteWhenIdle(QWidget *page);
