/*
 * Builds the user record window over DM()->ztUtilizadores: read-only id and access-level fields, a
 * login edit bound to the row, and a password edit tied to the row through a FieldLink that shows
 * only a newly typed password. Guardar posts only while the row is being edited and
 * checkBeforeSave passes. Cancelar, Fechar, reject and the destructor each cancel a pending edit,
 * so changes leave the row only through Guardar.
 */
#include "ui/main/user_window.h"

#include "data/data_module.h"
#include "ui/common/db_edit.h"
#include "ui/common/field_link.h"
#include "ui/common/messages.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// Adds a caption label 3 pixels lower than a DBEdit bound to `field` of `users`, and returns the
// edit so the caller can adjust it further.
DBEdit *addField(QWidget *form, const QString &caption, const QString &name, ds::DataSet *users,
                 const QString &field, int top)
{
    auto *label = new QLabel(caption, form);
    label->setGeometry(24, top + 3, 100, 20);
    auto *edit = new DBEdit(users, field, form);
    edit->setObjectName(name);
    edit->setGeometry(128, top, 200, 24);
    label->setBuddy(edit);
    return edit;
}

} // namespace

TfmFormularioUtilizador::TfmFormularioUtilizador(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFormularioUtilizador"), QStringLiteral("Ficha de Utilizador"), QSize(600, 470),
                   {{"btnSave", "Guardar", "Guardar Alterações",
                     [this]() {
                         // Nothing is posted unless the row is being edited. checkBeforeSave warns
                         // and moves focus when it fails. NotifyRecordSaved runs only when post
                         // succeeds.
                         if (users_->isEditing() && checkBeforeSave() && users_->post())
                             NotifyRecordSaved();
                     }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações", [this]() { users_->cancel(); }},
                    {"btnPrint", "Imprimir", "Imprimir Ficha do Registo", {}, false},
                    {"btnClose", "Fechar", "Fechar Janela",
                     [this]() {
                         // Fechar discards any unsaved edit before accepting.
                         users_->cancel();
                         accept();
                     }},
                    {"btnDelete", "Apagar", "Apagar Registo", {}, false},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false}},
                   parent),
      users_(DM()->ztUtilizadores)
{
    QWidget *form = formArea();
    addHeading(QStringLiteral("Informações Gerais"), 16);
    // The id is shown but never editable.
    DBEdit *id = addField(form, QStringLiteral("Código:"), QStringLiteral("dbedtID"), users_, QStringLiteral("id"), 56);
    id->setReadOnly(true);
    id->setEnabled(false);
    id->setStyleSheet(QStringLiteral("background: rgb(247,247,247);"));
    dbedtLogin_ = addField(form, QStringLiteral("Login:"), QStringLiteral("dbedtLogin"), users_, QStringLiteral("login"), 90);
    dbedtLogin_->setMaxLength(20);
    addPasswordField(form);
    DBEdit *level = addField(form, QStringLiteral("Nível Acesso:"), QStringLiteral("DBEdit2"), users_,
                             QStringLiteral("nivel_acesso"), 158);
    level->setReadOnly(true);
    level->setEnabled(false);
    addRequiredMark(dbedtLogin_);
    addRequiredMark(dbedtPassword_);
    auto *note = new QLabel(QStringLiteral("(*) Campos de preenchimento Obrigatório."), form);
    note->setGeometry(24, 196, 300, 18);
    note->setStyleSheet(QStringLiteral("color: gray;"));
}

// A plain QLineEdit rather than a DBEdit. The FieldLink decides what it shows, and textEdited
// writes into the row's password field.
void TfmFormularioUtilizador::addPasswordField(QWidget *form)
{
    const QString password = QStringLiteral("password");
    auto *label = new QLabel(QStringLiteral("Password:"), form);
    label->setGeometry(24, 127, 100, 20);
    dbedtPassword_ = new QLineEdit(form);
    dbedtPassword_->setObjectName(QStringLiteral("dbedtPassword"));
    dbedtPassword_->setGeometry(128, 124, 200, 24);
    // As long as the login window lets one type.
    dbedtPassword_->setMaxLength(20);
    dbedtPassword_->setToolTip(QStringLiteral("Escreva uma nova password; em branco, fica a atual."));
    dbedtPassword_->setAccessibleDescription(dbedtPassword_->toolTip());
    label->setBuddy(dbedtPassword_);
    // The field shows only what is typed: emptied again whenever the row
    // holds no typed password (another row, a cancel, a save).
    passwordLink_ = new FieldLink(dbedtPassword_, [this, password]() {
        // The link's own writes also trigger this callback; returning here keeps the field from
        // being cleared while typed text is written.
        if (passwordLink_->isWriting())
            return;
        // Clears the field when the row is not being edited, or when its password still equals the
        // stored value, meaning nothing new was typed. For example, after a save the row leaves
        // edit mode and the field empties.
        if (!users_->isEditing() || users_->value(password) == users_->oldValue(password))
            dbedtPassword_->clear();
    });
    passwordLink_->bind(users_, password);
    connect(dbedtPassword_, &QLineEdit::textEdited, this, [this, password](const QString &text) {
        // Emptied: the row gets its stored password back.
        if (text.isEmpty()) {
            // Emptying the field puts the stored password back, so a blank field keeps the current
            // password. Outside edit mode nothing is written.
            if (users_->isEditing())
                passwordLink_->write(users_->oldValue(password));
        } else {
            passwordLink_->writeText(text);
        }
    });
}

TfmFormularioUtilizador::~TfmFormularioUtilizador()
{
    // Nothing typed here outlives the window without "Guardar".
    if (users_->isEditing())
        users_->cancel();
}

void TfmFormularioUtilizador::showEvent(QShowEvent *event)
{
    RecordWindow::showEvent(event);
    // Deferred to the event loop so focus is set once showing has finished. With dbedtLogin_ as
    // the context, the call is dropped if the edit no longer exists.
    QTimer::singleShot(0, dbedtLogin_, [this]() { dbedtLogin_->setFocus(); });
}

void TfmFormularioUtilizador::reject()
{
    if (users_->isEditing())
        users_->cancel();
    RecordWindow::reject();
}

bool TfmFormularioUtilizador::checkBeforeSave()
{
    (dbedtLogin_->hasFocus() ? static_cast<QWidget *>(dbedtPassword_) : dbedtLogin_)->setFocus();
    if (users_->isBlank(QStringLiteral("login"))) {
        WarnFieldEmpty(QStringLiteral("Login"));
        dbedtLogin_->setFocus();
        return false;
    }
    // Checks the row's password, not the edit. A user with a stored password passes with the edit
    // left blank, because emptying the edit restores the stored value.
    if (users_->isBlank(QStringLiteral("password"))) {
        WarnFieldEmpty(QStringLiteral("Password"));
        dbedtPassword_->setFocus();
        return false;
    }
    return true;
}

// Login gets focus only when it is visible and enabled.
void TfmFormularioUtilizador::focusAfterButton()
{
    if (dbedtLogin_->isVisible() && dbedtLogin_->isEnabled())
        dbedtLogin_->setFocus();
}
