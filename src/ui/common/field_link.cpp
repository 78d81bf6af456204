/*
 * Binds one widget to one field of a table object. bind drops the previous signal connections,
 * then relays state, row, cursor and matching field changes to the refresh callback. write pushes
 * a value into the row and suppresses that echo while it runs. A dynamic property on the table
 * object marks an edited row that has received typed values, and it is cleared whenever the state
 * leaves editing.
 */
#include "ui/common/field_link.h"

#include <stdexcept>

namespace {
// The mark lives on the table object, not on the link, so every link on the same table object
// shares it.
const char *const TypedProperty = "typedByUser";
}

bool FieldLink::HoldsTyping(const ds::DataSet &dataSet)
{
    return dataSet.isEditing() && dataSet.property(TypedProperty).toBool();
}

FieldLink::FieldLink(QObject *owner, std::function<void()> onRefresh)
    : QObject(owner), onRefresh_(std::move(onRefresh))
{
}

void FieldLink::bind(ds::DataSet *dataSet, const QString &field)
{
    for (const QMetaObject::Connection &c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    // A table object with no fields yet accepts any name; the check only runs once fields exist.
    if (dataSet && !dataSet->fields().isEmpty() && !dataSet->hasField(field))
        throw std::invalid_argument(
            QStringLiteral("O campo '%1' não existe em %2.").arg(field, dataSet->name()).toStdString());
    dataSet_ = dataSet;
    fieldName_ = field;
    if (dataSet) {
        connections_ << connect(dataSet, &ds::DataSet::stateChanged, this,
                                [dataSet]() {
                                    // Clearing on every state change that ends editing ties the
                                    // mark to a single edit, whether it was posted or cancelled.
                                    if (!dataSet->isEditing())
                                        dataSet->setProperty(TypedProperty, QVariant());
                                })
                     << connect(dataSet, &ds::DataSet::stateChanged, this, &FieldLink::changed)
                     << connect(dataSet, &ds::DataSet::rowsReset, this, &FieldLink::changed)
                     << connect(dataSet, &ds::DataSet::currentChanged, this, &FieldLink::changed)
                     << connect(dataSet, &ds::DataSet::fieldChanged, this, [this](const QString &name) {
                            // Field names match regardless of case.
                            if (name.compare(fieldName_, Qt::CaseInsensitive) == 0)
                                changed();
                        });
    }
    changed();
}

void FieldLink::changed()
{
    if (!isWriting() && onRefresh_)
        onRefresh_();
}

bool FieldLink::isActive() const { return dataSet_ && dataSet_->isActive() && dataSet_->hasField(fieldName_); }

const ds::Field *FieldLink::field() const { return isActive() ? &dataSet_->field(fieldName_) : nullptr; }

bool FieldLink::canModify() const
{
    const ds::Field *f = field();
    return f && !widgetReadOnly_ && !f->readOnly && !f->isLookup && !dataSet_->isQuery();
}

QVariant FieldLink::value() const { return isActive() ? dataSet_->value(fieldName_) : QVariant(); }

QString FieldLink::displayText() const { return isActive() ? dataSet_->displayText(fieldName_) : QString(); }

QString FieldLink::editText() const { return isActive() ? dataSet_->editText(fieldName_) : QString(); }

FieldLink::Write FieldLink::write(const QVariant &value)
{
    if (!canModify()) {
        changed();
        return Write::Refused;
    }
    bool converted = true;
    // This is a counter rather than a flag, so suppression lasts until the outermost write
    // returns.
    ++writing_;
    try {
        dataSet_->setValue(fieldName_, value);
    } catch (const std::invalid_argument &) {
        converted = false;
    } catch (...) {
        --writing_;
        throw;
    }
    --writing_;
    if (!converted)
        return Write::Invalid;
    // The QPointer becomes null if the table object was destroyed during setValue.
    if (!dataSet_ || !dataSet_->isEditing()) { // a before-edit hook aborted the edit
        changed();
        return Write::Refused;
    }
    dataSet_->setProperty(TypedProperty, true);
    return Write::Done;
}
