/*
 * Builds the editing window for one receipt over the shared receipt table: a read-only code, a
 * member chosen by name from ztSocio, the issue date, three amounts and the long text, each bound
 * to a column of the current row. The buttons save, cancel, delete, print, get help or close.
 * Saving requires a member, posts the row in a transaction and then appends a new blank row, and
 * cancelling also starts a blank row, so the window stays ready for the next receipt. Unsaved
 * edits are cancelled when the window is closed, rejected or destroyed.
 */
#include "receipts/receipt_form.h"

#include "data/data_module.h"
#include "receipts/receipt_table.h"
#include "ui/common/data_widgets.h"
#include "ui/common/messages.h"
#include "ui/common/pictures.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QLabel>

namespace {

// Captions sit at x = 24 and edits at x = 140 on the same row; the caption is 3 px lower so its 20
// px text lines up inside the 24 px edit. The typed edit is returned so the caller can keep it
// without a cast.
template <typename Edit>
Edit *addField(QWidget *form, const QString &caption, const QString &name, Edit *edit, int top, int width)
{
    auto *label = new QLabel(caption, form);
    label->setGeometry(24, top + 3, 110, 20);
    edit->setObjectName(name);
    edit->setGeometry(140, top, width, 24);
    label->setBuddy(edit);
    return edit;
}

} // namespace

TfmFormularioRecibo::TfmFormularioRecibo(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFormularioRecibo"), QStringLiteral("Formulário - Recibo"), QSize(680, 560),
                   {{"btnSave", "Guardar", "Guardar Alterações", [this]() { save(); }},
                    {"btnCancel", "Cancelar", "Cancelar Alterações",
                     [this]() {
                         // Cancelling is skipped on a closed table; after it, append() puts the
                         // form back on a fresh row rather than on whatever row the cancel leaves
                         // current.
                         if (receipts_->isActive()) {
                             receipts_->cancel();
                             receipts_->append();
                         }
                     }},
                    {"btnDelete", "Apagar", "Apagar Registo", [this]() { deleteReceipt(); }},
                    {"btnPrint", "Imprimir", "Imprimir Recibo",
                     [this]() { PrintReport(QStringLiteral("TfmQRFichaRecibo"), receipts_); }},
                    {"btnHelp", "Ajuda", "Abrir ficheiro de Ajuda", [this]() { OpenHelpFile(this); }, false},
                    {"btnClose", "Fechar", "Fechar Janela",
                     [this]() {
                         // Typing left unsaved is dropped before the window closes.
                         if (receipts_->isEditing())
                             receipts_->cancel();
                         accept();
                     }}},
                   parent),
      receipts_(&ReceiptTable())
{
    // Rows step down by 34 px from 56 to 226, below the heading at 16.
    QWidget *form = formArea();
    addHeading(QStringLiteral("Informações Gerais"), 16);

    dbedtID_ = addField(form, QStringLiteral("Código:"), QStringLiteral("dbedtID"),
                        new DBEdit(receipts_, QStringLiteral("id"), form), 56, 100);
    // The code cannot be typed; the shading marks it as display-only.
    dbedtID_->setReadOnly(true);
    dbedtID_->setStyleSheet(QStringLiteral("background: rgb(247,247,247);"));
    addRequiredMark(dbedtID_);

    // The combo stores ztSocio's id in id_socio and shows the matching nome.
    dblkpSocio_ = addField(form, QStringLiteral("Sócio:"), QStringLiteral("dblkpSocio"), new DBLookupCombo(form), 90, 380);
    dblkpSocio_->bind(receipts_, QStringLiteral("id_socio"));
    dblkpSocio_->setListSource(DM()->ztSocio, QStringLiteral("id"), QStringLiteral("nome"));
    addRequiredMark(dblkpSocio_);

    auto *date = addField(form, QStringLiteral("Data Emissão:"), QStringLiteral("dbdtData"),
                          new DBDateEdit(receipts_, QStringLiteral("data_emisao"), form), 124, 130);
    date->setButtonIcon(QIcon(EditorPicture(EditorCalendar)));
    addField(form, QStringLiteral("Valor a Pagar:"), QStringLiteral("dbedtMontante"),
             new DBEdit(receipts_, QStringLiteral("montante"), form), 158, 130);
    addField(form, QStringLiteral("Total Desconto:"), QStringLiteral("dbedtDesconto"),
             new DBEdit(receipts_, QStringLiteral("total_desconto"), form), 192, 130);
    addField(form, QStringLiteral("Total:"), QStringLiteral("dbedtTotal"),
             new DBEdit(receipts_, QStringLiteral("total_total"), form), 226, 130);

    // Placed at y = 228, beside the Total field at 226.
    auto *note = new QLabel(QStringLiteral("(*) Campos de preenchimento Obrigatório."), form);
    note->setGeometry(300, 228, 270, 18);
    note->setStyleSheet(QStringLiteral("color: gray;"));

    addHeading(QStringLiteral("Informações RECIBO / Extensão"), 266);
    auto *text = new DBMemo(receipts_, QStringLiteral("montante_extenso"), form);
    text->setObjectName(QStringLiteral("dbmemExtenso"));
    text->setAccessibleName(QStringLiteral("Informações RECIBO / Extensão"));
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo spans the form's width less a 12 px margin on each side.
    text->setGeometry(12, 298, form->width() - 24, 246);
}

TfmFormularioRecibo::~TfmFormularioRecibo()
{
    if (receipts_->isEditing())
        receipts_->cancel();
}

// Esc and the window's close box come here, so pending edits are cancelled on those paths too.
void TfmFormularioRecibo::reject()
{
    if (receipts_->isEditing())
        receipts_->cancel();
    RecordWindow::reject();
}

void TfmFormularioRecibo::save()
{
    if (!receipts_->isEditing())
        return;
    // A receipt without a member is refused before any write, and focus goes to the member list.
    if (receipts_->isBlank(QStringLiteral("id_socio"))) {
        WarnFieldEmpty(QStringLiteral("Sócio"));
        dblkpSocio_->setFocus();
        return;
    }
    // On failure the row stays in editing, so the user can correct it and save again.
    if (!DM()->RunInTransaction([this]() { receipts_->post(); }, QStringLiteral("Não foi possível guardar o recibo."),
                                {receipts_}))
        return;
    NotifyRecordSaved();
    receipts_->append();
}

void TfmFormularioRecibo::deleteReceipt()
{
    // Only a stored row that is being browsed can be deleted: nothing while the table is closed,
    // empty or holding unsaved edits.
    if (!receipts_->isActive() || receipts_->isEditing() || receipts_->isEmpty())
        return;
    // The confirmation names the receipt by its number and issue date, on two lines.
    const QString text = QStringLiteral("Recibo Nº: ") + receipts_->value(QStringLiteral("id")).toString() +
                         QStringLiteral("\r\nData Emissão: ") + receipts_->displayText(QStringLiteral("data_emisao"));
    if (ConfirmDeleteRecord(text) == mbYes)
        DM()->DeleteRecord(*receipts_);
}

void TfmFormularioRecibo::focusAfterButton()
{
    // Focus returns to the code field only when that field can take it.
    if (dbedtID_->isVisible() && dbedtID_->isEnabled())
        dbedtID_->setFocus();
}
