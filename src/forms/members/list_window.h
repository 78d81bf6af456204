#pragma once
// The list window of a register: a grid over one shared table object with a
// tool bar to add, delete, edit, print and search. Every register's list is
// this one class fed a description (list_descriptions.cpp): which table
// object, which columns, which search options, which form edits a row, how
// a deletion is confirmed and what the print button does.
//
// Searching sets the table object's own filter, so the search lasts for
// every window and report that reads the same table object until a search
// with an empty box clears it.
#include "data/data_module.h"

#include <QList>
#include <QWidget>

#include <functional>

#include "ui/common/list_tool_bar.h"

class DataGrid;

struct ListColumn {
    const char *field;
    const char *title;
    int width; // initial width
    int cap;   // the most it widens to when space is shared (0: no cap)
};

struct SearchOption {
    const char *caption;
    const char *field;
};

struct ListDescription {
    const char *className; // "TfmListaSocios"
    const char *caption;   // "Listagem de Sócios"
    ds::DataSet *TDMDB::*table;
    QList<ListColumn> columns;
    QList<SearchOption> searchOptions;
    const char *form; // the editing form's class
    // Asks before the current row is deleted (it may also refuse with a
    // message of its own); the row is deleted on true.
    std::function<bool(ds::DataSet &)> confirmDelete;
    // The print action; none answers "Relatório de Impressão inexistente.".
    std::function<void(ds::DataSet &)> print;
    const char *printHint = "Relatório de Impressão";
};

class ListWindow : public QWidget {
    Q_OBJECT
public:
    ListWindow(const ListDescription &description, QWidget *parent = nullptr);

    ds::DataSet *table() const { return table_; }
    DataGrid *grid() const { return grid_; }
    QComboBox *searchOptions() const { return bar_->searchOptions(); }
    QLineEdit *searchEdit() const { return bar_->searchEdit(); }
    QToolButton *toolButton(int tag) const { return bar_->toolButton(tag); }

    // The tool buttons by tag: 1 new, 2 delete, 3 edit, 4 print, 5 search.
    void runTool(int tag);
    // Filters the table object on the chosen option's column by the typed
    // text as a prefix (matched literally); an empty box clears the filter.
    void search();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();

    ListDescription description_;
    ds::DataSet *table_;
    ListToolBar *bar_;
    DataGrid *grid_;
};

// The ten registers' descriptions, in the order of the main tree.
const QList<ListDescription> &ListDescriptions();
