#pragma once
// "Lista de Correio Enviado": the messages sent from the mail window, as
// logged in `emails`, in a grid (deactivated ones in bold dark red) with the
// current message's text below it; narrowed to a range of sending days or
// by a search that finds the typed text anywhere in a column; new and edit
// through the mail window, print, delete or deactivate, reactivate.
//
// A tab page of the main window. It opens ztEmails while it lives and closes
// it when it goes; the filter stays set on the table object, so the list
// opens again with the last filter in force.
#include "ui/common/deactivatable_list_window.h"

#include <QDate>

class DBMemo;
class QSplitter;

// The table-object filter that keeps the messages sent from `from` to `to`,
// both days included: data_envio>="yyyy/MM/dd" AND data_envio<="yyyy/MM/dd".
QString MailDateFilter(const QDate &from, const QDate &to);

// Its search finds the typed text anywhere in the chosen column.
class TfmListaEmails : public DeactivatableListWindow {
    Q_OBJECT
public:
    explicit TfmListaEmails(QWidget *parent = nullptr);
    ~TfmListaEmails() override;

    DBMemo *messageMemo() const { return memo_; }
    QSplitter *splitter() const { return splitter_; }

protected:
    QString dateFilter(const QDate &from, const QDate &to) const override { return MailDateFilter(from, to); }
    void newRow() override { openMailWindow(false); }
    void editRow() override { openMailWindow(true); }

private:
    // The mail window, empty or filled from the current message.
    void openMailWindow(bool fromCurrentRow);

    QSplitter *splitter_;
    DBMemo *memo_;
};
