/*
 * Builds the "Ficha de RECIBO" dialog over the current row of the shared receipt table: its number
 * and value in shaded boxes, its text in a read-only memo, its issue date, and a list of payment
 * types filled from ztPagTipo. Choosing a type moves ztPagTipo to the row with that name. Printing
 * first writes the chosen means into the stored text through WithMeansOfPayment, posting that
 * change in a transaction, and only then prints the report. Deleting asks first and closes the
 * dialog once the row is gone.
 */
#include "receipts/receipt_issue_window.h"

#include "data/data_module.h"
#include "data/receipt_text.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_table.h"
#include "ui/common/db_edit.h"
#include "ui/common/db_memo.h"
#include "ui/common/text_checks.h"
#include "ui/common/window_services.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace {

// A read-only field in a shaded box with its caption on the left.
DBEdit *addBox(QWidget *form, const QString &caption, const QString &name, const QString &field, int top)
{
    // The box is 180 px wide; the caption takes 6 to 50 and the edit 52 to 174 inside it.
    auto *box = new QFrame(form);
    box->setGeometry(330, top, 180, 28);
    box->setStyleSheet(QStringLiteral("QFrame { background: rgb(230,230,230); border: 1px solid rgb(160,160,160); }"));
    // QLabel derives from QFrame, so the box's QFrame rule would also give the caption a border
    // and shading; the caption's own "border: none" overrides that.
    auto *label = new QLabel(caption, box);
    label->setGeometry(6, 4, 44, 20);
    label->setStyleSheet(QStringLiteral("border: none; font-weight: bold;"));
    auto *edit = new DBEdit(&ReceiptTable(), field, box);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    edit->setGeometry(52, 3, 122, 22);
    // A borderless, transparent edit lets the box's grey show through, so the value reads as part
    // of the box.
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; font-size: 10pt; }"));
    label->setBuddy(edit);
    return edit;
}

} // namespace

TfmFichaRecibo::TfmFichaRecibo(QWidget *parent)
    : RecordWindow(QStringLiteral("fmFichaRecibo"), QStringLiteral("Ficha de RECIBO"), QSize(640, 460),
                   {{"btnPrint", "Imprimir", "Imprimir Recibo", [this]() { print(); }},
                    {"btnDelete", "Apagar", "Apagar Recibo", [this]() { deleteReceipt(); }},
                    {"btnClose", "Fechar", "Fechar Janela", [this]() { accept(); }}},
                   parent)
{
    ds::DataSet &receipts = ReceiptTable();
    QWidget *form = formArea();

    auto *title = new QLabel(QStringLiteral("RECIBO"), form);
    title->setObjectName(QStringLiteral("lblRecibo"));
    title->setGeometry(16, 14, 200, 48);
    // The title keeps the label's own font and only enlarges it to 26 pt.
    QFont big = title->font();
    big.setPointSize(26);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    addBox(form, QStringLiteral("Nº"), QStringLiteral("dbedtID"), QStringLiteral("id"), 14);
    addBox(form, QStringLiteral("Valor"), QStringLiteral("dbedtValor"), QStringLiteral("total_total"), 46);

    // The text is read-only here; it changes only when print() adds the means of payment.
    dbmemExtenso_ = new DBMemo(&receipts, QStringLiteral("montante_extenso"), form);
    dbmemExtenso_->setObjectName(QStringLiteral("dbmemExtenso"));
    dbmemExtenso_->setReadOnly(true);
    dbmemExtenso_->setFrameShape(QFrame::NoFrame);
    dbmemExtenso_->setAccessibleName(QStringLiteral("Texto do Recibo"));
    dbmemExtenso_->setGeometry(16, 86, 510, 250);
    dbmemExtenso_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));

    auto *dateLabel = new QLabel(QStringLiteral("Data de Emissão:"), form);
    dateLabel->setGeometry(250, 348, 130, 22);
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *date = new DBEdit(&receipts, QStringLiteral("data_emisao"), form);
    date->setObjectName(QStringLiteral("dbedtDataEmissao"));
    date->setReadOnly(true);
    date->setGeometry(386, 346, 140, 24);
    dateLabel->setBuddy(date);

    auto *meansLabel = new QLabel(QStringLiteral("Meio de Pagamento:"), form);
    meansLabel->setGeometry(16, 396, 140, 22);
    cbxPagTipo_ = new QComboBox(form);
    cbxPagTipo_->setObjectName(QStringLiteral("cbxPagTipo"));
    cbxPagTipo_->setGeometry(160, 394, 366, 26);
    meansLabel->setBuddy(cbxPagTipo_);

    // Every payment type, in table order, the first chosen.
    const ds::DataSet &types = *DM()->ztPagTipo;
    // When ztPagTipo is closed the loop adds nothing, the combo stays empty and no type is chosen.
    for (int row = 0; types.isActive() && row < types.rowCount(); ++row)
        cbxPagTipo_->addItem(types.value(row, QStringLiteral("nome")).toString());
    connect(cbxPagTipo_, &QComboBox::currentIndexChanged, this, &TfmFichaRecibo::meansChosen);
    // The first addItem already makes index 0 current, before the signal is connected, so
    // setCurrentIndex(0) emits nothing; meansChosen is called directly so ztPagTipo is positioned
    // on that first type too.
    if (cbxPagTipo_->count() > 0) {
        cbxPagTipo_->setCurrentIndex(0);
        meansChosen(0);
    }
}

void TfmFichaRecibo::meansChosen(int index)
{
    ds::DataSet &types = *DM()->ztPagTipo;
    // Index -1, which a combo reports when it has no current item, is ignored.
    if (index >= 0 && types.isActive())
        types.locate(QStringLiteral("nome"), cbxPagTipo_->itemText(index));
}

void TfmFichaRecibo::print()
{
    ds::DataSet &receipts = ReceiptTable();
    if (!receipts.isActive() || receipts.isEmpty())
        return;
    // The last line carries the one means of payment chosen last, however
    // often the receipt is printed.
    if (cbxPagTipo_->currentIndex() >= 0) {
        // When the text already carries this means, WithMeansOfPayment returns it unchanged and
        // nothing is written.
        const QString text = receipts.value(QStringLiteral("montante_extenso")).toString();
        const QString means = WithMeansOfPayment(text, cbxPagTipo_->currentText());
        if (means != text) {
            receipts.edit();
            receipts.setValue(QStringLiteral("montante_extenso"), means);
            // If the post fails the report is not printed, so a printout never shows a means of
            // payment that was not stored.
            if (!DM()->RunInTransaction([&]() { receipts.post(); },
                                        QStringLiteral("Não foi possível guardar o meio de pagamento do recibo."),
                                        {&receipts}))
                return;
        }
    }
    // The report prints the current row of the receipt table, with the text as just stored.
    PrintReport(QStringLiteral("TfmQRFichaRecibo"), &receipts);
}

void TfmFichaRecibo::deleteReceipt()
{
    ds::DataSet &receipts = ReceiptTable();
    if (!receipts.isActive() || receipts.isEmpty())
        return;
    // No is the default button, so pressing Enter keeps the receipt.
    if (ShowMessageDialog(QStringLiteral("Deseja Apagar este Recibo?"), MsgKind::Warning, mbYes | mbNo, mbNo) != mbYes)
        return;
    // The dialog belongs to the receipt just issued: once that is gone it
    // closes rather than show another receipt.
    if (DM()->DeleteRecord(receipts))
        accept();
}
