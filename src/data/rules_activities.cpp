// Activities: the general activity cannot be changed; deleting an activity
// may remove its enrolments and dues.
#include "data/data_module.h"
#include "data/rules.h"
#include "platform/prompt/prompt.h"

#include <memory>
#include <optional>

using ds::DataSet;

namespace {

// Returns true only when the user picks Yes; No is the default button, so simply confirming the
// dialog keeps the data.
bool askRemoveActivityData()
{
    return ShowMessageDialog(QStringLiteral("Deseja Remover todos os dados referentes a esta Modalidade?\r\n\r\n"
                                            "Exemplo: \r\n                 Inscrições de Sócios.\r\n"
                                            "                 Listagem de Quotas Pagas/ Não pagas."),
                             MsgKind::Confirmation, mbYes | mbNo, mbNo) == mbYes;
}

} // namespace

void InstallActivityRules(TDMDB &dm)
{
    DataSet &activities = *dm.ztModalidade;
    // Remembers the name the row had before editing, because the guard in beforePost must see the
    // name as stored, not the one just typed.
    activities.beforeEdit = [&dm](DataSet &t) { dm.RememberedActivityName = t.value(QStringLiteral("nome")).toString(); };
    // A new row has no stored name, so clearing it lets the insert pass the general-activity
    // guard.
    activities.beforeInsert = [&dm](DataSet &) { dm.RememberedActivityName.clear(); };
    activities.beforePost = [&dm](DataSet &t) {
        if (dm.RememberedActivityName == QLatin1String(TDMDB::GeneralActivity)) {
            t.cancel();
            ShowMessageDialog(QStringLiteral("Não pode alterar o nome nem apagar esta modalidade!"), MsgKind::Warning,
                              mbOK);
            ds::Abort();
        }
    };
    // Asked before the deletion's transaction opens; read when it runs.
    auto withData = std::make_shared<std::optional<bool>>();
    dm.SetDeleteQuestions(&activities, [withData](DataSet &) {
        *withData = askRemoveActivityData();
        // Always lets the deletion go on; the answer only decides whether enrolments and dues are
        // removed with it.
        return true;
    });
    activities.beforeDelete = [&dm, withData](DataSet &t) {
        // Uses the answer given before the transaction, and asks now only when no answer was
        // stored.
        const bool remove = withData->has_value() ? **withData : askRemoveActivityData();
        // Cleared so the next deletion cannot reuse this answer.
        withData->reset();
        if (!remove)
            return;
        // Converting to a number means only digits are joined into the statements below.
        const QString id = QString::number(t.value(QStringLiteral("id")).toLongLong());
        dm._db.exec(QStringLiteral("DELETE  FROM modalidade_socio  WHERE  id_modalidade=") + id);
        dm._db.exec(QStringLiteral("DELETE  FROM quotas_socios  WHERE  id_modalidade=") + id);
    };
}
