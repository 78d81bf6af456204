// Members: defaults on save, enrolment in the general activity after save,
// the log of changes to personal fields, and the cascade questions on delete.
#include "data/data_module.h"
#include "data/member_changes.h"
#include "data/rules.h"
#include "platform/prompt/prompt.h"

#include <memory>

using ds::DataSet;

namespace {

// What the user answered to the deletion's questions, asked before the
// deletion's transaction opens.
struct MemberDeletion {
    bool asked = false;
    bool dues = false;
    bool receipts = false;
};

void askMemberDeletion(MemberDeletion &answers)
{
    answers.dues = ShowMessageDialog(QStringLiteral("Deseja Apagar todas as Quotas associadas a este Sócio?"),
                                     MsgKind::Confirmation, mbYes | mbCancel, mbCancel) == mbYes;
    answers.receipts = ShowMessageDialog(QStringLiteral("Deseja Apagar todos os Recibos associados a este Sócio?"),
                                         MsgKind::Confirmation, mbYes | mbCancel, mbCancel) == mbYes;
    answers.asked = true;
}

// The statements throw on failure, so a deletion run as one transaction
// (TDMDB::DeleteRecord) is undone whole.
void deleteMemberCascade(TDMDB &dm, DataSet &members, MemberDeletion &answers)
{
    if (!answers.asked)
        askMemberDeletion(answers);
    const MemberDeletion chosen = answers;
    answers = {};
    const QString id = QString::number(members.value(QStringLiteral("id")).toLongLong());
    // The log of the member's personal data goes with the member.
    dm._db.exec(QStringLiteral("DELETE FROM socio_alteracao WHERE id_socio=") + id);
    if (chosen.dues) {
        dm._db.exec(QStringLiteral("DELETE  FROM modalidade_socio  WHERE  id_socio=") + id);
        dm._db.exec(QStringLiteral("DELETE  FROM quotas_socios  WHERE  id_socio=") + id);
        for (DataSet *t : {dm.ztModalidade_Socio, dm.ztSocio_Mod, dm.ztQuotasSocios})
            if (t->isActive())
                t->refresh();
    }
    if (chosen.receipts) {
        dm._db.exec(QStringLiteral("DELETE  FROM recibo_header  WHERE  id_socio=") + id);
        dm._db.exec(QStringLiteral("DELETE  FROM recibo_details  WHERE  id_socio=") + id);
    }
}

} // namespace

void InstallMemberRules(TDMDB &dm)
{
    // The changes to personal fields are noted last before the row is
    // written and logged right after it, so a refused save logs nothing.
    auto changes = std::make_shared<MemberChangeRecorder>();
    dm.ztSocio->beforePost = [&dm, changes](DataSet &t) {
        if (t.isBlank(QStringLiteral("enabled")))
            t.setValue(QStringLiteral("enabled"), 0);
        if (t.isBlank(QStringLiteral("divida")))
            t.setValue(QStringLiteral("divida"), 0.0);
        changes->noteSave(dm, t);
    };
    // Read and written by its own statements: no filter or cursor left on
    // the activities or enrolments decides whether the member is enrolled.
    dm.ztSocio->afterPost = [&dm, changes](DataSet &t) {
        changes->recordSave(dm, t);
        dm.EnrolInGeneralActivity(t.value(QStringLiteral("id")).toLongLong());
    };
    auto answers = std::make_shared<MemberDeletion>();
    dm.SetDeleteQuestions(dm.ztSocio, [answers](DataSet &) {
        askMemberDeletion(*answers);
        return true;
    });
    dm.ztSocio->beforeDelete = [&dm, answers](DataSet &t) { deleteMemberCascade(dm, t, *answers); };
}
