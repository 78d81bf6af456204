/*
 * The left grid shows every member from the window's own query. The right grid shows the shared
 * ztModalidade_Socio rows, and a combo box of activities decides which row ztModalidade points at.
 * Each move is written at once. Selected rows are appended one by one or removed one transaction
 * each, while the "all" buttons hand the work to bulk routines inside a single transaction with a
 * progress window. After each change the affected data sets are reread and the chosen activity is
 * located again.
 */
#include "forms/members/enrolment_window.h"

#include "data/data_module.h"
#include "data/dues_removal.h"
#include "data/enrolment_bulk.h"
#include "data/member_choice.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/form_helpers.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"
#include "ui/common/screen_fit.h"
#include "ui/common/search_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <QHeaderView>

namespace {

const char *const HeadingStyle = "QLabel { background: rgb(195,218,249); border: 1px solid rgb(117,162,210);"
                                 " color: navy; font-weight: bold; padding-left: 6px; }";

// The progress shown at `done` of its maximum; a "Cancelar" pressed stops
// the work there (its transaction undoes what was done).
void showProgressStep(const QString &text, int done)
{
    // Without a progress window there is nothing to update or cancel, so the step is ignored.
    WorkProgress *shown = DM()->progress();
    if (!shown)
        return;
    shown->setValue(done);
    // The counter reads the bar's own value and maximum; for example, done 12 of a maximum of 40
    // ends the text in "(12 / 40)".
    shown->setText(text + QStringLiteral(" (") + QString::number(shown->value()) + QStringLiteral(" / ") +
                   QString::number(shown->maximum()) + QStringLiteral(")"));
    shown->checkCancelled();
}

} // namespace

// ztModalidade and ztModalidade_Socio belong to the data module and are shared. Only the member
// query is created here, parented to the window.
TfmFormularioInscSocios::TfmFormularioInscSocios(QWidget *parent)
    : QDialog(parent), activities_(DM()->ztModalidade), enrolments_(DM()->ztModalidade_Socio)
{
    setObjectName(QStringLiteral("fmFormularioInscSocios"));
    setWindowTitle(QStringLiteral("Formulário Inscrição de Sócios"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(820, 580);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    setPalette(pal);

    // The member list is a separate query on the module's connection, so its rows and current row
    // are apart from ztSocio's.
    rxMemorySocios_ = new ds::DataSet(QStringLiteral("rxMemorySocios"), this);
    rxMemorySocios_->setConnection(&DM()->_db);
    rxMemorySocios_->setSql(MemberChoiceSql());

    cbxModalidades_ = new QComboBox(this);
    cbxModalidades_->setObjectName(QStringLiteral("cbxModalidades"));
    cbxModalidades_->setGeometry(110, 16, 380, 26);
    AddCaption(this, QStringLiteral("Modalidade:"), cbxModalidades_, 20, 18, 86);

    QFont title = font();
    title.setBold(true);
    // Each side: its heading, its members with number and NIF, and below
    // them its own search button, named for its list.
    auto side = [&](const QString &heading, const char *gridName, const char *searchName, const QString &searchCaption,
                    int left, ds::DataSet *rows, const char *number, const char *field, const char *nif) {
        auto *band = new QLabel(heading, this);
        band->setGeometry(left, 58, 340, 28);
        band->setStyleSheet(QString::fromLatin1(HeadingStyle));
        QPushButton *search = AddHintedButton(this, QString::fromLatin1(searchName), searchCaption,
                                              QStringLiteral("Procurar um Sócio na ") + heading);
        search->setIcon(ButtonGlyph(QStringLiteral("btnSearchSmall")));
        // The search button is at least 96 wide and right-aligned to the grid's edge at left +
        // 340; for example, width 96 on the left side (left 20) puts it at x 264, and a longer
        // caption grows leftwards.
        const int width = std::max(96, search->sizeHint().width());
        search->setGeometry(left + 340 - width, 482, width, 26);
        auto *grid = new DataGrid(this);
        grid->setObjectName(QString::fromLatin1(gridName));
        grid->setAccessibleName(heading);
        grid->setGeometry(left, 92, 340, 382);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setDataSet(rows);
        // The NIF column is as wide as a bold sample NIF needs, so numbers are not cut off.
        grid->setColumns({{QStringLiteral("Nº Sócio"), QString::fromLatin1(number), 56, QColor(Qt::darkBlue), title},
                          {QStringLiteral("Sócio Nome"), QString::fromLatin1(field), 180, QColor(Qt::darkBlue), title},
                          {QStringLiteral("N.I.F"), QString::fromLatin1(nif),
                           BoldCellWidth(grid, QString::fromLatin1(NifSample)), QColor(Qt::darkBlue), title}});
        // The name takes what the number and the NIF leave.
        grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        return std::make_pair(grid, search);
    };
    // The left grid reads the member query's own fields, while the right grid reads enrolment
    // rows, whose name and NIF are in socio_nome and socio_nif.
    auto [left, searchLeft] = side(QStringLiteral("Lista de Sócios (não inscritos)"), "dbgridNonInsc",
                                   "btnSearchSmall1", QStringLiteral("Procurar Não Inscrito"), 20, rxMemorySocios_,
                                   "codigo_interno", "nome", "nif");
    auto [right, searchRight] = side(QStringLiteral("Lista de Sócios (inscritos)"), "dbgridInsc", "btnSearchSmall2",
                                     QStringLiteral("Procurar Inscrito"), 460, enrolments_, "codigo_interno",
                                     "socio_nome", "socio_nif");
    dbgridNonInsc_ = left;
    dbgridInsc_ = right;
    connect(searchLeft, &QPushButton::clicked, this, &TfmFormularioInscSocios::searchMember);
    connect(searchRight, &QPushButton::clicked, this, &TfmFormularioInscSocios::searchEnrolment);

    // The four move buttons as a table of name, caption, hint, top and the slot each one calls;
    // they stack in the gap between the grids at x 376.
    const struct {
        const char *name, *caption, *hint;
        int top;
        void (TfmFormularioInscSocios::*slot)();
    } moves[] = {{"btnAdd", ">", "Mover Selecionado", 170, &TfmFormularioInscSocios::addSelected},
                 {"btnRemove", "<", "Remover Selecionado", 212, &TfmFormularioInscSocios::removeSelected},
                 {"btnAddAll", ">>", "Mover Todos", 284, &TfmFormularioInscSocios::addAll},
                 {"btnDeleteAll", "<<", "Remover Todos", 326, &TfmFormularioInscSocios::removeAll}};
    for (const auto &m : moves) {
        QPushButton *b = AddHintedButton(this, QString::fromLatin1(m.name), QString::fromLatin1(m.caption),
                                         QString::fromUtf8(m.hint));
        b->setGeometry(376, m.top, 68, 32);
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        connect(b, &QPushButton::clicked, this, m.slot);
    }

    // Fechar simply accepts: there is nothing left to save, because every move is already written.
    QPushButton *close = AddButtonBand(this, {{"btnClose", "Fechar"}}).first();
    close->setIcon(ButtonGlyph(QStringLiteral("btnClose")));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Opening: the member query, the enrolments as stored, and the
    // association's activities in the list, the first one chosen.
    rxMemorySocios_->open();
    // A pending edit of the activity is dropped first, so the locates below never act on a
    // half-edited activity row.
    if (activities_->isEditing())
        activities_->cancel();
    if (enrolments_->isActive())
        enrolments_->refresh();
    if (activities_->isActive()) {
        ControlsSuspended frozen(*activities_);
        // Each entry keeps the activity id as its data, and selectActivity and activityChosen
        // compare against it.
        for (int row = 0; row < activities_->rowCount(); ++row)
            cbxModalidades_->addItem(activities_->value(row, QStringLiteral("nome")).toString(),
                                     activities_->value(row, QStringLiteral("id")));
    }
    // The first activity is chosen and located before the signal is connected, so this first
    // selection happens once and explicitly. With no activities nothing is chosen, and the move
    // buttons then do nothing.
    if (cbxModalidades_->count() > 0) {
        cbxModalidades_->setCurrentIndex(0);
        selectActivity();
    }
    connect(cbxModalidades_, &QComboBox::currentIndexChanged, this, &TfmFormularioInscSocios::selectActivity);
    // On a small screen the window scrolls.
    FitFixedWindow(*this);
}

// Rereads ztSocio_Mod and the enrolments on the way out, skipping any data set that is closed or
// holds a pending edit.
TfmFormularioInscSocios::~TfmFormularioInscSocios()
{
    for (ds::DataSet *t : {DM()->ztSocio_Mod, enrolments_})
        if (t->isActive() && !t->isEditing())
            t->refresh();
    rxMemorySocios_->close();
}

// Gives 0 when the association data set is closed or empty; removeAll passes this id to the bulk
// removal.
qint64 TfmFormularioInscSocios::associationId() const
{
    const ds::DataSet &a = *DM()->ztAssociacao;
    return a.isActive() && !a.isEmpty() ? a.value(QStringLiteral("id")).toLongLong() : 0;
}

// True only when ztModalidade's current row is the combo's entry, so a move never writes against
// an activity other than the one shown. For example, if the locate did not land on the entry's id,
// the ids differ and every move returns early.
bool TfmFormularioInscSocios::activityChosen() const
{
    return cbxModalidades_->currentIndex() >= 0 && activities_->isActive() && !activities_->isEmpty() &&
           activities_->value(QStringLiteral("id")) == cbxModalidades_->currentData();
}

void TfmFormularioInscSocios::selectActivity()
{
    // Chosen by the entry's id, so of two activities of the same name each
    // entry stands for its own.
    if (cbxModalidades_->currentIndex() < 0 || !activities_->isActive())
        return;
    if (activities_->isEditing())
        activities_->cancel();
    activities_->locate(QStringLiteral("id"), cbxModalidades_->currentData());
}

void TfmFormularioInscSocios::rereadEnrolments()
{
    // The dues are reread as well because removals take an enrolment's dues with it.
    for (ds::DataSet *t : {enrolments_, DM()->ztSocio_Mod, DM()->ztQuotasSocios})
        if (t->isActive())
            t->refresh();
}

// The rows come back in ascending order whatever order they were clicked in; without a selection
// model the list is empty.
QList<int> TfmFormularioInscSocios::selectedRows(DataGrid *grid) const
{
    QList<int> rows;
    if (!grid->selectionModel())
        return rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfmFormularioInscSocios::addSelected()
{
    const QList<int> rows = selectedRows(dbgridNonInsc_);
    if (rows.isEmpty() || !activityChosen())
        return;
    // Member ids are read by row index before anything is appended, while the indexes still match
    // the selection.
    QList<qint64> members;
    for (int row : rows)
        members << rxMemorySocios_->value(row, QStringLiteral("id")).toLongLong();
    {
        ControlsSuspended ofMembers(*rxMemorySocios_);
        ControlsSuspended ofEnrolments(*enrolments_);
        // The members already shown as enrolled are collected once. Each successful post adds its
        // member to the set, so a member already enrolled or listed twice is not enrolled again.
        QSet<qint64> enrolled;
        for (int row = 0; row < enrolments_->rowCount(); ++row)
            enrolled.insert(enrolments_->value(row, QStringLiteral("id_socio")).toLongLong());
        const QVariant assoc = activities_->value(QStringLiteral("id_assoc"));
        const QVariant activity = activities_->value(QStringLiteral("id"));
        for (qint64 member : std::as_const(members)) {
            if (enrolled.contains(member))
                continue;
            try {
                enrolments_->append();
                enrolments_->setValue(QStringLiteral("id_assoc"), assoc);
                enrolments_->setValue(QStringLiteral("id_modalidade"), activity);
                enrolments_->setValue(QStringLiteral("id_socio"), member);
                // A new enrolment starts now, with no leaving date and zero discount, debt and
                // paid total.
                enrolments_->setValue(QStringLiteral("data_adesao"), QDateTime::currentDateTime());
                enrolments_->setValue(QStringLiteral("data_saida"), QVariant());
                enrolments_->setValue(QStringLiteral("promocao"), 0.0);
                enrolments_->setValue(QStringLiteral("divida"), 0.0);
                enrolments_->setValue(QStringLiteral("total_pago"), 0.0);
                // Only a successful post marks the member as enrolled; a refused post leaves the
                // member out of the set.
                if (enrolments_->post())
                    enrolled.insert(member);
            } catch (const std::exception &) {
                if (enrolments_->isEditing())
                    enrolments_->cancel();
                SetLastError(QStringLiteral("TfmFormularioInscSocios.btnAddClick"),
                             QStringLiteral("Impossível receber Bookmark ou Adicionar Registo."));
            }
        }
    }
    // Once the suspended scope has ended, the activity is located again and both enrolment data
    // sets are reread.
    selectActivity();
    for (ds::DataSet *t : {DM()->ztSocio_Mod, enrolments_})
        t->refresh();
}

void TfmFormularioInscSocios::addAll()
{
    if (ShowMessageDialog(QStringLiteral("Deseja inserir todas as inscrições?"), MsgKind::Warning, mbYes | mbCancel) !=
        mbYes)
        return;
    if (!activityChosen())
        return;
    // The ids are taken as numbers before the data sets are suspended and the transaction starts.
    const qint64 assoc = activities_->value(QStringLiteral("id_assoc")).toLongLong();
    const qint64 activity = activities_->value(QStringLiteral("id")).toLongLong();
    const QString text = QStringLiteral("Inscrevendo Sócios na Modalidade...");
    // The bar's maximum is the number of rows in the member query, against which EnrolAllMembers
    // reports its steps.
    DM()->ShowProgress(QStringLiteral("Inscrição de Sócios"), rxMemorySocios_->rowCount(), true)->setText(text);
    {
        ControlsSuspended ofMembers(*DM()->ztSocio), ofActivities(*activities_), ofEnrolments(*enrolments_),
            ofQuery(*rxMemorySocios_);
        // One set of statements, all of them or none: a failure leaves the
        // activity's enrolments as they were, and says why.
        DM()->RunInTransaction(
            [&]() {
                try {
                    EnrolAllMembers(*DM(), assoc, activity, [&](int done) { showProgressStep(text, done); });
                } catch (...) {
                    DM()->HideProgress();
                    throw;
                }
            },
            QStringLiteral("Não foi possível inscrever os Sócios na Modalidade; nenhuma inscrição foi feita."),
            {enrolments_, DM()->ztSocio_Mod});
    }
    DM()->HideProgress();
    selectActivity();
    rereadEnrolments();
}

void TfmFormularioInscSocios::removeSelected()
{
    if (ShowMessageDialog(QStringLiteral("Lista de Quotas associadas a esta Modalidade, serão removidas!"),
                          MsgKind::Warning, mbYes | mbCancel, mbCancel) != mbYes)
        return;
    const QList<int> rows = selectedRows(dbgridInsc_);
    if (rows.isEmpty())
        return;
    struct Enrolment {
        qint64 id;
        QString name;
    };
    QList<Enrolment> chosen;
    // Ids and names are read from the bottom selected row upwards, before any removal shifts the
    // rows; for example, selected rows 2, 5 and 7 are taken as 7, 5, 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        chosen << Enrolment{enrolments_->value(*it, QStringLiteral("id")).toLongLong(),
                            enrolments_->value(*it, QStringLiteral("socio_nome")).toString()};
    {
        ControlsSuspended ofEnrolments(*enrolments_);
        for (const Enrolment &e : std::as_const(chosen)) {
            // The enrolment's dues and the enrolment go together or not at
            // all; after a failure the rest is left as it is.
            const bool removed = DM()->RunInTransaction(
                [&]() { RemoveEnrolmentWithDues(DM()->_db, e.id); },
                QStringLiteral("Não foi possível remover a inscrição de \"") + e.name +
                    QStringLiteral("\".\r\nA inscrição e as suas quotas ficaram como estavam."),
                {enrolments_, DM()->ztSocio_Mod});
            // The first failure stops the loop. Enrolments removed before it stay removed, because
            // each one had its own transaction.
            if (!removed)
                break;
        }
        // Reread whatever the outcome, so the grids show what is stored.
        rereadEnrolments();
    }
    selectActivity();
}

void TfmFormularioInscSocios::removeAll()
{
    if (ShowMessageDialog(QStringLiteral("Deseja remover todas as inscrições?"), MsgKind::Warning, mbYes | mbCancel,
                          mbCancel) != mbYes)
        return;
    if (ShowMessageDialog(QStringLiteral("Lista de Quotas associadas a esta Modalidade, serão removidas!"),
                          MsgKind::Warning, mbYes | mbCancel, mbCancel) != mbYes)
        return;
    if (!activityChosen())
        return;
    // The association here comes from ztAssociacao, while addAll takes it from the activity's
    // id_assoc.
    const qint64 assoc = associationId();
    const qint64 activity = activities_->value(QStringLiteral("id")).toLongLong();
    const QString text = QStringLiteral("Removendo inscrição dos Sócios...");
    // The progress maximum is the number of rows in the member query.
    DM()->ShowProgress(QStringLiteral("Remoção de Inscrição de Sócios"), rxMemorySocios_->rowCount(), true)
        ->setText(text);
    {
        ControlsSuspended ofEnrolments(*enrolments_), ofDues(*DM()->ztQuotasSocios);
        DM()->RunInTransaction(
            [&]() {
                try {
                    RemoveAllEnrolments(*DM(), assoc, activity, [&](int done) { showProgressStep(text, done); });
                } catch (...) {
                    DM()->HideProgress();
                    throw;
                }
            },
            QStringLiteral("Não foi possível remover as inscrições da Modalidade; nada foi removido."),
            {enrolments_, DM()->ztSocio_Mod});
        // Reread whether or not the transaction succeeded, so the right grid matches what is
        // stored.
        rereadEnrolments();
    }
    selectActivity();
    DM()->HideProgress();
}

void TfmFormularioInscSocios::searchMember()
{
    // The search runs on ztSocio, and on Accepted its current row is the chosen member; the left
    // query is then moved to that member's id.
    if (OpenSearchWindow(DM()->ztSocio, QStringLiteral("nome"), QStringLiteral("Nome"), QStringLiteral("socio")) ==
        QDialog::Accepted)
        rxMemorySocios_->locate(QStringLiteral("id"), DM()->ztSocio->value(QStringLiteral("id")));
}

void TfmFormularioInscSocios::searchEnrolment()
{
    // The same search, but the right grid is matched on id_socio, the member field of an enrolment
    // row.
    if (OpenSearchWindow(DM()->ztSocio, QStringLiteral("nome"), QStringLiteral("Nome"), QStringLiteral("socio")) ==
        QDialog::Accepted)
        enrolments_->locate(QStringLiteral("id_socio"), DM()->ztSocio->value(QStringLiteral("id")));
}
