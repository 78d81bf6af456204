/*
 * Builds the dues payment window. An activity list sits above a splitter that holds the enrolments
 * grid and the dues board. Each list item carries an activity id. applyActivity moves the data
 * module's activities table object to that id and refreshes the enrolments. It runs on each list
 * change, after each refill, and twice in createDuesForAll, because the prompt in between can move
 * that table. Creating dues runs these steps: ask for the request; hold the dues and enrolments
 * controls; show progress; call CreateDuesForActivity; hide the progress; refresh; then refill the
 * list and the board's years. Title clicks go to sortByColumn.
 */
#include "forms/dues/dues_window.h"

#include "data/data_module.h"
#include "data/dues_creation.h"
#include "forms/dues/dues_board.h"
#include "forms/dues/dues_grid_cells.h"
#include "forms/dues/message_quotas.h"
#include "forms/members/member_search_window.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "ui/common/busy_page.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/form_helpers.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// One entry per grid column, eight in all, in caption order; the 0 maximum falls on the name
// column.
const QVector<int> StartWidths{80, 250, 100, 80, 80, 80, 80, 80};
const QVector<int> MaxWidths{100, 0, 100, 100, 100, 100, 100, 100};
// Initial height of the dues board in the splitter.
constexpr int BoardHeight = 330;
const QString ProgressText = QStringLiteral("Inserindo Quotas para Todos os Sócios...");

} // namespace

// Builds the bar, the grid and the board, wires the signals, then fills the activity list last, so
// that applyActivity finds every widget in place.
TfmQuadroPag::TfmQuadroPag(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmQuadroPag"));
    setWindowTitle(QStringLiteral("Receitas - Pagamento de Quotas"));
    resize(812, 467);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    auto *caption = new QLabel(QStringLiteral("Modalidade:"), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    cbxModalidades_ = new QComboBox(this);
    cbxModalidades_->setObjectName(QStringLiteral("cbxModalidades"));
    cbxModalidades_->setEditable(false);
    // Narrow enough for the page to fit the tab area of a laptop screen at
    // 150 %.
    cbxModalidades_->setMinimumWidth(160);
    caption->setBuddy(cbxModalidades_);
    btnProcurarSocio_ = AddHintedButton(this, QStringLiteral("btnProcurarSocio"), QStringLiteral("Procurar Sócio"),
                                        QStringLiteral("Procurar Sócio"));
    btnCriarQuotas_ = AddHintedButton(this, QStringLiteral("btnCriarQuotas"), QStringLiteral("Criar Quotas para todos"),
                                      QStringLiteral("Adicionar Meses"));
    btnProcurarSocio_->setIcon(ButtonGlyph(QStringLiteral("btnSearchSmall")));
    btnCriarQuotas_->setIcon(ButtonGlyph(QStringLiteral("btnInsert")));
    // Gives both buttons the same minimum height, so the icon button and the text button line up
    // in the bar.
    for (QPushButton *b : {btnProcurarSocio_, btnCriarQuotas_})
        b->setMinimumHeight(26);
    bar->addWidget(caption);
    bar->addWidget(cbxModalidades_);
    bar->addSpacing(12);
    bar->addWidget(btnProcurarSocio_);
    bar->addWidget(btnCriarQuotas_);
    bar->addStretch();
    layout->addLayout(bar);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_, 1);

    auto *top = new QWidget(splitter_);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    const QString heading = QStringLiteral("Lista de Sócios Inscritos na Modalidade");
    auto *band = new QLabel(heading, top);
    band->setObjectName(QStringLiteral("lblHeading"));
    band->setFixedHeight(24);
    band->setStyleSheet(QStringLiteral("QLabel { background: rgb(195,218,249); border: 1px solid rgb(117,162,210);"
                                       " color: navy; font-weight: bold; padding-left: 6px; }"));
    topLayout->addWidget(band);

    dbgridListaSocios_ = new DataGrid(top);
    dbgridListaSocios_->setObjectName(QStringLiteral("dbgridListaSocios"));
    dbgridListaSocios_->setAccessibleName(heading);
    dbgridListaSocios_->setMinimumHeight(80);
    dbgridListaSocios_->setDataSet(DM()->ztModalidade_Socio);
    SetupGridColumns(dbgridListaSocios_,
                     {QStringLiteral("Nº Sócio"), QStringLiteral("Nome"), QStringLiteral("N.I.F"),
                      QStringLiteral("Data Adesão"), QStringLiteral("Data Saída"), QStringLiteral("Promoção"),
                      QStringLiteral("T. Dívida"), QStringLiteral("T. Pago")},
                     {QStringLiteral("codigo_interno"), QStringLiteral("socio_nome"), QStringLiteral("socio_nif"),
                      QStringLiteral("data_adesao"), QStringLiteral("data_saida"), QStringLiteral("promocao"),
                      QStringLiteral("divida"), QStringLiteral("total_pago")},
                     StartWidths, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    // Column 1 (the name) stays left-aligned; every other column is centred.
    dbgridListaSocios_->setItemDelegate(new CentredCellsDelegate({1}, dbgridListaSocios_));
    // A title click sorts with the dues, members and activities frozen.
    disconnect(dbgridListaSocios_->horizontalHeader(), &QHeaderView::sectionClicked, dbgridListaSocios_, nullptr);
    // The disconnect above removes each sectionClicked connection to the grid, so only
    // sortByColumn reacts to a title click.
    connect(dbgridListaSocios_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfmQuadroPag::sortByColumn);
    topLayout->addWidget(dbgridListaSocios_, 1);
    FitGridColumnsOnResize(dbgridListaSocios_, MaxWidths, StartWidths);

    auto *bottom = new QWidget(splitter_);
    bottom->setObjectName(QStringLiteral("pnlQuotas"));
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    board_ = new TfmQuadroPagDetails(bottom);
    // Qt::Widget makes the board a plain child inside the bottom panel rather than a window of its
    // own.
    board_->setWindowFlags(Qt::Widget);
    bottomLayout->addWidget(board_);
    splitter_->addWidget(top);
    splitter_->addWidget(bottom);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // With the height set by resize above, the grid gets 467 − 330 = 137 pixels and the board 330;
    // the stretch factors then give any later growth to the grid.
    splitter_->setSizes({height() - BoardHeight, BoardHeight});

    // A change of activity re-points the activities table object and refreshes the enrolments.
    connect(cbxModalidades_, &QComboBox::currentIndexChanged, this, &TfmQuadroPag::applyActivity);
    connect(btnProcurarSocio_, &QPushButton::clicked, this, &TfmQuadroPag::searchMember);
    connect(btnCriarQuotas_, &QPushButton::clicked, this, &TfmQuadroPag::createDuesForAll);

    refillActivities();
}

TfmQuadroPag::~TfmQuadroPag()
{
    ds::DataSet &enrolments = *DM()->ztModalidade_Socio;
    enrolments.setSort(QString(), ds::DataSet::Order::None);
    // The enrolments return to their first row only when the table is active and not in the middle
    // of an edit.
    if (enrolments.isActive() && !enrolments.isEditing())
        enrolments.first();
}

void TfmQuadroPag::refillActivities()
{
    ds::DataSet &activities = *DM()->ztModalidade;
    {
        // Blocks the list's signals while it is cleared and filled, so applyActivity runs once,
        // after the block, instead of on each change.
        const QSignalBlocker quiet(cbxModalidades_);
        // The previous choice is kept by id, not by position, since the list is rebuilt.
        const QVariant chosen = cbxModalidades_->currentData();
        cbxModalidades_->clear();
        if (activities.isActive()) {
            if (activities.isEditing())
                activities.cancel();
            // Every activity of the association, whatever a list window
            // shows. The entries carry their activity's id, so two
            // activities of the same name each stand for their own.
            for (const auto &[id, name] : DM()->ActivityList())
                cbxModalidades_->addItem(name, id);
        }
        // When the old id is gone, or nothing was chosen, findData gives −1 and std::max makes it
        // the first item; an empty list keeps index −1.
        const int keep = chosen.isValid() ? cbxModalidades_->findData(chosen) : -1;
        if (cbxModalidades_->count() > 0)
            cbxModalidades_->setCurrentIndex(std::max(keep, 0));
    }
    applyActivity();
}

qint64 TfmQuadroPag::chosenActivity() const
{
    // No item chosen gives 0, which applyActivity treats as no activity.
    return cbxModalidades_->currentIndex() < 0 ? 0 : cbxModalidades_->currentData().toLongLong();
}

bool TfmQuadroPag::applyActivity()
{
    // The shared activities table object follows other windows too (the
    // payment boards, the dues list's search): the window puts it back on
    // its own choice before it acts.
    ds::DataSet &activities = *DM()->ztModalidade;
    // Returns false, leaving the enrolments as they are, when nothing valid is chosen or the
    // activities table is inactive.
    if (chosenActivity() <= 0 || !activities.isActive())
        return false;
    // A pending edit on the activities table is cancelled before its row is moved.
    if (activities.isEditing())
        activities.cancel();
    // ShowRow runs only when the table is on another row; the result is whether the table now
    // stands on the chosen activity.
    const bool moved = activities.value(QStringLiteral("id")).toLongLong() == chosenActivity() ||
                       TDMDB::ShowRow(activities, chosenActivity());
    // The enrolments are refreshed even when the move fails.
    if (DM()->ztModalidade_Socio->isActive())
        DM()->ztModalidade_Socio->refresh();
    return moved;
}

void TfmQuadroPag::searchMember()
{
    TfmSearchSocio search(this);
    if (RunModal(search) != QDialog::Accepted)
        return;
    // An invalid id, or inactive enrolments, leave the grid where it was.
    const QVariant member = search.chosenId();
    ds::DataSet &enrolments = *DM()->ztModalidade_Socio;
    if (member.isValid() && enrolments.isActive())
        enrolments.locate(QStringLiteral("id_socio"), member);
}

void TfmQuadroPag::createDuesForAll()
{
    // Closing the tab meanwhile waits for the run (it lets events through).
    const BusyScope busy(this);
    TDMDB &dm = *DM();
    ds::DataSet &enrolments = *dm.ztModalidade_Socio;
    ds::DataSet &activities = *dm.ztModalidade;
    // Refuses before asking anything when there is no activity or it has no enrolments.
    if (!applyActivity() || !enrolments.isActive() || enrolments.isEmpty())
        return;
    DuesRequest request;
    {
        TfmMessageQuotas prompt(this);
        // The prefilled amount is 0 with the locale's decimal sign, e.g. "0,00", which the prompt
        // refuses as not greater than zero, so a real amount must be typed.
        prompt.setAmountText(QStringLiteral("0") + DecimalSep + QStringLiteral("00"));
        if (RunModal(prompt) != QDialog::Accepted)
            return;
        request = prompt.request();
    }
    // A pending enrolment edit is cancelled before the bulk insert.
    if (enrolments.isEditing())
        enrolments.cancel();
    // The year goes to the activity the window names, even when the
    // shared activities table object was moved while the prompt was open.
    if (!applyActivity())
        return;
    const qint64 activity = chosenActivity();
    // Read only after the second applyActivity, so the association comes from the chosen
    // activity's row.
    const qint64 assoc = activities.value(QStringLiteral("id_assoc")).toLongLong();
    {
        // The dues and enrolments tables' controls stay suspended until this block ends, before
        // the list and board are refilled.
        ControlsSuspended ofDues(*dm.ztQuotasSocios), ofEnrolments(enrolments);
        // "Cancelar" undoes the whole year.
        dm.ShowProgress(QStringLiteral("Inserção de Quotas"), enrolments.rowCount(), true)->setText(ProgressText);
        // All of the year or nothing; the debts are recomputed once at the
        // end (CreateDuesForActivity closes the progress window first).
        CreateDuesForActivity(dm, assoc, activity, request, [&dm](int done, int total) {
            if (WorkProgress *shown = dm.progress())
                shown->setText(ProgressText + QStringLiteral(" (") + QString::number(done) + QStringLiteral(" / ") +
                               QString::number(total) + QStringLiteral(")"));
        });
        dm.HideProgress();
        // Only active tables are refreshed.
        for (ds::DataSet *t : {&enrolments, dm.ztQuotasSocios})
            if (t->isActive())
                t->refresh();
    }
    // Refilling keeps the chosen activity by id and applies it again.
    refillActivities();
    // The board shows the year just created, of the activity still chosen.
    board_->refillYears();
    board_->selectYear(request.year);
}

void TfmQuadroPag::sortByColumn(int column)
{
    TDMDB &dm = *DM();
    {
        // Dues, members and activities are held while the grid sorts, and released when the block
        // ends.
        ControlsSuspended ofDues(*dm.ztQuotasSocios), ofMembers(*dm.ztSocio), ofActivities(*dm.ztModalidade);
        SortGridByColumn(dbgridListaSocios_, column);
    }
    // After the sort, the dues table returns to its first row.
    if (dm.ztQuotasSocios->isActive())
        dm.ztQuotasSocios->first();
}

void TfmQuadroPag::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, then the grid's columns are refitted to the new width.
    QWidget::resizeEvent(event);
    fitColumns();
}

// Refits the enrolments grid between the start and maximum width tables.
void TfmQuadroPag::fitColumns() { FitGridColumns(dbgridListaSocios_, MaxWidths, StartWidths); }
