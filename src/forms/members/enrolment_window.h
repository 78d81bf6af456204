#pragma once
// Enrolling members into an activity and removing them: every member on the
// left (its own query rxMemorySocios), the enrolments of the chosen
// activity on the right, and buttons that move the selected rows or all of
// them. Every change is written at once.
#include <QDialog>

class DataGrid;
class QComboBox;
class QPushButton;
namespace ds {
class DataSet;
}

class TfmFormularioInscSocios : public QDialog {
    Q_OBJECT
public:
    explicit TfmFormularioInscSocios(QWidget *parent = nullptr);
    ~TfmFormularioInscSocios() override;

    ds::DataSet *memberQuery() const { return rxMemorySocios_; }

public slots:
    // Moves ztModalidade to the activity chosen in cbxModalidades.
    void selectActivity();
    void addSelected();
    void addAll();
    void removeSelected();
    void removeAll();
    void searchMember();
    void searchEnrolment();

private:
    QList<int> selectedRows(DataGrid *grid) const;
    qint64 associationId() const;
    bool activityChosen() const;
    void rereadEnrolments();

    ds::DataSet *rxMemorySocios_;
    ds::DataSet *activities_;
    ds::DataSet *enrolments_;
    QComboBox *cbxModalidades_;
    DataGrid *dbgridNonInsc_;
    DataGrid *dbgridInsc_;
};
