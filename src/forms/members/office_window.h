#pragma once
// The record of one office of the association (ztAssoc_Cargos' current
// row): the office's name and the person holding it, both required.
#include <QDialog>

class DBEdit;
namespace ds {
class DataSet;
}

class TfmFichaCargos : public QDialog {
    Q_OBJECT
public:
    explicit TfmFichaCargos(QWidget *parent = nullptr);
    ~TfmFichaCargos() override;

public slots:
    // Tag 1 "Guardar", tag 2 "Cancelar".
    void save();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool checkBeforeSave();
    bool trimmedFieldFilled(const QString &field, DBEdit *edit, const QString &caption);

    ds::DataSet *officers_;
    DBEdit *dbedtNome_;
    DBEdit *dbedtPessoa_;
};
