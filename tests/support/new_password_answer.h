#pragma once
// Answers the window "Nova Password" (the default user's first login asks
// for a new password) as a user would: the new password typed twice and
// "Guardar".
#include "ui/main/new_password_window.h"

#include <QLineEdit>

inline const QString TestNewPassword = QStringLiteral("Nova-Senha-1");

// The window's result when `dialog` is the new-password window; -1 for any
// other window.
inline int AnswerNewPassword(QDialog &dialog, const QString &password = TestNewPassword)
{
    auto *window = qobject_cast<TfmNovaPassword *>(&dialog);
    if (!window)
        return -1;
    window->passwordEdit()->setText(password);
    window->repeatEdit()->setText(password);
    window->save();
    return window->result();
}
