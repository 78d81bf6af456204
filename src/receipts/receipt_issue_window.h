#pragma once
// "Ficha de RECIBO": the issue dialog over the current receipt of ztRecibo.
// It shows the receipt's number, value, text and issue date, offers the
// means of payment, prints the receipt with the means chosen, or deletes it.
#include "ui/common/record_window.h"

class QComboBox;
class DBMemo;

class TfmFichaRecibo : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFichaRecibo(QWidget *parent = nullptr);

    QComboBox *meansOfPayment() const { return cbxPagTipo_; }
    DBMemo *receiptText() const { return dbmemExtenso_; }

protected:
private:
    // Positions the payment types' table object on the entry chosen.
    void meansChosen(int index);
    void print();
    void deleteReceipt();

    QComboBox *cbxPagTipo_;
    DBMemo *dbmemExtenso_;
};
