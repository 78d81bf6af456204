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
#include <QDate>
#include <QWidget>

class DataGrid;
class DBMemo;
class ListToolBar;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSplitter;
class QToolButton;
namespace ds {
class DataSet;
}

// The table-object filter that keeps the messages sent from `from` to `to`,
// both days included: data_envio>="yyyy/MM/dd" AND data_envio<="yyyy/MM/dd".
QString MailDateFilter(const QDate &from, const QDate &to);

class TfmListaEmails : public QWidget {
    Q_OBJECT
public:
    explicit TfmListaEmails(QWidget *parent = nullptr);
    ~TfmListaEmails() override;

    ds::DataSet *table() const { return table_; }
    DataGrid *grid() const { return grid_; }
    DBMemo *messageMemo() const { return memo_; }
    QSplitter *splitter() const { return splitter_; }
    QDateEdit *fromDate() const { return dtpDe_; }
    QDateEdit *toDate() const { return dtpAte_; }
    QToolButton *filterButton() const { return btnFiltrar_; }
    QToolButton *activateButton() const { return btnActivar_; }
    QComboBox *searchOptions() const;
    QLineEdit *searchEdit() const;
    QToolButton *toolButton(int tag) const;

    // The tool buttons by tag: 1 new, 2 delete, 3 edit, 4 print, 5 search.
    void runTool(int tag);
    // Keeps the messages sent between the two dates, both included.
    void filterByDate();
    // Filters on the chosen option's column by the typed text found
    // anywhere in it (matched literally); an empty box removes the filter.
    void search();
    // "Activar Registo": the current message is active again.
    void activate();

private:
    // The mail window, empty or filled from the current message.
    void openMailWindow(bool fromCurrentRow);
    void deleteOrDeactivate();
    // "Activar Registo" is offered for a deactivated message only.
    void rowChanged();

    ds::DataSet *table_;
    ListToolBar *bar_;
    QToolButton *btnActivar_;
    QDateEdit *dtpDe_;
    QDateEdit *dtpAte_;
    QToolButton *btnFiltrar_;
    QSplitter *splitter_;
    DataGrid *grid_;
    DBMemo *memo_;
};
