/*
 * Shows a fixed-size dialog with two password edits that only accepts when NewPasswordProblem
 * finds nothing wrong with the pair compared against the password being replaced. save either
 * accepts or shows the problem, clears edits and keeps the dialog open; password() hands out the
 * text only after acceptance. AskNewPassword reads the id and login of the users row that is
 * current when it is called, runs the dialog modally, and passes the result to SetUserPassword.
 */
#include "ui/main/new_password_window.h"

#include "data/user_passwords.h"
#include "platform/dataset/dataset.h"
#include "platform/prompt/prompt.h"
#include "ui/common/screen_fit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// old_ is kept so that save can pass it to NewPasswordProblem.
TfmNovaPassword::TfmNovaPassword(const QString &login, const QString &oldPassword, QWidget *parent)
    : QDialog(parent), old_(oldPassword)
{
    setObjectName(QStringLiteral("fmNovaPassword"));
    setWindowTitle(QStringLiteral("Nova Password"));
    setFixedSize(440, 210);

    auto *information = new QLabel(
        QStringLiteral("O utilizador \"%1\" tem de escolher uma nova password antes de continuar.\n"
                       "Escreva-a duas vezes.")
            .arg(login),
        this);
    information->setObjectName(QStringLiteral("lblInformation"));
    information->setWordWrap(true);
    information->setGeometry(20, 14, 400, 48);

    // Each caption label sits 3 pixels lower than its edit. Both edits echo as password, and the
    // edit is returned for the caller to keep.
    const auto addEdit = [this](const char *name, const QString &caption, int top) {
        auto *label = new QLabel(caption, this);
        label->setGeometry(20, top + 3, 150, 20);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(175, top, 230, 24);
        // As long as the login window lets one type.
        edit->setMaxLength(20);
        edit->setEchoMode(QLineEdit::Password);
        label->setBuddy(edit);
        return edit;
    };
    edtPassword_ = addEdit("edtPassword", QStringLiteral("Nova password:"), 76);
    edtRepeat_ = addEdit("edtRepeat", QStringLiteral("Repetir a password:"), 110);

    btnSave_ = new QPushButton(QStringLiteral("Guardar"), this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnSave_->setGeometry(230, 164, 90, 28);
    // As the default button, Guardar runs save when Enter is pressed in either edit. Cancelar is
    // not auto-default, so it does not take Enter over from Guardar.
    btnSave_->setDefault(true);
    btnSave_->setToolTip(QStringLiteral("Guardar a nova password e entrar"));
    btnSave_->setAccessibleDescription(btnSave_->toolTip());
    connect(btnSave_, &QPushButton::clicked, this, &TfmNovaPassword::save);

    btnCancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(330, 164, 90, 28);
    btnCancel_->setAutoDefault(false);
    btnCancel_->setToolTip(QStringLiteral("Não entrar; a password fica como está"));
    btnCancel_->setAccessibleDescription(btnCancel_->toolTip());
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(edtPassword_, edtRepeat_);
    setTabOrder(edtRepeat_, btnSave_);
    setTabOrder(btnSave_, btnCancel_);
    edtPassword_->setFocus();
    // Called after every child is placed.
    FitFixedWindow(*this);
}

// Empty unless the dialog was accepted, so a cancelled dialog never hands out what was typed.
QString TfmNovaPassword::password() const { return result() == Accepted ? edtPassword_->text() : QString(); }

void TfmNovaPassword::save()
{
    // An empty problem text means the pair is acceptable.
    const QString problem = NewPasswordProblem(edtPassword_->text(), edtRepeat_->text(), old_);
    if (problem.isEmpty()) {
        accept();
        return;
    }
    ShowMessageDialog(problem, MsgKind::Warning, mbOK);
    // After any problem the repeat edit is cleared. The first edit is cleared only when it is
    // empty or equals old_. Focus then goes to the first edit if it is now empty, otherwise to the
    // repeat edit. For example, "abc" with repeat "abd" keeps "abc" and puts focus on the emptied
    // repeat edit.
    edtRepeat_->clear();
    if (edtPassword_->text().isEmpty() || edtPassword_->text() == old_)
        edtPassword_->clear();
    (edtPassword_->text().isEmpty() ? edtPassword_ : edtRepeat_)->setFocus();
}

bool AskNewPassword(ds::DataSet &users, const QString &oldPassword, QWidget *parent)
{
    // The id and login are read from the current row before the dialog runs.
    const QVariant userId = users.value(QStringLiteral("id"));
    TfmNovaPassword window(users.value(QStringLiteral("login")).toString(), oldPassword, parent);
    if (RunModal(window) != QDialog::Accepted)
        return false;
    // Also false when SetUserPassword cannot store the password.
    return SetUserPassword(users, userId, window.password());
}
