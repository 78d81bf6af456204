/*
 * Treats a row whose `enabled` value is 1 as deactivated. The delegate asks its DataGrid's table
 * object for that mark and paints such rows in bold red over the usual stripes. The store writes
 * the mark on the current row inside one data-module transaction.
 */
#include "ui/common/deactivated_rows.h"

#include "data/data_module.h"
#include "platform/prompt/prompt.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"

bool IsRowDeactivated(const ds::DataSet &t, int row)
{
    // Closed table objects and rows out of range count as active, so painting never reads past the
    // last row.
    return t.isActive() && row >= 0 && row < t.rowCount() && t.value(row, QStringLiteral("enabled")).toInt() == 1;
}

void DeactivatedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const auto *grid = qobject_cast<const DataGrid *>(cell.widget);
    const ds::DataSet *t = grid ? grid->dataSet() : nullptr;
    // Without a DataGrid there is no table object to ask, so the cell is painted as an ordinary
    // striped row.
    if (!t || !IsRowDeactivated(*t, index.row())) {
        DrawStripedRow(painter, cell, index);
        return;
    }
    RowLook look = StripedRowLook(index.row(), cell.state & QStyle::State_Selected);
    look.text = DeactivatedRowColour();
    look.bold = true;
    PaintCellWithLook(painter, cell, look);
}

int ChooseDeleteOrDeactivate(QWidget *parent, const QString &deleteText, const QString &deactivateText)
{
    TfmMessageRadio choice(parent);
    choice.options = {deleteText, deactivateText};
    if (RunModal(choice) != QDialog::Accepted)
        return -1;
    return choice.chosenIndex();
}

bool StoreRowDeactivated(ds::DataSet &t, bool deactivated, const QString &failureText)
{
    // With no current row nothing is written and false is returned.
    if (!t.isActive() || t.isEmpty())
        return false;
    return DM()->RunInTransaction(
        [&t, deactivated]() {
            t.setValue(QStringLiteral("enabled"), deactivated ? 1 : 0);
            t.post();
        },
        failureText, {&t});
}
