/*
 * Builds a register's list window from its description and runs the tool bar's actions against a
 * table object shared with other windows. The constructor resolves the table through the
 * description's member pointer on the data module. It then gives the search options to the tool
 * bar and the columns to the grid. runTool dispatches by button tag and opens the editing form by
 * its class name. Each resize refits the columns, keeping the NIF column wide enough for its bold
 * text.
 */
#include "forms/members/list_window.h"

#include "platform/prompt/prompt.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/list_tool_bar.h"
#include "ui/common/window_services.h"

#include <QHeaderView>

#include <algorithm>
#include <QVBoxLayout>

ListWindow::ListWindow(const ListDescription &description, QWidget *parent)
    : QWidget(parent), description_(description), table_(DM()->*description.table)
{
    const QString className = QString::fromLatin1(description.className);
    setObjectName(className.mid(1)); // "fmListaSocios"
    setWindowTitle(QString::fromUtf8(description.caption));
    resize(900, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new ListToolBar(QString::fromUtf8(description.printHint), this);
    QList<QPair<QString, QString>> options;
    for (const SearchOption &o : description.searchOptions)
        options << qMakePair(QString::fromUtf8(o.caption), QString::fromLatin1(o.field));
    bar_->addSearch(options);
    connect(bar_, &ListToolBar::toolClicked, this, &ListWindow::runTool);
    // Refresh is asked of the table only when it is open. An inactive table ignores the button.
    connect(bar_, &ListToolBar::refreshRequested, this, [this]() {
        if (table_->isActive())
            table_->refresh();
    });
    layout->addWidget(bar_);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("dbgridListagem"));
    grid_->setAccessibleName(windowTitle());
    grid_->setDataSet(table_);
    QStringList captions, fields;
    QVector<int> widths;
    for (const ListColumn &c : description.columns) {
        captions << QString::fromUtf8(c.title);
        fields << QString::fromLatin1(c.field);
        widths << c.width;
    }
    SetupGridColumns(grid_, captions, fields, widths, QColor(Qt::black), QStringLiteral("Tahoma"), 8);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(grid_);
}

void ListWindow::runTool(int tag)
{
    const QString form = QString::fromLatin1(description_.form);
    switch (tag) {
    case 1:
        // New appends an empty row before the form opens, so the form finds the table in insert.
        // Edit opens the form on the current row as it stands.
        if (table_->isActive())
            table_->append();
        OpenWindow(form, true);
        break;
    case 3:
        OpenWindow(form, true);
        break;
    case 2:
        // Delete does nothing on an inactive table, on a row not yet stored, or on an empty table.
        if (!table_->isActive() || table_->state() == ds::DataSet::State::Insert || table_->isEmpty())
            break;
        // The confirmation may refuse with its own message. Only a true answer deletes the row.
        if (description_.confirmDelete(*table_))
            DM()->DeleteRecord(*table_);
        break;
    case 4:
        if (description_.print)
            description_.print(*table_);
        else
            ShowMessageDialog(QStringLiteral("Relatório de Impressão inexistente."), MsgKind::Warning, mbOK);
        break;
    case 5:
        search();
        break;
    default:
        break;
    }
}

void ListWindow::search() { bar_->applySearch(*table_); }

void ListWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

void ListWindow::fitColumns()
{
    QVector<int> caps, widths;
    for (const ListColumn &c : description_.columns) {
        // A NIF shows whole in the selected row's bold too.
        const int least = QLatin1String(c.field) == QLatin1String("nif") ? BoldCellWidth(grid_, NifSample) : 0;
        // A cap of 0 stays 0, meaning no cap. Any other cap is raised to at least the NIF width.
        // For example, if the bold sample needs 110, the NIF column's width of 80 and cap of 100
        // both become 110.
        caps << (c.cap ? std::max(c.cap, least) : 0);
        widths << std::max(c.width, least);
    }
    FitGridColumns(grid_, caps, widths);
}
