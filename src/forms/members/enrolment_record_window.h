#pragma once
// The record of one enrolment of the current member (ztSocio_Mod's current
// row): its activity, discount, joining and leaving dates, and its debt and
// paid total for reading.
#include <QDialog>

class DBLookupCombo;
namespace ds {
class DataSet;
}

class TfmFichaInscriModalidade : public QDialog {
    Q_OBJECT
public:
    explicit TfmFichaInscriModalidade(QWidget *parent = nullptr);
    ~TfmFichaInscriModalidade() override;

public slots:
    // Tag 1 "Guardar", tag 2 "Cancelar".
    void save();

protected:
    void reject() override;

private:
    ds::DataSet *enrolments_;
    DBLookupCombo *dblcbModalidade_;
};
