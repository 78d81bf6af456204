#pragma once
// "Ficha de Contas Gmail": the mail accounts the program sends from, edited
// one at a time on the current row of ztGmailAccount. A continuous entry
// form: after a save or a cancel it stands on a new, empty row. Only the
// account's name need be typed: the service's suffix is added to a name
// without "@" on saving; an address that is not one, or not one of the
// service, is refused.
#include "ui/common/record_window.h"

class DBEdit;
class QCheckBox;
namespace ds {
class DataSet;
}

class TfmFormularioGmail : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFormularioGmail(QWidget *parent = nullptr);
    ~TfmFormularioGmail() override;

    DBEdit *gmailEdit() const { return dbedtGmail_; }
    DBEdit *passwordEdit() const { return dbedtPassword_; }
    QCheckBox *showPasswordBox() const { return chkShowPassword_; }

protected:
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void save();
    bool checksPass();
    void remove();
    void search();
    void discard();
    // A new, empty row.
    void startNew();
    void trimField(const QString &field);

    ds::DataSet *table_;
    DBEdit *dbedtGmail_;
    DBEdit *dbedtPassword_;
    QCheckBox *chkShowPassword_;
    // A refused check leaves the focus on its field.
    bool keepFocus_ = false;
};
