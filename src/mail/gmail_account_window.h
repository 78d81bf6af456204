#pragma once
// "Ficha de Contas Gmail": the mail accounts the program sends from, edited
// one at a time on the current row of ztGmailAccount. A continuous entry
// form: after a save or a cancel it stands on a new row whose address
// already holds the service's suffix, so only the account name is typed.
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
    void buttonClicked(const QString &name) override;
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void save();
    bool checksPass();
    void remove();
    void search();
    void discard();
    // A new row with the service's address suffix in `gmail`.
    void startNew();
    void trimField(const QString &field);

    ds::DataSet *table_;
    DBEdit *dbedtGmail_;
    DBEdit *dbedtPassword_;
    QCheckBox *chkShowPassword_;
    // A refused check leaves the focus on its field.
    bool keepFocus_ = false;
};
