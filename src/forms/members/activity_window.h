#pragma once
// The activity record with the list of the members enrolled in it. Like
// the member form it is an entry form: after "Guardar" (with or without
// changes) and "Cancelar" it stands on a new blank activity; closing it
// discards whatever was not saved.
#include "ui/common/record_window.h"

class DataGrid;
class DBEdit;
class QToolButton;
namespace ds {
class DataSet;
}

class TfmFormularioModalidade : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFormularioModalidade(QWidget *parent = nullptr);
    ~TfmFormularioModalidade() override;

protected:
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void save();
    bool checkBeforeSave();
    void remove();
    void print();
    void search();
    bool nothingTyped() const;
    void startNew();
    void discardPending();

    ds::DataSet *activities_;
    ds::DataSet *enrolments_;
    DBEdit *dbedtNome_;
    DBEdit *dbedtResponsavel_;
    DataGrid *dbgridInscritos_;
};
