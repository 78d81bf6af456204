#include "receipts/receipt_issue.h"

#include "data/data_module.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_table.h"
#include "receipts/receipt_text.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/window_services.h"

#include <QDate>
#include <QSqlQuery>

#include <optional>
#include <stdexcept>

namespace {

// The visible row of `dues` whose id is `id`, or -1.
int rowOfDue(const ds::DataSet &dues, qint64 id)
{
    for (int row = 0; row < dues.rowCount(); ++row)
        if (dues.value(row, QStringLiteral("id")).toLongLong() == id)
            return row;
    return -1;
}

ReceiptDue dueAt(const ds::DataSet &dues, int row)
{
    const auto number = [&](const char *field) { return dues.value(row, QString::fromLatin1(field)).toDouble(); };
    ReceiptDue d;
    d.month = dues.value(row, QStringLiteral("mes")).toString();
    d.year = dues.value(row, QStringLiteral("ano")).toInt();
    d.amount = number("montante");
    d.discount = number("desconto");
    d.total = number("total_total");
    d.paid = number("total_pago");
    d.debt = number("total_divida");
    d.enabled = dues.value(row, QStringLiteral("enabled")).toInt();
    d.option = dues.value(row, QStringLiteral("nome_pagopcao")).toString();
    return d;
}

QString memberNif(const QVariant &member)
{
    QSqlQuery q = DM()->_db.exec(QStringLiteral("SELECT nif FROM socio WHERE id=?"), {member});
    return q.next() ? q.value(0).toString() : QString();
}

// Stores the current row of `t` or fails the transaction.
void store(ds::DataSet &t)
{
    if (!t.post())
        throw std::runtime_error("O registo do recibo não foi guardado.");
}

} // namespace

ReceiptIssue ImprimirRecibo(const QList<qint64> &dueIds)
{
    if (dueIds.isEmpty())
        return ReceiptIssue::NothingSelected;
    TDMDB &dm = *DM();
    ds::DataSet &dues = *dm.ztQuotasSocios;
    ds::DataSet &enrolment = *dm.ztModalidade_Socio;
    ds::DataSet &receipts = ReceiptTable();
    const bool opened = OpenReceiptTable();
    // A filter the receipt list keeps would hide the new row while it is
    // filled in (and the dialog works on the current row): it is lifted for
    // the issue and put back afterwards.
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

    ReceiptIssue result = ReceiptIssue::Issued;
    {
        ControlsSuspended frozenReceipts(receipts), frozenEnrolment(enrolment), frozenDues(dues);

        QList<ReceiptDue> selected;
        int unpaid = 0;
        for (int i = 0; i < dueIds.size(); ++i) {
            const int row = rowOfDue(dues, dueIds[i]);
            if (row < 0) {
                SetLastError(QStringLiteral("TfmQuadroPagDetails.ImprimirRecibo"),
                             QStringLiteral("Bookmark não encontrado.\r\nIndex: ") + QString::number(i) +
                                 QStringLiteral("\r\nItemsCount: ") + QString::number(dueIds.size()));
                return ReceiptIssue::Unreachable;
            }
            selected << dueAt(dues, row);
            if (IsDueUnpaid(selected.last()))
                ++unpaid;
        }
        if (unpaid != 0) {
            ShowMessageDialog(QStringLiteral("Existem quotas \"Não Pagas\" selecionadas!"), MsgKind::Warning, mbOK);
            return ReceiptIssue::Unpaid;
        }

        const QVariant member = enrolment.value(QStringLiteral("id_socio"));
        const QString name = enrolment.value(QStringLiteral("socio_nome")).toString();
        const ReceiptText text = ComposeReceiptText(selected, name, memberNif(member), DecimalSep);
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

        // The receipt row and its text are stored together or not at all:
        // a failure half-way leaves no empty receipt behind.
        const QDate today = QDate::currentDate();
        const bool stored = dm.RunInTransaction(
            [&]() {
                receipts.append();
                receipts.setValue(QStringLiteral("id_socio"), member);
                receipts.setValue(QStringLiteral("nome_socio"), name);
                receipts.setValue(QStringLiteral("data_emisao"), today);
                for (const char *field : {"montante", "total_desconto", "total_total"})
                    receipts.setValue(QString::fromLatin1(field), 0.0);
                receipts.setValue(QStringLiteral("montante_extenso"), QString());
                receipts.setValue(QStringLiteral("ano"), today.year());
                receipts.setValue(QStringLiteral("mes"), today.month());
                receipts.setValue(QStringLiteral("dia"), today.day());
                receipts.setValue(QStringLiteral("enabled"), 0);
                store(receipts);

                receipts.edit();
                receipts.setValue(QStringLiteral("montante"), text.paid);
                receipts.setValue(QStringLiteral("total_desconto"), text.discount);
                receipts.setValue(QStringLiteral("total_total"), text.paid);
                receipts.setValue(QStringLiteral("montante_extenso"), text.text());
                store(receipts);
            },
            QStringLiteral("Não foi possível emitir o recibo; nada foi guardado."), {&receipts});
        if (!stored)
            result = ReceiptIssue::Failed;
    }
    if (result == ReceiptIssue::Issued)
        OpenWindow(QStringLiteral("TfmFichaRecibo"), true);
    return result;
}
