#pragma once
// The window that exports a table of the data module to a spreadsheet or a
// ";"-separated text file and imports such a file back.
#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QPushButton;
class QTreeWidget;
namespace ds {
class DataSet;
}

class TfmFormularioExport : public QDialog {
    Q_OBJECT
public:
    explicit TfmFormularioExport(QWidget *parent = nullptr);

    // The table object of the selected entry; null when none is selected.
    ds::DataSet *selectedTable() const;
    // True for the spreadsheet kind, false for the text kind.
    bool spreadsheetKind() const;

protected:
    // Ignored while a transfer runs: the window answers meanwhile, but it
    // stays until the work is done.
    void reject() override;

private:
    enum class Direction { Export, Import };
    void transfer(Direction direction);

    QTreeWidget *tables_;
    QListWidget *kinds_;
    QPushButton *btnExport_;
    QPushButton *btnImport_;
    QPushButton *btnClose_;
    QList<QPointer<ds::DataSet>> offered_;
    bool busy_ = false;
};
