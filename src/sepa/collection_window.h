#pragma once
// "Cobrança por Débito Directo": the monthly collection of dues by SEPA
// direct debit. "Nova cobrança" checks what a collection made now would
// take (the blocking problems with the first date that can serve, each
// debit, the members left out and why) and writes the bank's file;
// "Cobranças" lists the collections made, with their debits, and takes the
// bank's answer: the collection confirmed (the dues paid), a debit returned
// (typed in or read from the bank's file), the collection cancelled, and
// the debtors told beforehand of the coming debit.
#include "data/sepa_collections.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class TfmCobrancaDebito : public QDialog {
    Q_OBJECT
public:
    explicit TfmCobrancaDebito(QWidget *parent = nullptr);
    ~TfmCobrancaDebito() override;

    // What the controls of "Nova cobrança" choose now.
    CollectionChoice choice() const;
    void setChoice(const CollectionChoice &choice);
    // The plan last checked ("Verificar"); empty until then and after a
    // choice changed.
    const CollectionPlan &plan() const { return plan_; }
    bool planChecked() const { return checked_; }

    // "Verificar": plans the collection and shows it.
    void checkPlan();
    // "Usar dd/mm/aaaa": the suggested date as the collection date, checked again.
    void useSuggestedDate();
    // "Criar ficheiro…": asks where and writes the collection; its id, 0
    // when nothing was made.
    qint64 createFile();

    // "Cobranças": the list read again, keeping the selection.
    void refreshCollections();
    const QList<CollectionSummary> &collections() const { return collections_; }
    const QList<CollectionLine> &lines() const { return lines_; }
    void selectCollection(qint64 id);
    qint64 selectedCollection() const;
    void selectLine(qint64 id);
    qint64 selectedLine() const;
    void showCollectionsPage();

    void confirmCollection(); // "Confirmar cobrança"
    void registerReturn();    // "Registar devolução…"
    void readBankAnswer();    // "Ler resposta do banco…"
    void cancelCollection();  // "Anular cobrança"
    void sendPrenotices();    // "Avisar devedores…"
    void openFileFolder();    // "Abrir pasta do ficheiro"

    void reject() override;

private:
    QWidget *buildNewPage();
    QWidget *buildCollectionsPage();
    void choiceChanged();
    void showPlan();
    void showLines();
    void collectionChosen();
    void updateButtons();
    // Asks whether to revoke the mandates of returns that suggest it.
    void offerRevoking(const QList<ReturnOutcome> &returned, const QDate &on);

    QTabWidget *tabs_ = nullptr;
    // Nova cobrança
    QDateEdit *dtDate_ = nullptr;
    QComboBox *cbxMonth_ = nullptr;
    QSpinBox *sedYear_ = nullptr;
    QComboBox *cbxActivity_ = nullptr;
    QPushButton *btnCheck_ = nullptr;
    QLabel *lblProblems_ = nullptr;
    QPushButton *btnUseDate_ = nullptr;
    QTableWidget *gridDebits_ = nullptr;
    QLabel *lblTotals_ = nullptr;
    QPlainTextEdit *mmLeftOut_ = nullptr;
    QPushButton *btnCreate_ = nullptr;
    // Cobranças
    QTableWidget *gridCollections_ = nullptr;
    QTableWidget *gridLines_ = nullptr;
    QPushButton *btnRefresh_ = nullptr;
    QPushButton *btnConfirm_ = nullptr;
    QPushButton *btnReturn_ = nullptr;
    QPushButton *btnAnswer_ = nullptr;
    QPushButton *btnCancel_ = nullptr;
    QPushButton *btnNotify_ = nullptr;
    QPushButton *btnFolder_ = nullptr;
    QPushButton *btnHelp_ = nullptr;
    QPushButton *btnClose_ = nullptr;

    CollectionPlan plan_;
    bool checked_ = false;
    QList<CollectionSummary> collections_;
    QList<CollectionLine> lines_;
    bool busy_ = false;
};
