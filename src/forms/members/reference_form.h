#pragma once
// The small editing window of a reference register (member types, payment
// methods and options, revenue types, entities, expense documents,
// revenues): one class fed a description of its fields, its checks and its
// delete question (reference_form_descriptions.cpp).
//
// It edits the current row of a shared table object and works as a
// continuous entry form: after a save or a cancel it stands on a new blank
// row; closing it discards whatever was not saved.
#include "data/data_module.h"
#include "ui/common/record_window.h"

#include <QHash>
#include <QList>

#include <functional>

class ReferenceForm;

struct FormField {
    enum Kind { Edit, Memo, Date, Lookup };
    Kind kind;
    const char *caption; // "Nome:"
    const char *field;
    int maxLength = 0;   // 0: the field's own size
    bool required = false;
    // Lookups: the table object offered, and the button that adds a row to
    // it with its form.
    ds::DataSet *TDMDB::*listSource = nullptr;
    const char *addHint = nullptr;
    const char *addForm = nullptr;
};

struct ReferenceFormDescription {
    const char *className; // "TfmFormularioTipoSocio"
    const char *caption;
    ds::DataSet *TDMDB::*table;
    QList<FormField> fields; // "Código:" comes first by itself
    // The checks before a save; false refuses it (the check has said why
    // and put the focus on the field).
    std::function<bool(ReferenceForm &)> check;
    std::function<bool(ds::DataSet &)> confirmDelete;
    // The table the search button searches by name; none: no search button.
    const char *searchTable = nullptr;
};

class ReferenceForm : public RecordWindow {
    Q_OBJECT
public:
    ReferenceForm(const ReferenceFormDescription &description, QWidget *parent = nullptr);
    ~ReferenceForm() override;

    ds::DataSet *table() const { return table_; }
    // The control bound to a field.
    QWidget *control(const QString &field) const { return controls_.value(field); }

    // --- the checks the descriptions are made of; each failing one warns
    // that the field (named by its label) is empty and focuses it.
    // Trims blanks at both ends of a text field and stores it back.
    void trimField(const QString &field);
    bool requireText(const QString &field, const QString &label);
    bool requireChoice(const QString &field, const QString &label); // not null, not 0
    bool requireNonZero(const QString &field, const QString &label);
    // An empty tax number passes; one the check refuses is said to be invalid.
    bool requireValidNif(const QString &field);

protected:
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool fail(const QString &field, const QString &label);
    void save();
    // Stores the row being typed (checks first) or drops a blank new one;
    // false when the checks or the rules refused it (it stays as typed).
    bool storeTyped();
    bool nothingTyped() const;
    void startNew();
    void discard();
    void removeCurrent();
    void search();

    ReferenceFormDescription description_;
    ds::DataSet *table_;
    QHash<QString, QWidget *> controls_;
    QWidget *first_ = nullptr;
    // A refused check leaves the focus on its field rather than the first.
    bool keepFocus_ = false;
};

const QList<ReferenceFormDescription> &ReferenceFormDescriptions();
