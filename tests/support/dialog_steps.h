#pragma once
// Modal windows of a test, answered in order: while a DialogSteps lives,
// every window that RunModal shows is recorded by its objectName in
// `dialogs` and handed to the first queued step, whose result is the
// window's; with no step left the window is rejected.
#include <QList>
#include <QStringList>

#include <functional>

class QDialog;

struct DialogSteps {
    using Step = std::function<int(QDialog &)>;

    QList<Step> steps;
    QStringList dialogs;

    DialogSteps();
    ~DialogSteps();
    DialogSteps(const DialogSteps &) = delete;
    DialogSteps &operator=(const DialogSteps &) = delete;

    // Queues the option prompt (TfmMessageRadio) answered with the option
    // of that position, then OK.
    void choose(int option);
};
