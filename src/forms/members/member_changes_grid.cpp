/*
 * Fills a read-only table widget with a member's change log, one row per change, and reads rows
 * back as text. showMember clears the rows first, then reads the log through the data module. On a
 * database error it records the message and leaves the grid empty.
 */
#include "forms/members/member_changes_grid.h"

#include "data/data_module.h"
#include "data/member_changes.h"
#include "platform/globals.h"
#include "ui/common/grid_helpers.h"

#include <QHeaderView>

namespace {

// ColumnCount comes last so it equals the number of columns, 5, and sizes the widget.
enum Column { ColWhen, ColUser, ColField, ColBefore, ColAfter, ColumnCount };

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // The flags leave out ItemIsEditable, so no cell can be edited in the grid.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Long addresses and notes are read whole from the tool tip.
    item->setToolTip(text);
    return item;
}

} // namespace

MemberChangesGrid::MemberChangesGrid(QWidget *parent) : QTableWidget(0, ColumnCount, parent)
{
    setObjectName(QStringLiteral("gridAlteracoes"));
    setAccessibleName(QStringLiteral("Alterações aos dados pessoais"));
    setHorizontalHeaderLabels({QStringLiteral("Data/hora"), QStringLiteral("Utilizador"), QStringLiteral("Campo"),
                               QStringLiteral("Antes"), QStringLiteral("Depois")});
    MakeRowList(*this);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsClickable(false);
    // Only the first four columns get a width. The last column, "Depois", stretches to fill the
    // rest.
    const int widths[] = {120, 110, 170, 150};
    for (int c = 0; c < ColAfter; ++c)
        setColumnWidth(c, widths[c]);
}

void MemberChangesGrid::showMember(qint64 member)
{
    // The member is stored even when nothing is shown, so member() reports the last one asked for.
    member_ = member;
    setRowCount(0);
    TDMDB *dm = DM();
    // A member of 0 or less, no data module, or a closed database leaves the grid empty.
    if (member <= 0 || !dm || !dm->_db.isOpen())
        return;
    QList<MemberChange> changes;
    try {
        changes = MemberChanges(*dm, member);
    } catch (const ds::DbError &e) {
        // The log is only shown: an unreadable one stays empty.
        SetLastError(QStringLiteral("MemberChangesGrid.showMember"), e.message());
        return;
    }
    setRowCount(int(changes.size()));
    for (int row = 0; row < changes.size(); ++row) {
        const MemberChange &c = changes[row];
        setItem(row, ColWhen, cell(c.when.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
        setItem(row, ColUser, cell(c.user));
        setItem(row, ColField, cell(MemberFieldCaption(c.field)));
        setItem(row, ColBefore, cell(c.before));
        setItem(row, ColAfter, cell(c.after));
    }
}

QStringList MemberChangesGrid::rowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << (item(row, c) ? item(row, c)->text() : QString());
    return texts;
}
