#pragma once
// The member form: one member of ztSocio entered, corrected, deactivated or
// deleted, with the member's photo, family links, enrolments and the dues
// reminders sent to the member. It works
// as a continuous entry form: saving or cancelling moves on to a new blank
// member (ztSocio in insert state); closing discards what was not saved.
// The page "Consentimentos" holds the member's consents.
#include "ui/common/record_window.h"

#include <QPointer>

class DataGrid;
class DBDateEdit;
class DBEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class MemberChangesGrid;
class ReminderHistoryGrid;
namespace ds {
class DataSet;
}

class TfmFormularioSocio : public RecordWindow {
    Q_OBJECT
public:
    explicit TfmFormularioSocio(QWidget *parent = nullptr);
    // Whatever way the window went, pending changes of the member are
    // discarded.
    ~TfmFormularioSocio() override;

    // The photo file target of the current member ("AppData\fotografias\" +
    // id); empty for a member not saved yet.
    QString photoTarget() const;

    // The search button: pick a member with the member search and show it.
    void searchMember();
    // The photo button: load or remove the member's photo.
    void photoCommand();
    // "Autorizações de Débito": the member's direct-debit mandates, for a
    // member saved (changes typed are saved first, or dropped, as the user
    // says).
    void mandatesCommand();
    // The enrolment and family list buttons: 1 new, 2 edit, 3 remove.
    void enrolmentCommand(int tag);
    void familyCommand(int tag);

protected:
    // The bar buttons, told apart by name.
    // The step that ends every command: the name edit takes the focus and
    // the photo box shows the current member's photo.
    void focusAfterButton() override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // Layout (member_form_pages.cpp).
    QWidget *buildGeneralPage();
    QWidget *buildFamilyPage();
    QWidget *buildEnrolmentPage();
    QWidget *buildReminderPage();
    QWidget *buildConsentPage();
    QWidget *buildChangesPage();

    // Commands (member_form.cpp).
    void saveMember();
    bool validateMember();
    // A new member in which nothing was typed yet: saving it is no change.
    bool nothingTyped() const;
    void cancelMember();
    void deleteMember();
    void discardMember();
    void refreshStep();
    void loadPhoto();

    // The list pages (member_form_lists.cpp).
    void pageChanged(int index);
    void updateListControls();
    // The reminders page shows the current member's reminders, read again
    // whenever it is shown or the member changes while it is.
    void refreshHistories();
    // A yes or no answer clicked: its date becomes today when empty, or when
    // the answer differs from the one stored (a consent withdrawn or given).
    void answerClicked(const QString &answerField, const QString &dateField);

    QPointer<ds::DataSet> members_;
    QTabWidget *PageControl1_ = nullptr;
    DBEdit *dbedtNome_ = nullptr;
    DBDateEdit *dbdtNascimento_ = nullptr;
    DBEdit *dbedtNIF_ = nullptr;
    DBEdit *dbedtBICC_ = nullptr;
    DBEdit *dbedtNIB_ = nullptr;
    QLabel *imgFoto_ = nullptr;
    DataGrid *dbgridFamiliares_ = nullptr;
    DataGrid *dbgridOutrasLigacoes_ = nullptr;
    DataGrid *dbgridModalidades_ = nullptr;
    ReminderHistoryGrid *gridAvisos_ = nullptr;
    MemberChangesGrid *gridAlteracoes_ = nullptr;
    QList<QPushButton *> familyButtons_;
    QList<QPushButton *> enrolmentButtons_;
    // Set when a refused save left the focus on the offending field, so the
    // closing step does not move it away.
    bool keepFocus_ = false;
};
