#pragma once
// "Autorizações de Débito": the direct-debit mandates (ADC) of one member
// (opened from the member form) or of every member, found by a part of the
// name or number (opened from the tree). A list of the mandates and a form
// for the one chosen or being made: "Nova" starts one from the member's
// data (the NIB as IBAN when valid), "Guardar" stores it after the
// register's checks (what is refused is said in one message and nothing
// typed is lost), "Revogar" ends it on a date, "Eliminar" deletes one never
// used, "Imprimir autorização" previews the form to sign, "Importar…" reads
// mandates from a CSV file. A member with a valid NIB and no active mandate
// is offered "Criar autorização a partir do NIB".
#include "data/sepa_mandate_list.h"
#include "ui/common/prompt_window.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfmAutorizacoesDebito : public QDialog {
    Q_OBJECT
public:
    // `member` above 0: that member's mandates only; else every member's.
    explicit TfmAutorizacoesDebito(QWidget *parent = nullptr, qint64 member = 0);
    ~TfmAutorizacoesDebito() override;

    qint64 member() const { return member_; }
    // The mandates listed, in the order of the grid's rows.
    const QList<ListedMandate> &rows() const { return rows_; }
    // The mandate in the form as typed now (id 0 for a new one).
    Mandate formMandate() const;
    // The problems of the date typed ("" when it is empty or a date).
    QString signedDateProblem() const;
    // Whether the form holds typing not stored yet.
    bool formChanged() const;

    // Reads the list again (F5), keeping the chosen mandate.
    void refreshList();
    // "Nova": a new mandate of the member (asked with the member search
    // when the window lists every member).
    void newMandate();
    // "Guardar": true when stored.
    bool saveMandate();
    void revokeMandate();
    void deleteMandate();
    void printMandate();
    void importMandates();
    // "Criar autorização a partir do NIB".
    void createFromNib();

    void reject() override;

private:
    void buildControls();
    void showRows(qint64 select);
    void rowChosen();
    void showMandate(const Mandate &m, const ListedMandate &who);
    void clearForm();
    // Asks "Guardar as alterações?" when the form was changed: false when
    // the user chose to stay or the save was refused.
    bool settleForm();
    void updateButtons();
    // Whether "Criar autorização a partir do NIB" is offered: the member
    // has a valid NIB and no active mandate.
    void updateNibOffer();
    int rowOf(qint64 mandate) const;

    qint64 member_ = 0;
    QList<ListedMandate> rows_;
    Mandate shown_;          // the mandate in the form as stored (or as offered)
    ListedMandate shownWho_; // its member
    QStringList shownTexts_; // the form's texts when it was shown
    bool nibOffer_ = false;

    QLineEdit *edtSearch_ = nullptr;
    QPushButton *btnSearch_ = nullptr;
    QLabel *lblMember_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QGroupBox *gbForm_ = nullptr;
    QLineEdit *edtMember_ = nullptr;
    QLineEdit *edtDebtor_ = nullptr;
    QLineEdit *edtIban_ = nullptr;
    QLineEdit *edtBic_ = nullptr;
    QLineEdit *edtReference_ = nullptr;
    QLineEdit *edtSigned_ = nullptr;
    QComboBox *cbxType_ = nullptr;
    QLabel *lblState_ = nullptr;
    QPushButton *btnNew_ = nullptr;
    QPushButton *btnSave_ = nullptr;
    QPushButton *btnRevoke_ = nullptr;
    QPushButton *btnDelete_ = nullptr;
    QPushButton *btnPrint_ = nullptr;
    QPushButton *btnImport_ = nullptr;
    QPushButton *btnNib_ = nullptr;
    QPushButton *btnHelp_ = nullptr;
    QPushButton *btnClose_ = nullptr;
};

// The date a mandate is revoked on, asked before "Revogar": today at first.
class TfmRevogarAutorizacao : public PromptWindow {
    Q_OBJECT
public:
    TfmRevogarAutorizacao(const QString &reference, QWidget *parent = nullptr);
    QDateEdit *dateEdit() const { return dedDate_; }
    QDate date() const;

private:
    QDateEdit *dedDate_;
};

// What an import did: how many mandates were stored and each refused line,
// in a text the user can select and copy.
class TfmImportacaoAutorizacoes : public QDialog {
    Q_OBJECT
public:
    TfmImportacaoAutorizacoes(const QString &text, QWidget *parent = nullptr);
    QString text() const;

private:
    QString text_;
};
