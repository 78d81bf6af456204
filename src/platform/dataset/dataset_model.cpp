/*
 * Exposes a DataSet's visible rows as a Qt table model and keeps a view's current row in step with
 * the dataset cursor in both directions. A dataset reset becomes a model reset, a changed row
 * becomes dataChanged over all its columns, and a cursor move selects that row again; a
 * current-row change in the bound selection calls moveTo on the dataset. Columns are the chosen
 * field list, or every field of the dataset when no list is set.
 */
#include "platform/dataset/dataset_model.h"

#include "platform/dataset/dataset.h"

#include <QItemSelectionModel>

namespace ds {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), dataSet_(dataSet)
{
    connect(dataSet, &DataSet::rowsReset, this, [this]() {
        beginResetModel();
        endResetModel();
        syncSelection();
    });
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        // Dataset row numbers count visible rows, the same numbering the model uses, so they map
        // straight onto model rows.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataSet, &DataSet::currentChanged, this, [this]() { syncSelection(); });
}

void DataSetModel::setColumns(const QStringList &fields, const QStringList &captions)
{
    beginResetModel();
    fields_ = fields;
    captions_ = captions;
    endResetModel();
    // The reset cleared the selection: the cursor's row is selected again.
    syncSelection();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // An inactive dataset shows no rows, while columnCount still reports its columns, so headers
    // stay visible.
    if (parent.isValid() || !dataSet_ || !dataSet_->isActive())
        return 0;
    return dataSet_->rowCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !dataSet_)
        return 0;
    // With no column list, stored fields and then lookup fields are shown in the dataset's own
    // field order.
    return fields_.isEmpty() ? int(dataSet_->fields().size()) : int(fields_.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !dataSet_ || !dataSet_->isActive())
        return {};
    const QString field = fields_.isEmpty() ? dataSet_->fields().value(index.column()).name : fields_.value(index.column());
    if (field.isEmpty() || !dataSet_->hasField(field))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return dataSet_->displayText(index.row(), field);
    case Qt::EditRole:
        return dataSet_->value(index.row(), field);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !dataSet_)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < captions_.size() && !captions_[section].isEmpty())
        return captions_[section];
    return fields_.isEmpty() ? dataSet_->fields().value(section).name : fields_.value(section);
}

void DataSetModel::bindSelection(QItemSelectionModel *selection)
{
    selection_ = selection;
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (syncing_ || !dataSet_ || !dataSet_->isActive() || !current.isValid())
            return;
        // The dataset is moved only to a different row, so selecting the row it is already on asks
        // nothing of it.
        if (current.row() != dataSet_->recNo())
            dataSet_->moveTo(current.row());
    });
    syncSelection();
}

void DataSetModel::syncSelection()
{
    if (!selection_ || !dataSet_)
        return;
    // syncing_ stays raised while the model moves the selection itself, so the currentRowChanged
    // handler ignores that move instead of moving the dataset onto the row it came from.
    syncing_ = true;
    const int row = dataSet_->isActive() ? dataSet_->recNo() : -1;
    if (row < 0)
        selection_->clearCurrentIndex();
    else if (selection_->currentIndex().row() != row)
        selection_->setCurrentIndex(index(row, std::max(0, selection_->currentIndex().column())),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

} // namespace ds
