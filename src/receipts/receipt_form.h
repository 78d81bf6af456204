#pragma once
// "Formulário - Recibo": the editing window over the current row of
// ztRecibo (a new one after "Novo"), opened by the receipt list.
#include "ui/common/record_window.h"

class DBEdit;
class DBLookupCombo;
namespace ds {
class DataSet;
}

class TfmFormularioRecibo : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFormularioRecibo(QWidget *parent = nullptr);
    // Nothing typed here outlives the window without "Guardar".
    ~TfmFormularioRecibo() override;

    DBLookupCombo *memberList() const { return dblkpSocio_; }

protected:
    void focusAfterButton() override;
    void reject() override;

private:
    void save();
    void deleteReceipt();

    ds::DataSet *receipts_;
    DBEdit *dbedtID_;
    DBLookupCombo *dblkpSocio_;
};
