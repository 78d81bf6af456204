#pragma once
// The record of one family link of the member being edited (the current
// row of ztSocio_Familiares, put into insert or edit by the member form):
// the kind of relation and the relative, picked with the member search.
#include "ui/common/record_window.h"

class DBEdit;
namespace ds {
class DataSet;
}

class TfmFichaInscriFamiliar : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFichaInscriFamiliar(QWidget *parent = nullptr);
    // Whatever way the window went, a link not saved is discarded.
    ~TfmFichaInscriFamiliar() override;

    // Picks the relative with the member search.
    void chooseRelative();

protected:
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void discard();

    ds::DataSet *links_;
    DBEdit *dbedtTipo_;
    DBEdit *dbedtNome_;
    DBEdit *dbedtDivida_;
};
