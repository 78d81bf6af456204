#include "receipts/receipt_issue.h"

#include "data/data_module.h"
#include "data/receipt_store.h"
#include "data/receipt_text.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_table.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/grid_editing.h"
#include "ui/common/window_services.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

namespace {

const QString IssuePlace = QStringLiteral("TfmQuadroPagDetails.ImprimirRecibo");

QString idList(const QList<qint64> &ids)
{
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// The selected dues as stored (never as a grid shows a value still being
// typed), by id.
QHash<qint64, ReceiptDue> storedDues(TDMDB &dm, const QList<qint64> &ids, qint64 &member)
{
    QHash<qint64, ReceiptDue> out;
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT q.id, q.mes, q.ano, q.montante, q.desconto, q.total_total, q.total_pago, "
                       "q.total_divida, q.enabled, o.nome, q.id_socio FROM quotas_socios q LEFT JOIN pagamento_opcao "
                       "o ON o.id = q.id_pagamento_opcao WHERE q.id IN (") +
        idList(ids) + QLatin1Char(')'));
    while (q.next()) {
        ReceiptDue d;
        d.month = q.value(1).toString();
        d.year = q.value(2).toInt();
        d.amount = q.value(3).toDouble();
        d.discount = q.value(4).toDouble();
        d.total = q.value(5).toDouble();
        d.paid = q.value(6).toDouble();
        d.debt = q.value(7).toDouble();
        d.enabled = q.value(8).toInt();
        d.option = q.value(9).toString();
        out.insert(q.value(0).toLongLong(), d);
        member = q.value(10).toLongLong();
    }
    return out;
}

// The member's name and NIF as the receipt states them: no NIF is left
// blank rather than printed as 0.
void memberOf(TDMDB &dm, qint64 member, QString &name, QString &nif)
{
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT nome, nif FROM socio WHERE id = ?"), {member});
    if (!q.next())
        return;
    name = q.value(0).toString();
    nif = q.value(1).isNull() || q.value(1).toLongLong() == 0 ? QString() : q.value(1).toString();
}

} // namespace

QList<CoveringReceipt> ActiveReceiptsCovering(const QList<qint64> &dueIds)
{
    QList<CoveringReceipt> out;
    if (dueIds.isEmpty())
        return out;
    QSqlQuery q = DM()->_db.exec(
        QStringLiteral("SELECT d.id_quota, h.id, h.data_emisao, q.mes, q.ano FROM recibo_details d JOIN "
                       "recibo_header h ON h.id = d.id_recibo LEFT JOIN quotas_socios q ON q.id = d.id_quota WHERE "
                       "COALESCE(h.enabled, 0) = 0 AND d.id_quota IN (") +
        idList(dueIds) + QStringLiteral(") ORDER BY h.id, d.id"));
    while (q.next())
        out << CoveringReceipt{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toDate(),
                               q.value(3).toString() + QLatin1Char(' ') + q.value(4).toString()};
    return out;
}

void CancelReceipts(const QList<qint64> &receiptIds, const QString &reason)
{
    if (receiptIds.isEmpty())
        return;
    CancelStoredReceipts(*DM(), receiptIds, reason);
    ds::DataSet &receipts = ReceiptTable();
    if (receipts.isActive() && !receipts.isEditing())
        receipts.refresh();
}

ReceiptIssue ImprimirRecibo(const QList<qint64> &dueIds)
{
    if (dueIds.isEmpty())
        return ReceiptIssue::NothingSelected;
    TDMDB &dm = *DM();
    ds::DataSet &dues = *dm.ztQuotasSocios;
    // A value typed on the board and not stored yet is stored (or refused by
    // the rules) first: a receipt states only stored, accepted payments.
    if (dues.isEditing() && !StoreGridRow(dues))
        return ReceiptIssue::Failed;

    qint64 member = 0;
    const QHash<qint64, ReceiptDue> stored = storedDues(dm, dueIds, member);
    QList<ReceiptDue> selected;
    QList<qint64> coveredIds;
    int unpaid = 0;
    for (int i = 0; i < dueIds.size(); ++i) {
        const auto found = stored.constFind(dueIds[i]);
        if (found == stored.constEnd()) {
            SetLastError(IssuePlace, QStringLiteral("Bookmark não encontrado.\r\nIndex: ") + QString::number(i) +
                                         QStringLiteral("\r\nItemsCount: ") + QString::number(dueIds.size()));
            return ReceiptIssue::Unreachable;
        }
        selected << *found;
        if (IsDueUnpaid(*found))
            ++unpaid;
        if (IsDueCovered(*found))
            coveredIds << dueIds[i];
    }
    if (unpaid != 0) {
        ShowMessageDialog(QStringLiteral("Existem quotas \"Não Pagas\" selecionadas!"), MsgKind::Warning, mbOK);
        return ReceiptIssue::Unpaid;
    }

    // A due already on a receipt in force is not receipted twice; its
    // receipt is printed again from the list of receipts.
    const QList<CoveringReceipt> covering = ActiveReceiptsCovering(coveredIds);
    if (!covering.isEmpty()) {
        QStringList lines;
        for (const CoveringReceipt &r : covering)
            lines << QStringLiteral("  %1: recibo Nº %2 de %3")
                         .arg(r.what, QString::number(r.receipt), r.issued.toString(QStringLiteral("dd/MM/yyyy")));
        ShowMessageDialog(QStringLiteral("Estas quotas já constam de um recibo:\r\n") +
                              lines.join(QStringLiteral("\r\n")) +
                              QStringLiteral("\r\n\r\nPara uma 2ª via, imprima esse recibo a partir da Lista de "
                                             "Recibos."),
                          MsgKind::Warning, mbOK);
        return ReceiptIssue::AlreadyIssued;
    }

    QString name, nif;
    memberOf(dm, member, name, nif);
    const ReceiptText text = ComposeReceiptText(selected, name, nif, DecimalSep);
    // A receipt for nothing, or for an amount that cannot be written in
    // words, would state a wrong amount: it is not issued at all.
    if (text.covered == 0) {
        ShowMessageDialog(QStringLiteral("Nenhuma das quotas selecionadas tem um pagamento a incluir no "
                                         "recibo.\r\nO recibo não foi emitido."),
                          MsgKind::Warning, mbOK);
        return ReceiptIssue::NothingCovered;
    }
    if (text.words.isEmpty()) {
        ShowMessageDialog(QStringLiteral("O montante pago não pode ser escrito por extenso.\r\nO recibo não "
                                         "foi emitido."),
                          MsgKind::Warning, mbOK);
        return ReceiptIssue::NoWords;
    }

    ds::DataSet &receipts = ReceiptTable();
    const bool opened = OpenReceiptTable();
    // A filter the receipt list keeps would hide the new row (and the dialog
    // works on the current row): it is lifted for the issue and put back
    // afterwards.
    struct Restore {
        ds::DataSet &t;
        bool opened;
        bool filtered;
        ~Restore()
        {
            if (opened)
                t.close();
            else if (filtered && t.isActive())
                t.setFiltered(true);
        }
    } restore{receipts, opened, receipts.filtered()};
    if (restore.filtered)
        receipts.setFiltered(false);

    // The receipt, its text and the dues it covers are stored together or
    // not at all. Its number is the next one of the series, taken inside
    // the transaction that stores it: a failed issue leaves no gap.
    const QDate today = QDate::currentDate();
    qint64 number = 0;
    const bool stored_ = dm.RunInTransaction(
        [&]() {
            const ReceiptToStore receipt{member, name, today, text.paid, text.discount, text.text(), coveredIds};
            number = StoreReceipts(dm, {receipt}).value(0);
        },
        QStringLiteral("Não foi possível emitir o recibo; nada foi guardado."), {&receipts});
    if (!stored_)
        return ReceiptIssue::Failed;
    {
        ControlsSuspended frozen(receipts);
        receipts.refresh();
        receipts.locate(QStringLiteral("id"), number);
    }
    OpenWindow(QStringLiteral("TfmFichaRecibo"), true);
    return ReceiptIssue::Issued;
}
