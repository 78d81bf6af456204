#pragma once
// The association record: its name, tax number, address, contacts, notes
// and logo on the "Geral" page, its officers on the "Cargos - Órgãos
// Sociais" page, the IBAN members pay their dues into and the association's
// data as the creditor of direct debits (BIC, SEPA creditor identifier).
// Its first save also creates the general activity.
#include "ui/common/record_window.h"

class DataGrid;
class DBEdit;
class QLabel;
class QPushButton;
class QTabWidget;
namespace ds {
class DataSet;
}

class TfmFormularioAssoc : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFormularioAssoc(QWidget *parent = nullptr);
    ~TfmFormularioAssoc() override;

    // The logo file of the current association ("" without one).
    QString logoTarget() const;

protected:
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildOfficersPage();
    void save();
    bool checkBeforeSave();
    void print();
    void close_();
    void chooseLogo();
    void loadLogo();
    void setNameMarked(bool marked);
    void pageChanged(int index);
    void officerCommand(int tag);

    ds::DataSet *association_;
    ds::DataSet *officers_;
    QTabWidget *pgcAssoc_;
    DBEdit *dbedtNome_;
    DBEdit *dbedtLocalidade_;
    DBEdit *dbedtIBAN_;
    DBEdit *dbedtBIC_;
    DBEdit *dbedtCreditorId_;
    QLabel *imgLogo_;
    DataGrid *dbgridCargos_;
    QList<QPushButton *> officerButtons_;
};
