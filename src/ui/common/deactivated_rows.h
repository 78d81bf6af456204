#pragma once
// Rows a user deactivated instead of deleting them (`enabled` = 1: kept in
// the database, hidden from searches and the like), as the lists of
// receipts and of sent mail offer them: their look in a grid, the choice
// between deleting and deactivating, and storing the mark.
#include <QColor>
#include <QStyledItemDelegate>

class QWidget;
namespace ds {
class DataSet;
}

// The text colour of a deactivated row, written in bold.
inline QColor DeactivatedRowColour() { return QColor(205, 0, 0); }

// True when the visible row `row` of `t` is deactivated.
bool IsRowDeactivated(const ds::DataSet &t, int row);

// The cell painter of a DataGrid whose deactivated rows stand out: striped
// rows (DrawStripedRow), a deactivated row's text in bold
// DeactivatedRowColour.
class DeactivatedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The option prompt (TfmMessageRadio) between the two texts: 0 delete,
// 1 deactivate, -1 when the user cancelled.
int ChooseDeleteOrDeactivate(QWidget *parent, const QString &deleteText, const QString &deactivateText);

// Stores `enabled` of the current row of `t`: 1 deactivated, 0 active, in
// one transaction. On failure the user is told `failureText` with the
// reason, the table object shows what is stored, and false is returned.
bool StoreRowDeactivated(ds::DataSet &t, bool deactivated, const QString &failureText);
