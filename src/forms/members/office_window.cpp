/*
 * Edits the current row of the shared officers table object through a read-only id edit and two
 * bound edits: the office name and the person holding it, both required. "Guardar" trims both
 * fields and refuses an empty one with a warning and the focus on it; otherwise it posts the row
 * and closes the window with Accepted. Closing any other way, or destroying the window, cancels a
 * pending edit, so the row is left as it was.
 */
#include "forms/members/office_window.h"

#include "data/data_module.h"
#include "ui/common/db_edit.h"
#include "ui/common/form_helpers.h"
#include "ui/common/messages.h"
#include "ui/common/screen_fit.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

QLabel *requiredMark(DBEdit *edit)
{
    // The mark sits on the edit's parent, 5 pixels right of the edit and level with its top; for
    // an edit at x 120 that is 300 wide, right() is 419 and the mark goes to x 425.
    auto *mark = new QLabel(QStringLiteral("*"), edit->parentWidget());
    mark->setToolTip(QStringLiteral("(*) Campos de preenchimento Obrigatório."));
    mark->setStyleSheet(QStringLiteral("color: rgb(205,0,0); font-weight: bold;"));
    mark->adjustSize();
    mark->move(edit->geometry().right() + 1 + 5, edit->geometry().top());
    return mark;
}

} // namespace

TfmFichaCargos::TfmFichaCargos(QWidget *parent) : QDialog(parent), officers_(DM()->ztAssoc_Cargos)
{
    setObjectName(QStringLiteral("fmFichaCargos"));
    setWindowTitle(QStringLiteral("Ficha de Cargos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(460, 200);

    // Each edit is bound to one column of officers_ and placed at x 120, with its caption at x 20
    // and 96 pixels wide.
    auto field = [this](const QString &caption, const char *name, const char *column, int top, int width) {
        auto *e = new DBEdit(officers_, QString::fromLatin1(column), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(120, top, width, 24);
        AddCaption(this, caption, e, 20, top, 96);
        return e;
    };
    DBEdit *id = field(QStringLiteral("Código:"), "dbedtID", "id", 20, 80);
    // The id is only shown and can never be typed into.
    id->setReadOnly(true);
    id->setEnabled(false);
    dbedtNome_ = field(QStringLiteral("Cargo Nome:"), "dbedtNome", "nome", 54, 300);
    dbedtPessoa_ = field(QStringLiteral("Responsável:"), "dbedtNomePessoa", "nome_pessoa", 88, 300);
    requiredMark(dbedtNome_);
    requiredMark(dbedtPessoa_);

    AddButtonBand(this,
                  {{"btnSave", "Guardar", [this]() { save(); }}, {"btnCancel", "Cancelar", [this]() { reject(); }}});
    // On a small screen the window scrolls.
    FitFixedWindow(*this);
}

TfmFichaCargos::~TfmFichaCargos()
{
    if (officers_->isEditing())
        officers_->cancel();
}

void TfmFichaCargos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero-delay timer sets the focus after the dialog's own show handling has run; using the
    // edit as context drops the call if the edit no longer exists.
    QTimer::singleShot(0, dbedtNome_, [this]() { dbedtNome_->setFocus(); });
}

void TfmFichaCargos::reject()
{
    // Closed any way but "Guardar": the office is left as it was.
    if (officers_->isEditing())
        officers_->cancel();
    QDialog::reject();
}

bool TfmFichaCargos::trimmedFieldFilled(const QString &field, DBEdit *edit, const QString &caption)
{
    const QString text = officers_->value(field).toString().trimmed();
    // The trimmed text is stored back, and a field of only blanks becomes null; for example, "
    // Tesoureiro " is stored as "Tesoureiro".
    officers_->setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    if (!text.isEmpty())
        return true;
    WarnFieldEmpty(caption);
    edit->setFocus();
    return false;
}

bool TfmFichaCargos::checkBeforeSave()
{
    // Moving the focus ends the typing in the edit that had it.
    (dbedtNome_->hasFocus() ? static_cast<QWidget *>(dbedtPessoa_) : dbedtNome_)->setFocus();
    // The && stops at the first empty field, so the name is checked before the person and only one
    // warning shows.
    return trimmedFieldFilled(QStringLiteral("nome"), dbedtNome_, QStringLiteral("Cargo Nome")) &&
           trimmedFieldFilled(QStringLiteral("nome_pessoa"), dbedtPessoa_, QStringLiteral("Responsável"));
}

void TfmFichaCargos::save()
{
    // With no edit pending there is nothing to store, so the window just closes with Accepted.
    if (!officers_->isEditing()) {
        accept();
        return;
    }
    if (!checkBeforeSave())
        return;
    // If the post fails, the window stays open and the row keeps what was typed.
    if (officers_->post())
        accept();
}
