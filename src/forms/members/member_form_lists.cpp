// The family, enrolment and reminder pages of the member form: usable only
// for a saved member; the buttons of the first two add, edit and remove
// rows of the member's lists.
#include "forms/members/member_form.h"

#include "data/data_module.h"
#include "forms/members/member_changes_grid.h"
#include "platform/prompt/prompt.h"
#include "reminders/reminder_history.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/window_services.h"

#include <QPushButton>
#include <QTabWidget>

namespace {

enum Page { GeneralPage = 0, FamilyPage = 1, EnrolmentPage = 2, ReminderPage = 3, ConsentPage = 4, ChangesPage = 5 };

void rereadIfOpen(ds::DataSet *t)
{
    if (t->isActive())
        t->refresh();
}

// Opens the record window of the list's current row (put into insert or
// edit before); a row the window did not store is discarded, also when no
// window could be opened.
void openRecordWindow(ds::DataSet &list, const QString &className)
{
    OpenWindow(className, true);
    if (list.isEditing())
        list.cancel();
}

} // namespace

void TfmFormularioSocio::updateListControls()
{
    const bool usable = members_ && members_->isActive() && !members_->isEmpty() &&
                        members_->state() != ds::DataSet::State::Insert;
    for (QWidget *w : {static_cast<QWidget *>(dbgridFamiliares_), static_cast<QWidget *>(dbgridOutrasLigacoes_),
                       static_cast<QWidget *>(dbgridModalidades_)})
        w->setEnabled(usable);
    for (QPushButton *b : familyButtons_ + enrolmentButtons_)
        b->setEnabled(usable);
}

void TfmFormularioSocio::pageChanged(int index)
{
    TDMDB *dm = DM();
    updateListControls();
    if (index == FamilyPage) {
        if (dbgridFamiliares_->isEnabled()) {
            // The relatives' names and debts are read from it: members
            // saved since it was read must be there too.
            if (dm->zQuerySocios->isActive())
                dm->zQuerySocios->refresh();
            else
                dm->zQuerySocios->open();
        }
        rereadIfOpen(dm->ztSocio_Familiares);
        rereadIfOpen(dm->ztSocio_Fam);
    } else if (index == EnrolmentPage) {
        rereadIfOpen(dm->ztSocio_Mod);
    } else if (index == ReminderPage || index == ChangesPage) {
        refreshHistories();
    }
}

// The reminders and the changes of the member shown, read only while their
// page is the one shown.
void TfmFormularioSocio::refreshHistories()
{
    const int page = PageControl1_->currentIndex();
    if (page != ReminderPage && page != ChangesPage)
        return;
    const bool saved = members_ && members_->isActive() && !members_->isEmpty() &&
                       members_->state() != ds::DataSet::State::Insert;
    const qint64 member = saved ? members_->value(QStringLiteral("id")).toLongLong() : 0;
    if (page == ReminderPage && gridAvisos_) {
        gridAvisos_->setEnabled(saved);
        gridAvisos_->showMember(member);
    } else if (page == ChangesPage && gridAlteracoes_) {
        gridAlteracoes_->setEnabled(saved);
        gridAlteracoes_->showMember(member);
    }
}

void TfmFormularioSocio::enrolmentCommand(int tag)
{
    ds::DataSet &enrolments = *DM()->ztSocio_Mod;
    if (!dbgridModalidades_->isEnabled() || !enrolments.isActive())
        return;
    const QString window = QStringLiteral("TfmFichaInscriModalidade");
    switch (tag) {
    case 1:
        enrolments.append();
        openRecordWindow(enrolments, window);
        break;
    case 2:
        if (enrolments.isEmpty())
            break;
        enrolments.edit();
        openRecordWindow(enrolments, window);
        break;
    case 3:
        if (enrolments.isEmpty() || enrolments.state() == ds::DataSet::State::Insert)
            break;
        if (ShowMessageDialog(QStringLiteral("Deseja Remover o Sócio da Modalidade: \"") +
                                  enrolments.value(QStringLiteral("nome_modalidade")).toString() +
                                  QStringLiteral("\"?"),
                              MsgKind::Confirmation, mbYes | mbNo, mbNo) == mbYes)
            DM()->DeleteRecord(enrolments);
        break;
    default:
        break;
    }
    refreshStep();
}

void TfmFormularioSocio::familyCommand(int tag)
{
    ds::DataSet &links = *DM()->ztSocio_Familiares;
    if (!dbgridFamiliares_->isEnabled() || !links.isActive())
        return;
    const QString window = QStringLiteral("TfmFichaInscriFamiliar");
    switch (tag) {
    case 1:
        links.append();
        openRecordWindow(links, window);
        break;
    case 2:
        if (links.isEmpty())
            break;
        links.edit();
        openRecordWindow(links, window);
        break;
    case 3:
        if (links.isEmpty() || links.state() == ds::DataSet::State::Insert)
            break;
        if (ShowMessageDialog(QStringLiteral("Deseja Remover o Familiar do tipo : \"") +
                                  links.value(QStringLiteral("tipo_agregado")).toString() +
                                  QStringLiteral("\" com o nome: \"") + links.value(QStringLiteral("nome")).toString() +
                                  QStringLiteral("\"?"),
                              MsgKind::Confirmation, mbYes | mbNo, mbNo) == mbYes)
            DM()->DeleteRecord(links);
        break;
    default:
        break;
    }
    refreshStep();
}
