#pragma once
// In-place editing in a data grid: the editor of a cell is a data-bound
// widget on the table object's current row (DBEdit, DBDateEdit for dates,
// DBLookupCombo for lookup fields, listing the lookup's source rows), so
// typing follows the same rules as in a form: values are written as they
// are typed, text that is not a value yet is held. The grid stores the row
// (see DataGrid::setEditableColumns).
#include "ui/common/grid_helpers.h"

namespace ds {
class DataSet;
}

class GridEditDelegate : public StripedRowDelegate {
    Q_OBJECT
public:
    using StripedRowDelegate::StripedRowDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // The bound editors show and write the field themselves.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};

// Stores the row being edited; when the server or a rule refuses it, the
// user is told why and the row's changes are dropped. True when stored (or
// nothing was being edited).
bool StoreGridRow(ds::DataSet &set);
