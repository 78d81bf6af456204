// The payment of one dues row from a click on its "P" cell: what is paid
// (at most what is still owed), the payment type and option when the row
// has none, then the row stored so its totals, settled flag, date and the
// debts follow. Or, on a settled row, the payment cancelled.
#include "data/data_module.h"
#include "data/payment_means.h"
#include "domain/dues_plan.h"
#include "forms/dues/dues_board.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_issue.h"
#include "ui/common/grid_editing.h"
#include "ui/common/message_radio.h"
#include "ui/common/message_valor.h"

#include <QDate>
#include <QtMath>

namespace {

qint64 cents(double amount) { return qRound64(amount * 100); }

// Lets the user pick one name of `choices` (ids and names in table order)
// and writes the id of the first row of that name into `field` of the
// current due. False when the choice was cancelled.
bool chooseInto(QWidget *parent, ds::DataSet &choices, ds::DataSet &dues, const QString &field, const QString &line)
{
    if (!choices.isActive() || choices.isEmpty())
        return true; // nothing to choose from
    TfmMessageRadio radio(parent);
    radio.setLine(line);
    for (int row = 0; row < choices.rowCount(); ++row)
        radio.options << choices.value(row, QStringLiteral("nome")).toString();
    if (RunModal(radio) != QDialog::Accepted)
        return false;
    for (int row = 0; row < choices.rowCount(); ++row)
        if (choices.value(row, QStringLiteral("nome")).toString() == radio.chosenText()) {
            dues.setValue(field, choices.value(row, QStringLiteral("id")));
            break;
        }
    return true;
}

// A payment states its means: when none is stored, the usual ones are
// offered. False when the user declined, and nothing may be paid.
bool ensurePaymentMeans()
{
    if (HasPaymentMeans(DM()->_db))
        return true;
    if (ShowMessageDialog(QStringLiteral("Não existe nenhuma Forma de Pagamento registada.\r\nDeseja registar as "
                                         "habituais (") +
                              UsualPaymentMeans().join(QStringLiteral(", ")) + QStringLiteral(")?"),
                          MsgKind::Confirmation, mbYes | mbNo, mbYes) != mbYes) {
        ShowMessageDialog(QStringLiteral("O pagamento não foi registado: precisa de uma Forma de Pagamento.\r\n"
                                         "Registe-a em \"Forma de Pagamento\" e volte a pagar a quota."),
                          MsgKind::Information, mbOK);
        return false;
    }
    if (!DM()->RunInTransaction([]() { AddUsualPaymentMeans(DM()->_db); },
                                QStringLiteral("Não foi possível registar as Formas de Pagamento.")))
        return false;
    DM()->ztPagTipo->refresh();
    return true;
}

} // namespace

void TfmQuadroPagDetails::togglePayment()
{
    ds::DataSet &d = dues();
    if (!d.isActive() || d.isEmpty())
        return;
    // What was typed in the row's cells is stored before the payment.
    if (d.isEditing() && !StoreGridRow(d))
        return;
    if (d.value(QStringLiteral("enabled")).toLongLong() == 0)
        payRow();
    else
        cancelPayment();
    if (d.isActive())
        d.refresh();
}

void TfmQuadroPagDetails::payRow()
{
    ds::DataSet &d = dues();
    if (d.value(QStringLiteral("id_pagamento_tipo")).toLongLong() == 0 && !ensurePaymentMeans())
        return;
    // Which due is paid, as the prompts say.
    const QString due = d.value(QStringLiteral("mes")).toString() + QLatin1Char(' ') +
                        d.value(QStringLiteral("ano")).toString();
    const QString member = DM()->ztModalidade_Socio->value(QStringLiteral("socio_nome")).toString();
    const double paid = d.value(QStringLiteral("total_pago")).toDouble();
    // What is still owed after the discount: more cannot be paid, so a row
    // never owes less than nothing.
    const double owed = std::max(0.0, double(cents(d.value(QStringLiteral("total_total")).toDouble() - paid)) / 100);
    const QString proposal = EuroText(owed);

    d.edit();
    TfmMessageValor prompt(this);
    prompt.setLine(QStringLiteral("Valor pago por ") + member + QStringLiteral(" da quota de ") + due +
                   QStringLiteral(" (em dívida: ") + proposal + QStringLiteral(")."));
    prompt.setValue(proposal);
    double value = 0;
    for (;;) {
        if (RunModal(prompt) != QDialog::Accepted) {
            d.cancel();
            return;
        }
        // Read as every typed amount is ("1.250,00" included); what is not
        // understood is refused, never taken as 0.
        const std::optional<qint64> typed = ParseAmountCents(prompt.value(), DecimalSep);
        if (!typed) {
            ShowMessageDialog(QStringLiteral("O valor introduzido não é válido!"), MsgKind::Warning, mbOK);
            prompt.setValue(proposal);
            continue;
        }
        value = double(*typed) / 100;
        if (cents(value) > cents(owed)) {
            ShowMessageDialog(QStringLiteral("O valor introduzido, é mais alto que o requerido!\r\nValor a pagar: ") +
                                  proposal,
                              MsgKind::Warning, mbOK);
            prompt.setValue(proposal);
            continue;
        }
        break;
    }

    if (d.value(QStringLiteral("id_pagamento_tipo")).toLongLong() == 0 &&
        !chooseInto(this, *DM()->ztPagTipo, d, QStringLiteral("id_pagamento_tipo"),
                    QStringLiteral("Forma de Pagamento da quota de ") + due + QLatin1Char(':'))) {
        d.cancel();
        return;
    }
    if (d.value(QStringLiteral("id_pagamento_opcao")).toLongLong() == 0 &&
        !chooseInto(this, *DM()->ztPagOpcao, d, QStringLiteral("id_pagamento_opcao"),
                    QStringLiteral("Opção de Pagamento da quota de ") + due + QLatin1Char(':'))) {
        d.cancel();
        return;
    }
    // The amount paid now adds to what was paid before.
    d.setValue(QStringLiteral("total_pago"), double(cents(paid + value)) / 100);
    StoreGridRow(d);
}

void TfmQuadroPagDetails::cancelPayment()
{
    if (ShowMessageDialog(QStringLiteral("Deseja cancelar o pagamento já efectuado?"), MsgKind::Confirmation,
                          mbYes | mbNo, mbNo) != mbYes)
        return;
    ds::DataSet &d = dues();
    // A payment a receipt in force states cannot go quietly: the receipt is
    // cancelled with it, once the user agrees, and says why.
    const QList<CoveringReceipt> covering = ActiveReceiptsCovering({d.value(QStringLiteral("id")).toLongLong()});
    QList<qint64> receipts;
    QStringList numbers;
    for (const CoveringReceipt &r : covering)
        if (!receipts.contains(r.receipt)) {
            receipts << r.receipt;
            numbers << QStringLiteral("Nº ") + QString::number(r.receipt) + QStringLiteral(" de ") +
                           r.issued.toString(QStringLiteral("dd/MM/yyyy"));
        }
    if (!receipts.isEmpty() &&
        ShowMessageDialog(QStringLiteral("O pagamento desta quota consta do recibo ") +
                              numbers.join(QStringLiteral(", ")) +
                              QStringLiteral(".\r\nSe cancelar o pagamento, o recibo fica anulado.\r\n"
                                             "Deseja continuar?"),
                          MsgKind::Confirmation, mbYes | mbNo, mbNo) != mbYes)
        return;
    const QString reason = QStringLiteral("Pagamento da quota de %1 %2 cancelado em %3.")
                               .arg(d.value(QStringLiteral("mes")).toString(), d.value(QStringLiteral("ano")).toString(),
                                    QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    DM()->RunInTransaction(
        [&]() {
            // The receipt first: then the payment it stated may go.
            CancelReceipts(receipts, reason);
            d.setValue(QStringLiteral("total_pago"), 0.0);
            if (!d.post())
                throw ds::AbortOperation{};
        },
        QStringLiteral("Não foi possível cancelar o pagamento; nada foi alterado."), {&d});
}
