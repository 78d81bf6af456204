// Enrolments: defaults of a new enrolment of a member, rows without an
// activity dropped, and the enrolment lists kept in step.
#include "data/data_module.h"
#include "data/rules.h"
#include "platform/prompt/prompt.h"

#include <QSqlQuery>

using ds::DataSet;

namespace {

void rereadEnrolmentsAndDues(TDMDB &dm)
{
    for (DataSet *t : {dm.ztSocio_Mod, dm.ztModalidade_Socio, dm.ztQuotasSocios})
        if (t->isActive())
            t->refresh();
}

struct EnrolmentDues {
    int count = 0;
    int paid = 0;
};

// The dues of the enrolment at the current row of `t`. A member enrolled
// twice in the activity (a database from before enrolments were unique)
// keeps them with the other enrolment: then this one has none of its own.
EnrolmentDues duesOf(TDMDB &dm, DataSet &t)
{
    const QVariantList key{t.value(QStringLiteral("id_assoc")), t.value(QStringLiteral("id_modalidade")),
                           t.value(QStringLiteral("id_socio"))};
    QSqlQuery twin = dm._db.exec(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_assoc = ? AND "
                                                "id_modalidade = ? AND id_socio = ? AND id <> ?"),
                                 key + QVariantList{t.value(QStringLiteral("id"))});
    EnrolmentDues d;
    if (twin.next() && twin.value(0).toInt() > 0)
        return d;
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(total_pago > 0), 0) FROM quotas_socios "
                                             "WHERE id_assoc = ? AND id_modalidade = ? AND id_socio = ?"),
                              key);
    if (q.next()) {
        d.count = q.value(0).toInt();
        d.paid = q.value(1).toInt();
    }
    return d;
}

// MariaDB's error for a value a unique key already holds.
constexpr int DuplicateKey = 1062;

const QString PaidDuesRefusal =
    QStringLiteral("Não é possível apagar esta inscrição: tem quotas com pagamentos registados.\r\n"
                   "Cancele primeiro esses pagamentos no quadro de quotas.");

// Before the deletion's transaction: an enrolment with paid dues is kept,
// one with dues goes only with them and when the user agrees.
bool askEnrolmentDeletion(TDMDB &dm, DataSet &t)
{
    const EnrolmentDues d = duesOf(dm, t);
    if (d.paid > 0) {
        ShowMessageDialog(PaidDuesRefusal, MsgKind::Warning, mbOK);
        return false;
    }
    if (d.count == 0)
        return true;
    const QString what = d.count == 1 ? QStringLiteral("A quota desta inscrição será apagada com ela.")
                                      : QStringLiteral("As ") + QString::number(d.count) +
                                            QStringLiteral(" quotas desta inscrição serão apagadas com ela.");
    return ShowMessageDialog(what + QStringLiteral("\r\nDeseja continuar?"), MsgKind::Confirmation, mbYes | mbNo,
                             mbNo) == mbYes;
}

// Inside the deletion: its dues go with it (checked again, as the
// transaction sees them).
void deleteEnrolmentDues(TDMDB &dm, DataSet &t)
{
    const EnrolmentDues d = duesOf(dm, t);
    if (d.paid > 0) {
        ShowMessageDialog(PaidDuesRefusal, MsgKind::Warning, mbOK);
        ds::Abort();
    }
    if (d.count == 0)
        return;
    dm._db.exec(QStringLiteral("DELETE FROM quotas_socios WHERE id_assoc = ? AND id_modalidade = ? AND id_socio = ?"),
                {t.value(QStringLiteral("id_assoc")), t.value(QStringLiteral("id_modalidade")),
                 t.value(QStringLiteral("id_socio"))});
}

} // namespace

void InstallEnrolmentRules(TDMDB &dm)
{
    DataSet &ofMember = *dm.ztSocio_Mod;
    ofMember.afterInsert = [&dm](DataSet &t) {
        t.setValue(QStringLiteral("id_assoc"),
                   dm.ztAssociacao->isActive() ? dm.ztAssociacao->value(QStringLiteral("id")) : QVariant());
        t.setValue(QStringLiteral("promocao"), 0.0);
        t.setValue(QStringLiteral("divida"), 0.0);
        t.setValue(QStringLiteral("total_pago"), 0.0);
    };
    ofMember.beforePost = [](DataSet &t) {
        if (t.isBlank(QStringLiteral("id_modalidade"))) {
            t.cancel();
            ds::Abort();
        }
    };
    ofMember.afterPost = [&dm](DataSet &) {
        if (dm.ztModalidade_Socio->isActive())
            dm.ztModalidade_Socio->refresh();
    };
    // A second enrolment in the same activity is refused by the database's
    // unique key; the user is told, and what was typed stays to be changed.
    ofMember.onPostError = [](DataSet &, const ds::DbError &e) {
        if (e.code() == DuplicateKey)
            ShowMessageDialog(QStringLiteral("O sócio já está inscrito nesta modalidade.\r\n"
                                             "Escolha outra modalidade, ou altere a inscrição que já existe."),
                              MsgKind::Warning, mbOK);
        return DataSet::ErrorAction::Abort;
    };
    for (DataSet *enrolments : {dm.ztSocio_Mod, dm.ztModalidade_Socio}) {
        dm.SetDeleteQuestions(enrolments, [&dm](DataSet &t) { return askEnrolmentDeletion(dm, t); });
        enrolments->beforeDelete = [&dm](DataSet &t) {
            deleteEnrolmentDues(dm, t);
            rereadEnrolmentsAndDues(dm);
        };
    }
}
