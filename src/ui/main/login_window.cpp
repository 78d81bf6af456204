/*
 * A borderless login dialog places its labels, two edits and two buttons at fixed positions. When
 * "Entrar" is pressed, enter checks the login and password with VerifyUserLogin while a
 * ControlsSuspended guard on the users table object is alive. Each failure is reported and the
 * focus goes back to the field to retype. A user who must change password gets in only after a new
 * one is stored. On success the program user is recorded and the dialog accepts; meanwhile an
 * event filter tints whichever edit holds the focus.
 */
#include "ui/main/login_window.h"

#include "data/program_user.h"
#include "data/user_passwords.h"
#include "platform/dataset/dataset.h"
#include "platform/prompt/prompt.h"
#include "ui/common/controls_suspended.h"
#include "ui/main/new_password_window.h"

#include <QLabel>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Base colour of the edit holding the focus; an edit without focus is white.
const QColor FocusedEdit(255, 255, 206);
const QColor TextColour(0, 0, 128);

QLabel *addLabel(QWidget *parent, const char *name, const QString &text, QPoint at, int pointSize = 0,
                 bool bold = false)
{
    QLabel *label = AddFrameLabel(parent, name, text, TextColour, pointSize, bold);
    // The dialog uses no layout, so each label is moved to its point and sized to its text.
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TfmLogin::TfmLogin(ds::DataSet &users, const QPixmap &background, QWidget *parent)
    : BorderlessDialog(BorderlessBase, background, parent), users_(users)
{
    setObjectName(QStringLiteral("fmLogin"));
    setWindowTitle(QStringLiteral("Janela de Login"));

    addLabel(this, "lblTitle", QStringLiteral("Tesselmar - Janela de Login"), {14, 10}, 10, true);
    addLabel(this, "lblHeading", QStringLiteral("Login"), {40, 48}, 16, true);
    addLabel(this, "lblInformation", QStringLiteral("Faça o login alterar as definições da sua conta."), {40, 84});
    QLabel *lblLogin = addLabel(this, "lblLogin", QStringLiteral("Login:"), {60, 126}, 0, true);
    QLabel *lblPassword = addLabel(this, "lblPassword", QStringLiteral("Password:"), {60, 160}, 0, true);

    edtLogin_ = new QLineEdit(this);
    edtLogin_->setObjectName(QStringLiteral("edtLogin"));
    edtLogin_->setGeometry(150, 122, 230, 24);
    // Both edits accept at most 20 characters.
    edtLogin_->setMaxLength(20);

    edtPassword_ = new QLineEdit(this);
    edtPassword_->setObjectName(QStringLiteral("edtPassword"));
    edtPassword_->setGeometry(150, 156, 230, 24);
    edtPassword_->setMaxLength(20);
    edtPassword_->setEchoMode(QLineEdit::Password);
    lblLogin->setBuddy(edtLogin_);
    lblPassword->setBuddy(edtPassword_);

    for (QLineEdit *edit : {edtLogin_, edtPassword_}) {
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, Qt::white);
        edit->setPalette(pal);
        // Lets eventFilter recolour the edit on focus changes; the edit starts white.
        edit->installEventFilter(this);
    }

    btnLogin_ = new QPushButton(QStringLiteral("Entrar"), this);
    btnLogin_->setObjectName(QStringLiteral("btnLogin"));
    btnLogin_->setGeometry(270, 226, 92, 28);
    // Enter in either edit presses "Entrar".
    btnLogin_->setDefault(true);
    connect(btnLogin_, &QPushButton::clicked, this, &TfmLogin::enter);

    btnCancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(370, 226, 92, 28);
    // With auto-default off, Cancel does not take Enter over from "Entrar" when it gets the focus.
    btnCancel_->setAutoDefault(false);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(edtLogin_, edtPassword_);
    setTabOrder(edtPassword_, btnLogin_);
    setTabOrder(btnLogin_, btnCancel_);
    edtLogin_->setFocus();
}

void TfmLogin::enter()
{
    const QString login = edtLogin_->text();
    const QString password = edtPassword_->text();
    // If either field is empty, the check stops before any lookup. The focus returns to the login
    // edit even when only the password was blank.
    if (login.isEmpty() || password.isEmpty()) {
        ShowMessageDialog(QStringLiteral("Os campos de Login e/ou Password encontram-se vazios!"), MsgKind::Warning,
                          mbOK);
        edtLogin_->setFocus();
        return;
    }

    LoginResult result;
    {
        // The guard lives only inside this block, so it ends before any message dialog below is
        // shown.
        ControlsSuspended suspended(users_);
        result = VerifyUserLogin(users_, login, password);
    }
    switch (result) {
    case LoginResult::UnknownLogin:
        ShowMessageDialog(QStringLiteral("Login não encontrado!\r\nVerifique se escreveu correctamente o seu Login."),
                          MsgKind::Warning, mbOK);
        edtLogin_->setFocus();
        return;
    case LoginResult::WrongPassword:
        ShowMessageDialog(
            QStringLiteral("Password não encontrada!\r\nVerifique se escreveu correctamente a sua Password."),
            MsgKind::Warning, mbOK);
        // The focus moves to the password edit only when that edit can take it.
        if (edtPassword_->isEnabled() && edtPassword_->isVisible())
            edtPassword_->setFocus();
        return;
    case LoginResult::MustChangePassword:
        // The user gets in only with a new password stored; giving up
        // leaves the window open for another try.
        if (!AskNewPassword(users_, password, this)) {
            // The typed password is cleared so the user enters it again for the next attempt.
            edtPassword_->clear();
            edtPassword_->setFocus();
            return;
        }
        break;
    case LoginResult::LoggedIn:
        break;
    }
    SetProgramUser(login); // the logs of changes name who made them
    // The dialog reaches Accepted only from LoggedIn, or from MustChangePassword after a new
    // password was stored.
    accept();
}

bool TfmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            QPalette pal = edit->palette();
            // FocusIn sets the pale focus colour and FocusOut sets white again. Events on other
            // watched objects are ignored.
            pal.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? FocusedEdit : QColor(Qt::white));
            edit->setPalette(pal);
        }
    }
    // Focus events are only observed here; the result is whatever QDialog's own filter returns.
    return QDialog::eventFilter(watched, event);
}
