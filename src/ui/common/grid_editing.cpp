#include "ui/common/grid_editing.h"

#include "data/data_module.h"
#include "data/write_scope.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/dataset_model.h"
#include "platform/prompt/prompt.h"
#include "ui/common/data_widgets.h"
#include "ui/common/pictures.h"

#include <exception>
#include <optional>

namespace {

const ds::DataSetModel *modelOf(const QModelIndex &index)
{
    return qobject_cast<const ds::DataSetModel *>(index.model());
}

QString fieldOf(const QModelIndex &index)
{
    const ds::DataSetModel *model = modelOf(index);
    if (!model || !model->dataSet())
        return {};
    return model->columns().isEmpty() ? model->dataSet()->fields().value(index.column()).name
                                      : model->fieldAt(index.column());
}

// A cell's edit: it opens with its text selected, so the key that opened
// it (or the first one typed) replaces the value shown.
template <class Edit>
class CellEdit : public Edit {
public:
    using Edit::Edit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        Edit::focusInEvent(event);
        this->selectAll();
    }
};

} // namespace

QWidget *GridEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ds::DataSetModel *model = modelOf(index);
    ds::DataSet *set = model ? model->dataSet() : nullptr;
    const QString name = fieldOf(index);
    if (!set || !set->isActive() || name.isEmpty() || !set->hasField(name) || index.row() >= set->rowCount())
        return nullptr;
    // The editors work on the current row.
    if (set->recNo() != index.row())
        set->moveTo(index.row());
    const ds::Field &f = set->field(name);
    QWidget *editor = nullptr;
    if (f.isLookup) {
        if (!f.lookup.source)
            return nullptr;
        auto *list = new DBLookupCombo(parent);
        list->setListSource(f.lookup.source, f.lookup.sourceKey, f.lookup.resultField);
        list->bind(set, f.lookup.keyField);
        editor = list;
    } else if (f.type == ds::FieldType::Date) {
        auto *date = new CellEdit<DBDateEdit>(set, name, parent);
        date->setButtonIcon(QIcon(EditorPicture(EditorCalendar)));
        editor = date;
    } else {
        editor = new CellEdit<DBEdit>(set, name, parent);
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->selectAll();
    editor->setAccessibleName(model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString());
    return editor;
}

void GridEditDelegate::setEditorData(QWidget *, const QModelIndex &) const {}

void GridEditDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void GridEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool StoreGridRow(ds::DataSet &set)
{
    if (!set.isActive() || !set.isEditing())
        return true;
    QString reason;
    try {
        // The row and what its rules write with it (a paid due's debts) are
        // one transaction: a refusal or a failure leaves nothing of it.
        std::optional<WriteScope> scope;
        if (DM())
            scope.emplace(*DM(), QList<ds::DataSet *>{&set});
        // A rule that refused the row has said why; its changes are dropped
        // so the grid shows the stored row again.
        if (!set.post()) {
            if (set.isEditing())
                set.cancel();
            return false;
        }
        if (scope)
            scope->commit();
        return true;
    } catch (const ds::DbError &e) {
        // A lost server has been told once, in its own words.
        if (e.connectionLost()) {
            if (set.isEditing())
                set.cancel();
            return false;
        }
        reason = e.message();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    }
    try {
        set.cancel();
    } catch (const std::exception &) {
        // The message below is what the user needs.
    }
    ShowMessageDialog(QStringLiteral("Não foi possível guardar as alterações da linha.\r\n\r\n") + reason,
                      MsgKind::Error, mbOK);
    return false;
}
