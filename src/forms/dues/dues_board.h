#pragma once
// The member dues board "Pagamento e Gestão de Quotas": the dues of the
// enrolment current in ztModalidade_Socio for the year chosen in its list,
// where payments are recorded month by month, a year or the joining fee is
// added, a year removed, and a receipt asked for; beside the dues, a page
// with the dues reminders sent to the member. It lives inside the dues
// window (TfmQuadroPag), borderless, in its lower panel.
#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QTabWidget;
class DataGrid;
class ReminderHistoryGrid;
struct EnrolmentKey;
namespace ds {
class DataSet;
}

class TfmQuadroPagDetails : public QWidget {
    Q_OBJECT
public:
    explicit TfmQuadroPagDetails(QWidget *parent = nullptr);
    ~TfmQuadroPagDetails() override;

    // Fills the year list with every year that has dues (newest first) and
    // selects the current year, else the newest before it, else the newest,
    // without applying it.
    void refillYears();
    // Narrows the dues to the selected year.
    void applyYear();
    // Selects a year in the list (when there) and applies it.
    void selectYear(int year);

    QComboBox *yearList() const { return cbxAno_; }
    DataGrid *grid() const { return dbgridQuotas_; }
    // The page of the member's reminders, and the tab area holding it
    // beside the dues.
    ReminderHistoryGrid *reminderGrid() const { return gridAvisos_; }
    QTabWidget *pages() const { return pages_; }

    // The ids of the dues rows selected in the grid, in row order (what a
    // receipt is issued for).
    QList<qint64> selectedDues() const;

    // The grid's hint over a column ("P" is column 0).
    static QString HintFor(int column);

public slots:
    // "Criar Ano": one year of dues for the enrolment on show.
    void createYear();
    // "Apagar Ano": the enrolment's dues of the selected year.
    void deleteYear();
    // "Criar Joia": the enrolment's joining fee.
    void createJoiningFee();
    // "Criar Recibo": a receipt for the selected rows.
    void printReceipt();
    // A click on "P": pays the current row, or cancels its payment.
    void togglePayment();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ds::DataSet &dues() const;
    // The enrolment on show; false when there is none.
    bool currentEnrolment(EnrolmentKey *key) const;
    // The year selected in the list, 0 when none.
    int selectedYear() const;
    // Runs `work` on every dues row of the enrolment (the year filter
    // lifted, the bound controls frozen), then re-reads the rows, puts the
    // filter back, refills the year list and shows `year`.
    void withAllYears(const std::function<void()> &work, const std::function<int()> &year);
    void payRow();
    void cancelPayment();
    bool gridKey(QKeyEvent *event);
    // The reminders of the enrolment's member, read while their page shows.
    void refreshReminders();

    QComboBox *cbxAno_ = nullptr;
    DataGrid *dbgridQuotas_ = nullptr;
    QTabWidget *pages_ = nullptr;
    ReminderHistoryGrid *gridAvisos_ = nullptr;
    QPushButton *btnInserirMeses_ = nullptr;
    QPushButton *btnApagarAno_ = nullptr;
    QPushButton *btnInserirJoia_ = nullptr;
    QPushButton *btnPrintRecibo_ = nullptr;
};
