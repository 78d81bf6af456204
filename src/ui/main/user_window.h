#pragma once
// The user record window: the login and password of the user who has just
// logged in (the current row of the users table object). The stored
// password is a hash and is never shown: the password field starts empty,
// what is typed there becomes the new password (hashed by the save rule),
// and left empty it keeps the password.
#include "ui/common/record_window.h"

class DBEdit;
class FieldLink;
class QLineEdit;
namespace ds {
class DataSet;
}

class TfmFormularioUtilizador : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFormularioUtilizador(QWidget *parent = nullptr);
    ~TfmFormularioUtilizador() override;

protected:
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool checkBeforeSave();
    void addPasswordField(QWidget *form);

    ds::DataSet *users_;
    DBEdit *dbedtLogin_;
    QLineEdit *dbedtPassword_;
    FieldLink *passwordLink_;
};
