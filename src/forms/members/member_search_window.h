#pragma once
// The member picker: the members whose chosen identifying column (name,
// member number, tax number, ...) starts with the typed text, read through
// a query of its own, so the shared member table object never moves. The
// caller reads chosenId() after the window closes with Accepted.
#include <QDialog>
#include <QVariant>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ds {
class DataSet;
}

class TfmSearchSocio : public QDialog {
    Q_OBJECT
public:
    explicit TfmSearchSocio(QWidget *parent = nullptr);
    ~TfmSearchSocio() override;

    // The `id` of the grid's current row; null when the grid is empty.
    QVariant chosenId() const;

    QComboBox *optionList() const { return cbxSearchOptions_; }
    QLineEdit *searchEdit() const { return edtSearchValue_; }
    DataGrid *grid() const { return dbgridListagem_; }
    ds::DataSet *query() const { return query_; }

    // The LIKE pattern that matches every text starting with `text`
    // literally ('%', '_' and '\' included), for `ESCAPE '\'`.
    static QString PrefixPattern(const QString &text);

public slots:
    // Runs the query for the present option and search text.
    void search();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void optionChosen(int index);

    ds::DataSet *query_;
    QComboBox *cbxSearchOptions_;
    QLineEdit *edtSearchValue_;
    QPushButton *btnSearch_;
    DataGrid *dbgridListagem_;
    QPushButton *btnOK_;
    QPushButton *btnCancel_;
};
