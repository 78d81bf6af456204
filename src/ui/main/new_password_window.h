#pragma once
// "Nova Password": a user who must choose a new password (the default user
// still with the default one, or a user flagged so) types it twice before
// the main window opens. The window checks what was typed; storing it is
// the caller's (data/user_passwords: SetUserPassword).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ds {
class DataSet;
}

class TfmNovaPassword : public QDialog {
    Q_OBJECT
public:
    // login: whose password it is (shown). oldPassword: the one it
    // replaces, which the new one may not repeat.
    TfmNovaPassword(const QString &login, const QString &oldPassword, QWidget *parent = nullptr);

    QLineEdit *passwordEdit() const { return edtPassword_; }
    QLineEdit *repeatEdit() const { return edtRepeat_; }
    // The new password, once the window was accepted.
    QString password() const;

public slots:
    // "Guardar": accepts when the two texts agree and may be stored;
    // otherwise says why and stays open.
    void save();

private:
    QString old_;
    QLineEdit *edtPassword_;
    QLineEdit *edtRepeat_;
    QPushButton *btnSave_;
    QPushButton *btnCancel_;
};

// Asks the user on the current row of `users` for a new password
// (TfmNovaPassword, run modally) and stores it (SetUserPassword). True when
// a new password was stored; false when the user gave up or it could not
// be stored.
bool AskNewPassword(ds::DataSet &users, const QString &oldPassword, QWidget *parent = nullptr);
