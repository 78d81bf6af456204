/*
 * Makes the mail window openable by the class name TfmSendFeedback.
 */
#include "mail/registration.h"

#include "mail/send_feedback_window.h"
#include "ui/common/window_registry.h"

void RegisterMailWindows()
{
    RegisterWindowClass(QStringLiteral("TfmSendFeedback"), [](QWidget *parent) { return new TfmSendFeedback(parent); });
}
