// Dues: the totals, settled flag and payment date of a due follow its
// amount, discount and payment; every stored due recomputes the debt of its
// enrolment and member.
#include "data/data_module.h"
#include "data/rules.h"
#include "domain/money.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"

#include <QDate>
#include <QSqlQuery>

using ds::DataSet;

void TDMDB::RecalculateDueTotals(DataSet &dues)
{
    const double m = dues.value(QStringLiteral("montante")).toDouble();
    if (m == 0) {
        dues.setValue(QStringLiteral("enabled"), 0);
        dues.clearValue(QStringLiteral("data_pagamento"));
        return;
    }
    // In whole cents: the total after the discount, half a cent up, and
    // what is left after the payment.
    const qint64 total = DiscountedCents(ToCents(m), dues.value(QStringLiteral("desconto")).toDouble());
    const qint64 owed = total - ToCents(dues.value(QStringLiteral("total_pago")).toDouble());
    dues.setValue(QStringLiteral("total_total"), FromCents(total));
    dues.setValue(QStringLiteral("total_divida"), FromCents(owed));
    if (owed == 0) {
        dues.setValue(QStringLiteral("enabled"), 1);
        if (dues.isBlank(QStringLiteral("data_pagamento")))
            dues.setValue(QStringLiteral("data_pagamento"), QDate::currentDate());
    } else {
        dues.setValue(QStringLiteral("enabled"), 0);
        dues.clearValue(QStringLiteral("data_pagamento"));
    }
}

void TDMDB::RecalculateEnrolmentDebt(DataSet &dues)
{
    if (DebtRecalcSuspended)
        return;
    // The enrolment of the stored due (the same as the current row of the
    // enrolments, whose detail the dues are): its debt and paid total in one
    // pass over its dues, then its member's debt.
    const QString m = QString::number(dues.value(QStringLiteral("id_modalidade")).toLongLong());
    const QString s = QString::number(dues.value(QStringLiteral("id_socio")).toLongLong());
    ExecSQL(QStringLiteral("UPDATE modalidade_socio ms JOIN (SELECT ROUND(SUM(total_divida), 2) AS tdivida, "
                           "ROUND(SUM(total_pago), 2) AS tpago FROM quotas_socios WHERE id_modalidade=") +
            m + QStringLiteral(" AND id_socio=") + s + QStringLiteral(" AND ") + FallenDueCondition() +
            QStringLiteral(") q SET ms.divida=COALESCE(q.tdivida,0), ms.total_pago=COALESCE(q.tpago,0) "
                           "WHERE ms.id_modalidade=") +
            m + QStringLiteral(" AND ms.id_socio=") + s);
    ExecSQL(QStringLiteral("UPDATE socio SET divida= COALESCE((") +
            QStringLiteral("SELECT ROUND(SUM(divida), 2) AS tdivida FROM modalidade_socio  WHERE  id_socio=") + s +
            QStringLiteral("),0) WHERE id=") + s);

    // Only the rows that changed are read again: the enrolment, the member
    // and its entry in the family lookups; the dues keep their row.
    const QVariantList member{s.toLongLong()};
    try {
        if (ztModalidade_Socio->isActive())
            ztModalidade_Socio->refreshRows(QStringLiteral("id_socio"), member);
    } catch (const std::exception &) {
        SetLastError(QStringLiteral("ztQuotasSociosAfterPost"), QStringLiteral("Problema com Ponteiros! (Modalidade_Socio)"));
    }
    try {
        if (dues.isActive()) {
            const QVariant due = dues.bookmark();
            dues.refresh();
            if (!dues.isEmpty() && due.isValid())
                dues.gotoBookmark(due);
        }
    } catch (const std::exception &) {
        SetLastError(QStringLiteral("ztQuotasSociosAfterPost"), QStringLiteral("Problema com Ponteiros! (DataSet)"));
    }
    if (ztSocio_Mod->isActive())
        ztSocio_Mod->refreshRows(QStringLiteral("id_modalidade"), {m.toLongLong()});
    for (DataSet *t : {ztSocio, zQuerySocios})
        if (t->isActive())
            t->refreshRows(QStringLiteral("id"), member);
}

namespace {

// What a receipt in force states was paid is not lowered behind its back
// (typed in the board's cell): the payment is cancelled on the board's "P"
// cell, which asks and cancels the receipt with it.
void refuseLoweringAReceiptedPayment(TDMDB &dm, DataSet &t)
{
    // Only a lowered payment asks the database: a payment made is no
    // lowering, so it costs nothing more.
    const QString paid = QStringLiteral("total_pago");
    if (t.state() != DataSet::State::Edit ||
        ToCents(t.value(paid).toDouble()) >= ToCents(t.oldValue(paid).toDouble()))
        return;
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT MIN(h.id) FROM recibo_details d JOIN recibo_header h ON h.id = "
                                             "d.id_recibo AND COALESCE(h.enabled, 0) = 0 WHERE d.id_quota = ?"),
                              {t.value(QStringLiteral("id"))});
    if (!q.next() || q.value(0).isNull())
        return;
    ShowMessageDialog(QStringLiteral("O pagamento desta quota consta do recibo Nº %1.\r\nPara o alterar, cancele o "
                                     "pagamento no quadro de quotas (coluna \"P\"): o recibo é anulado com ele.")
                          .arg(q.value(0).toLongLong()),
                      MsgKind::Warning, mbOK);
    t.cancel();
    ds::Abort();
}

} // namespace

void InstallDueRules(TDMDB &dm)
{
    DataSet &dues = *dm.ztQuotasSocios;
    dues.onFieldChange = [&dm](DataSet &t, const QString &field) {
        if (dm.DueTotalsRuleAttached &&
            (field == QLatin1String("montante") || field == QLatin1String("total_pago") ||
             field == QLatin1String("desconto")))
            dm.RecalculateDueTotals(t);
    };
    // A due never owes less than nothing: a paid total above what the due
    // comes to (typed in the board's cell, or an amount lowered below what
    // was paid) is refused before it is stored.
    dues.beforePost = [&dm](DataSet &t) {
        refuseLoweringAReceiptedPayment(dm, t);
        if (t.value(QStringLiteral("montante")).toDouble() == 0 ||
            t.value(QStringLiteral("total_divida")).toDouble() >= 0)
            return;
        ShowMessageDialog(QStringLiteral("O valor pago é mais alto que o total da quota!\r\nTotal da quota: ") +
                              EuroText(t.value(QStringLiteral("total_total")).toDouble()),
                          MsgKind::Warning, mbOK);
        // The refused values do not stay in the row: it shows what is stored.
        t.cancel();
        ds::Abort();
    };
    dues.afterPost = [&dm](DataSet &t) { dm.RecalculateEnrolmentDebt(t); };
}
