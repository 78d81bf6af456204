#pragma once
// "Receitas - Pagamento de Quotas": the members enrolled in the chosen
// activity, a member search that moves to a member's enrolment, the
// creation of one year of dues for every enrolment of the activity, and,
// below a splitter, the dues board of the enrolment selected in the grid.
#include <QWidget>

class DataGrid;
class QComboBox;
class QPushButton;
class QSplitter;
class TfmQuadroPagDetails;

class TfmQuadroPag : public QWidget {
    Q_OBJECT
public:
    explicit TfmQuadroPag(QWidget *parent = nullptr);
    // Removes the enrolments' sort order and returns them to their first row.
    ~TfmQuadroPag() override;

    QComboBox *activityList() const { return cbxModalidades_; }
    DataGrid *grid() const { return dbgridListaSocios_; }
    TfmQuadroPagDetails *board() const { return board_; }
    QPushButton *searchButton() const { return btnProcurarSocio_; }
    QPushButton *createButton() const { return btnCriarQuotas_; }

public slots:
    // Fills the list with the activities of the current association (the
    // one chosen before kept, else the first) and applies it.
    void refillActivities();
    // Puts the shared activities table object (and so the enrolments) on
    // the activity the window names; false when there is none.
    bool applyActivity();
    qint64 chosenActivity() const;
    // "Procurar Sócio": the grid moves to the enrolment of the chosen member.
    void searchMember();
    // "Criar Quotas para todos": asks for the year and its amounts and stores
    // the year for every enrolment of the activity that has none of it.
    void createDuesForAll();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sortByColumn(int column);
    void fitColumns();

    QComboBox *cbxModalidades_;
    QPushButton *btnProcurarSocio_;
    QPushButton *btnCriarQuotas_;
    DataGrid *dbgridListaSocios_;
    QSplitter *splitter_;
    TfmQuadroPagDetails *board_;
};
