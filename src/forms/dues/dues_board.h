#pragma once
// The member dues board "Pagamento e Gestão de Quotas": the dues of the
// enrolment current in ztModalidade_Socio for the year chosen in its list,
// where payments are recorded month by month, a year or the joining fee is
// added, a year removed, and a receipt asked for. It lives inside the dues
// window (TfmQuadroPag), borderless, in its lower panel.
#include <QWidget>

class QComboBox;
class DataGrid;

class TfmQuadroPagDetails : public QWidget {
    Q_OBJECT
public:
    explicit TfmQuadroPagDetails(QWidget *parent = nullptr);
    ~TfmQuadroPagDetails() override;

    // Fills the year list with every year that has dues (newest first) and
    // selects the newest, without applying it.
    void refillYears();
    // Narrows the dues to the selected year.
    void applyYear();
    // Selects a year in the list (when there) and applies it.
    void selectYear(int year);

    QComboBox *yearList() const { return cbxAno_; }
    DataGrid *grid() const { return dbgridQuotas_; }

private:
    QComboBox *cbxAno_ = nullptr;
    DataGrid *dbgridQuotas_ = nullptr;
};
