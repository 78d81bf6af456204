/*
 * Holds the frame of list windows whose rows can be deactivated. A subclass constructor must call
 * addToolBars before setGrid, because rowChanged, which setGrid triggers, reads btnActivar_. The
 * search accessors dereference bar_ and likewise need addToolBars first. Tool-bar clicks come in
 * through runTool by tag. Row moves, resets and grid clicks all lead to rowChanged, which enables
 * "Activar Registo" only on a deactivated row. Deleting, deactivating and activating go through
 * shared helpers, using the subclass's texts for their prompts and failures.
 */
#include "ui/common/deactivatable_list_window.h"

#include "data/data_module.h"
#include "platform/busy_cursor.h"
#include "ui/common/deactivated_rows.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/list_tool_bar.h"
#include "ui/common/messages.h"
#include "ui/common/window_services.h"

#include <QDateEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DeactivatableListWindow::DeactivatableListWindow(const QString &objectName, const QString &caption,
                                                 const QString &reportClass, ds::DataSet *table,
                                                 const DeactivatableRowTexts &texts, QWidget *parent)
    : QWidget(parent), table_(table), reportClass_(reportClass), texts_(texts), column_(new QVBoxLayout(this))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(900, 560);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

// These three forward to bar_, which is null until addToolBars has run.
QComboBox *DeactivatableListWindow::searchOptions() const { return bar_->searchOptions(); }
QLineEdit *DeactivatableListWindow::searchEdit() const { return bar_->searchEdit(); }
QToolButton *DeactivatableListWindow::toolButton(int tag) const { return bar_->toolButton(tag); }

void DeactivatableListWindow::addToolBars(const QList<QPair<QString, QString>> &searchOptions)
{
    bar_ = new ListToolBar(QStringLiteral("Relatório de Impressão"), this);
    connect(bar_, &ListToolBar::toolClicked, this, &DeactivatableListWindow::runTool);
    // A refresh request on an inactive table is ignored.
    connect(bar_, &ListToolBar::refreshRequested, this, [this]() {
        if (table_->isActive())
            table_->refresh();
    });

    btnActivar_ = new QToolButton(bar_);
    btnActivar_->setObjectName(QStringLiteral("btnActivar"));
    btnActivar_->setText(QStringLiteral("Activar Registo"));
    btnActivar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnActivar_->setAutoRaise(true);
    // Stays off until setGrid's first rowChanged looks at the current row.
    btnActivar_->setEnabled(false);
    // Added before the separator and the search, so the button sits ahead of the search box.
    bar_->addWidget(btnActivar_);
    connect(btnActivar_, &QToolButton::clicked, this, &DeactivatableListWindow::activate);
    bar_->addSeparator();
    bar_->addSearch(searchOptions);
    column_->addWidget(bar_);

    // The date range on a row of its own, so both rows fit a narrow tab
    // page.
    auto *dates = new QToolBar(this);
    dates->setObjectName(QStringLiteral("ToolBar2"));
    dates->setMovable(false);
    dtpDe_ = AddToolBarDate(dates, QStringLiteral("De:"), QStringLiteral("dtpDe"));
    dtpAte_ = AddToolBarDate(dates, QStringLiteral("Até:"), QStringLiteral("dtpAte"));
    btnFiltrar_ = new QToolButton(dates);
    btnFiltrar_->setObjectName(QStringLiteral("btnFiltrar"));
    btnFiltrar_->setText(QStringLiteral("Filtrar"));
    btnFiltrar_->setAutoRaise(true);
    dates->addWidget(btnFiltrar_);
    connect(btnFiltrar_, &QToolButton::clicked, this, &DeactivatableListWindow::filterByDate);
    column_->addWidget(dates);
}

void DeactivatableListWindow::setGrid(DataGrid *grid)
{
    grid_ = grid;
    grid_->setItemDelegate(new DeactivatedRowDelegate(grid_));
    // Three triggers keep the button current: a move of the current row, a reset of the rows, and
    // a click in the grid.
    connect(table_, &ds::DataSet::currentChanged, this, &DeactivatableListWindow::rowChanged);
    connect(table_, &ds::DataSet::rowsReset, this, &DeactivatableListWindow::rowChanged);
    connect(grid_, &QAbstractItemView::clicked, this, &DeactivatableListWindow::rowChanged);
    // Sets the button for the row that is current when the grid is taken.
    rowChanged();
}

void DeactivatableListWindow::runTool(int tag)
{
    switch (tag) {
    case 1:
        newRow();
        break;
    case 2:
        deleteOrDeactivate();
        break;
    case 3:
        // Editing needs an active table with at least one row; the other tags do their own checks.
        if (table_->isActive() && !table_->isEmpty())
            editRow();
        break;
    case 4:
        PrintReport(reportClass_, table_);
        break;
    case 5:
        search();
        break;
    default:
        break;
    }
    // Runs after every tag, since a tool may move, add or deactivate the current row.
    rowChanged();
}

void DeactivatableListWindow::filterByDate()
{
    if (!table_->isActive())
        return;
    // Shows the busy cursor until the filter has been applied.
    BusyCursor busy;
    // The filter text is replaced while filtering is off, and then filtering is turned back on
    // with it.
    table_->setFiltered(false);
    table_->setFilter(dateFilter(dtpDe_->date(), dtpAte_->date()));
    table_->setFiltered(true);
}

void DeactivatableListWindow::search() { bar_->applySearch(*table_); }

void DeactivatableListWindow::deleteOrDeactivate()
{
    // Does nothing on an inactive or empty table, or while a row is still being inserted.
    if (!table_->isActive() || table_->isEmpty() || table_->state() == ds::DataSet::State::Insert)
        return;
    // 0 means delete, 1 means deactivate; any other result, such as cancelling, leaves the row as
    // it is.
    const int chosen = ChooseDeleteOrDeactivate(this, texts_.deleteChoice, texts_.deactivateChoice);
    if (chosen == 0) {
        // The question joins the head text and the row's id, and the row is deleted only on mbYes.
        if (ConfirmDeleteRecord(texts_.deleteQuestionHead + table_->value(QStringLiteral("id")).toString()) == mbYes)
            DM()->DeleteRecord(*table_);
    } else if (chosen == 1) {
        // Marks the row deactivated, with the failure text to report if that fails.
        StoreRowDeactivated(*table_, true, texts_.deactivateFailure);
    }
}

void DeactivatableListWindow::activate()
{
    StoreRowDeactivated(*table_, false, texts_.activateFailure);
    rowChanged();
}

void DeactivatableListWindow::rowChanged()
{
    // Enabled exactly when the table's current record is deactivated.
    btnActivar_->setEnabled(IsRowDeactivated(*table_, table_->recNo()));
}
