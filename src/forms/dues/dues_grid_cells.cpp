/*
 * Paints each grid cell with its text centred, or left and vertically centred in the columns
 * listed as left ones, then hands the cell to DrawStripedRow.
 */
#include "forms/dues/dues_grid_cells.h"

void CentredCellsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    cell.displayAlignment = leftColumns_.contains(index.column()) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    DrawStripedRow(painter, cell, index);
}
