/*
 * Edits the mail accounts held in the table object ztGmailAccount, one row at a time, through
 * data-bound edits for the name and the password. The button list given to RecordWindow routes
 * save, cancel, delete and close into this class. save runs checksPass, which trims the fields,
 * refuses blank or unusable addresses and completes a bare name, then posts the row and starts a
 * new one. Cancel, close, reject, search and the destructor all go through discard, which cancels
 * any pending edit so no unchecked row is stored. keepFocus_ links checksPass to focusAfterButton:
 * a refused check sets it so that the next focus move is skipped.
 */
#include "mail/gmail_account_window.h"

#include "data/data_module.h"
#include "mail/mail_delivery.h"
#include "mail/mail_message.h"
#include "ui/common/db_edit.h"
#include "ui/common/form_helpers.h"
#include "ui/common/messages.h"
#include "ui/common/search_window.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <utility>

namespace {

// Captions sit at x 24 and are 90 wide, and fields start at x 118, just right of them. Rows step
// 34 pixels down from y 56.
constexpr int LabelLeft = 24, LabelWidth = 90, FieldLeft = 118, FieldWidth = 280, RowHeight = 34, FirstRow = 56;

} // namespace

TfmFormularioGmail::TfmFormularioGmail(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFormularioGmail"), QStringLiteral("Ficha de Contas Gmail"), QSize(560, 390),
                   {{"btnSave", "Guardar", "Guardar Alterações", [this]() { save(); }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações",
                     [this]() {
                         // Cancelling drops whatever was typed, then appends an empty row so the
                         // form is ready for the next entry.
                         discard();
                         startNew();
                     }},
                    {"btnDelete", "Apagar", "Apagar Registo", [this]() { remove(); }},
                    {"btnPrint", "Imprimir", "Imprimir Ficha do Registo", {}, false},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false},
                    {"btnClose", "Fechar", "Fechar Janela",
                     [this]() {
                         // A pending edit is cancelled before the window closes, so it is not left
                         // open on the shared table object.
                         discard();
                         accept();
                     }}},
                   parent),
      table_(DM()->ztGmailAccount)
{
    QWidget *form = formArea();
    addHeading(QStringLiteral("Informações Gerais"), 16);

    // top is the y of the current row. Traced: the code is at 56, Gmail at 90, Password at 124,
    // the check box at 152 and the note at 192.
    int top = FirstRow;
    auto *id = new DBEdit(table_, QStringLiteral("id"), form);
    id->setObjectName(QStringLiteral("dbedtID"));
    id->setGeometry(FieldLeft, top, 100, 24);
    id->setReadOnly(true);
    id->setEnabled(false);
    AddCaption(form, QStringLiteral("Código:"), id, LabelLeft, top, LabelWidth);

    // The search button sits 6 pixels right of the 100-wide code field, at x 224. Once the search
    // ends, focus goes through focusAfterButton.
    AddSearchButton(
        form, FieldLeft + 100 + 6, top, [this]() { search(); }, [this]() { focusAfterButton(); });
    top += RowHeight;

    dbedtGmail_ = new DBEdit(table_, QStringLiteral("gmail"), form);
    dbedtGmail_->setObjectName(QStringLiteral("dbedtGmail"));
    dbedtGmail_->setGeometry(FieldLeft, top, FieldWidth, 24);
    // Only the account's name need be typed: the suffix is added on saving.
    dbedtGmail_->setPlaceholderText(QStringLiteral("nome da conta (") + MailServiceSuffix() +
                                    QStringLiteral(" é acrescentado)"));
    AddCaption(form, QStringLiteral("Gmail:"), dbedtGmail_, LabelLeft, top, LabelWidth);
    addRequiredMark(dbedtGmail_);
    top += RowHeight;

    dbedtPassword_ = new DBEdit(table_, QStringLiteral("password"), form);
    dbedtPassword_->setObjectName(QStringLiteral("dbedtPassword"));
    dbedtPassword_->setGeometry(FieldLeft, top, FieldWidth, 24);
    dbedtPassword_->setEchoMode(QLineEdit::Password);
    // The mask is a star whatever the style would draw.
    dbedtPassword_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    AddCaption(form, QStringLiteral("Password:"), dbedtPassword_, LabelLeft, top, LabelWidth);
    addRequiredMark(dbedtPassword_);
    // The check box is placed 28 pixels below, so it sits close under the password. The extra 6
    // pixels are given back after it.
    top += RowHeight - 6;

    chkShowPassword_ = new QCheckBox(QStringLiteral("Ver password."), form);
    chkShowPassword_->setObjectName(QStringLiteral("chkShowPassword"));
    chkShowPassword_->setGeometry(FieldLeft, top, FieldWidth, 22);
    // Only the echo mode changes; the stored value is untouched.
    connect(chkShowPassword_, &QCheckBox::toggled, this, [this](bool on) {
        dbedtPassword_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    top += RowHeight + 6;

    auto *note = new QLabel(QStringLiteral("(*) Campos de preenchimento Obrigatório."), form);
    note->setObjectName(QStringLiteral("lblRequired"));
    note->setGeometry(LabelLeft, top, 360, 18);
    note->setStyleSheet(QStringLiteral("color: gray;"));
}

TfmFormularioGmail::~TfmFormularioGmail()
{
    // Nothing typed here outlives the window without "Guardar".
    discard();
}

void TfmFormularioGmail::showEvent(QShowEvent *event)
{
    RecordWindow::showEvent(event);
    // The focus move is posted to the event loop, so it runs after the base class and the show
    // have finished.
    QTimer::singleShot(0, this, [this]() { focusAfterButton(); });
}

void TfmFormularioGmail::reject()
{
    // Escape and other rejects drop the pending edit before the window closes.
    discard();
    RecordWindow::reject();
}

void TfmFormularioGmail::discard()
{
    if (table_->isEditing())
        table_->cancel();
}

void TfmFormularioGmail::startNew()
{
    // With the table closed, no row is appended and the form stays as it is.
    if (!table_->isActive())
        return;
    table_->append();
}

void TfmFormularioGmail::focusAfterButton()
{
    // std::exchange reads and clears the flag in one step. A refused check therefore skips exactly
    // one focus move, and later calls move the focus to the Gmail edit again.
    if (std::exchange(keepFocus_, false))
        return;
    if (dbedtGmail_->isVisible() && dbedtGmail_->isEnabled())
        dbedtGmail_->setFocus();
}

void TfmFormularioGmail::trimField(const QString &field)
{
    // Example: "  clube " is stored as "clube". A value of only spaces is stored as null, so the
    // blank checks in checksPass catch it.
    if (table_->isBlank(field))
        return;
    const QString text = table_->value(field).toString();
    // The field is written only when trimming changed it.
    if (text.trimmed() != text)
        table_->setValue(field, text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed()));
}

bool TfmFormularioGmail::checksPass()
{
    trimField(QStringLiteral("gmail"));
    trimField(QStringLiteral("password"));
    // Puts the focus on the refused field and sets keepFocus_ so that the next focusAfterButton
    // leaves it there. Returning false lets each check end with return refuse(...).
    auto refuse = [this](QWidget *field) {
        field->setFocus();
        keepFocus_ = true;
        return false;
    };
    if (table_->isBlank(QStringLiteral("gmail"))) {
        WarnFieldEmpty(QStringLiteral("Login"));
        return refuse(dbedtGmail_);
    }
    if (table_->isBlank(QStringLiteral("password"))) {
        WarnFieldEmpty(QStringLiteral("Password"));
        return refuse(dbedtPassword_);
    }
    // The name alone gets the service's suffix; a whole address of the
    // service is kept as typed.
    QString address = table_->value(QStringLiteral("gmail")).toString();
    if (!address.contains(u'@'))
        address += MailServiceSuffix();
    // An address starting with "@", such as a typed "@gmail.com", has no account name and is
    // refused.
    if (address.startsWith(u'@')) {
        ShowMessageDialog(QStringLiteral("Deve introduzir o nome da sua conta Gmail!"), MsgKind::Information, mbOK);
        return refuse(dbedtGmail_);
    }
    if (!IsPlausibleAddress(address)) {
        ShowMessageDialog(QStringLiteral("O endereço \"") + address +
                              QStringLiteral("\" não é válido!\r\nEscreva só o nome da conta (por exemplo clube) ou o "
                                             "endereço completo (por exemplo clube") +
                              MailServiceSuffix() + QStringLiteral(")."),
                          MsgKind::Warning, mbOK);
        return refuse(dbedtGmail_);
    }
    // Mail goes out through the service's accounts only (as the mail
    // window requires).
    if (!address.endsWith(MailServiceSuffix(), Qt::CaseInsensitive)) {
        ShowMessageDialog(QStringLiteral("Só pode utilizar contas ") + MailServiceSuffix() +
                              QStringLiteral("!\r\nEscreva só o nome da conta (por exemplo clube)."),
                          MsgKind::Warning, mbOK);
        return refuse(dbedtGmail_);
    }
    // The field is written back only when the suffix was added.
    if (address != table_->value(QStringLiteral("gmail")).toString())
        table_->setValue(QStringLiteral("gmail"), address);
    return true;
}

void TfmFormularioGmail::save()
{
    if (!table_->isActive())
        return;
    // With no edit in progress there is nothing to store, so save just starts a new row.
    if (!table_->isEditing()) {
        startNew();
        return;
    }
    // A failed check leaves the row in edit, with the focus on the refused field.
    if (!checksPass())
        return;
    // A save the server refuses has been told by the table object; the row
    // stays as typed so nothing is lost.
    if (!table_->post())
        return;
    NotifyRecordSaved();
    startNew();
}

void TfmFormularioGmail::remove()
{
    // There is nothing to delete when the table is closed or empty, or when the row is a new one
    // not yet stored.
    if (!table_->isActive() || table_->isEmpty() || table_->state() == ds::DataSet::State::Insert)
        return;
    // Cancelling first makes the confirmation name the stored account rather than text that was
    // typed but not saved.
    discard();
    if (ConfirmDeleteRecord(table_->value(QStringLiteral("gmail")).toString()) == mbYes)
        DM()->DeleteRecord(*table_);
}

void TfmFormularioGmail::search()
{
    if (!table_->isActive())
        return;
    // Moving the table object would store a half-typed row unchecked; it is
    // dropped instead, as a cancel would.
    discard();
    // The search runs on the gmail column, with "Gmail" as its caption.
    OpenSearchWindow(table_, QStringLiteral("gmail"), QStringLiteral("Gmail"), QStringLiteral("gmail_account"));
}
