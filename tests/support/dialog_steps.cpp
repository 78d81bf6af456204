/*
 * Intercepts modal dialogs for a test by installing a dialog runner in the prompt layer for as
 * long as the object lives, and answers each dialog with the next queued step.
 */
#include "support/dialog_steps.h"

#include "platform/prompt/prompt.h"
#include "ui/common/message_radio.h"

#include <QAbstractButton>

DialogSteps::DialogSteps()
{
    prompt::SetDialogRunner([this](QDialog &d) {
        dialogs << d.objectName();
        // Each step is used once, in queue order. The dialog's name is recorded even when the
        // dialog is rejected for lack of steps.
        return steps.isEmpty() ? int(QDialog::Rejected) : steps.takeFirst()(d);
    });
}

// Clears the runner so later dialogs no longer reach this object after it is destroyed.
DialogSteps::~DialogSteps() { prompt::SetDialogRunner({}); }

void DialogSteps::choose(int option)
{
    steps << [option](QDialog &d) {
        // A dynamic_cast to a reference throws std::bad_cast when the dialog is not a
        // TfmMessageRadio.
        auto &radio = dynamic_cast<TfmMessageRadio &>(d);
        radio.prepareOptions();
        for (QAbstractButton *b : radio.findChildren<QAbstractButton *>())
            if (b->text() == radio.options.value(option))
                b->setChecked(true);
        radio.choose();
        return int(QDialog::Accepted);
    };
}
