#pragma once
// "Ficha de Configuração  Quadro de Quotas": the activity, the year and the
// kind of payment board; "Imprimir" fills the board's rows and shows the
// annual or the monthly board.
#include "ui/common/record_window.h"

class QComboBox;
class QRadioButton;

class TfmFichaConfigQuadroQuotas : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFichaConfigQuadroQuotas(QWidget *parent = nullptr);

    QComboBox *activityList() const { return cbxModalidades_; }
    QComboBox *yearList() const { return cbxAnos_; }
    QRadioButton *annualOption() const { return rbAnual_; }
    QRadioButton *monthlyOption() const { return rbMensal_; }

    // Moves the activities to the selected one, so the enrolment table
    // object holds its enrolments.
    void applyActivity();
    // Fills the board chosen in "Tipo de Quadro" and shows it.
    void printBoard();

protected:
private:
    void fillActivities();
    void fillYears();

    QComboBox *cbxModalidades_;
    QComboBox *cbxAnos_;
    QRadioButton *rbAnual_;
    QRadioButton *rbMensal_;
};
