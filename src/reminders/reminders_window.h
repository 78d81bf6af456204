#pragma once
// "Avisos de Quotas": who gets a dues reminder and how, shown before
// anything goes. The treasurer picks the members (every one who owes, or
// only those owing for at least some days, in all activities or one),
// whether disabled members count, the level and its text, and how long a
// reminded member is left alone; the list shows each member with the way
// the reminder goes ("e-mail", "carta") or why it does not. "Enviar
// avisos" sends the e-mails and writes the letters to print, "Repetir
// falhados" does it again for those whose last reminder failed.
#include "domain/reminder_plan.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class TfmAvisosQuotas : public QDialog {
    Q_OBJECT
public:
    explicit TfmAvisosQuotas(QWidget *parent = nullptr);
    // Its controls no longer reach it: hiding the window while it goes
    // takes the focus from a number, whose end of editing would refresh.
    ~TfmAvisosQuotas() override;

    // What the controls choose now (the level included); `failedOnly` for
    // "Repetir falhados".
    ReminderChoice choice(bool failedOnly = false) const;
    // The activity chosen, 0 for "Todas".
    qint64 activity() const;

    // The list as shown, in the order of its rows.
    const QList<ReminderLine> &lines() const { return lines_; }
    // "12 por e-mail, 3 por carta, 4 deixados de fora".
    QString countsText() const;
    // Whether the subject or the opening text differ from the level's
    // stored ones.
    bool textChanged() const;

    // "Actualizar lista" (and F5): reads who owes and plans the run.
    void refreshList();
    // "Guardar texto": stores the level's subject and opening text.
    bool saveText();
    // "Ver extrato": the selected member's statement in the print preview.
    void showStatement();
    // "Enviar avisos" (failedOnly false) and "Repetir falhados" (true).
    void sendReminders(bool failedOnly);

    // Esc, the title bar and "Fechar": unsaved text is asked about first.
    void reject() override;

private:
    void buildControls();
    void loadLevelText();
    void levelChosen();
    // Stores the interval when it differs from the stored one; false when
    // that failed.
    bool saveInterval();
    // Asks "Guardar as alterações?" when the text was changed: false when
    // the user chose to stay (Cancelar) or the save failed.
    bool settleText();
    QList<ReminderLine> plan(bool failedOnly) const;
    void showLines();
    void updateButtons();

    QRadioButton *rbAll_ = nullptr;
    QRadioButton *rbOlder_ = nullptr;
    QSpinBox *sedAge_ = nullptr;
    QComboBox *cbxActivity_ = nullptr;
    QSpinBox *sedInterval_ = nullptr;
    QCheckBox *chkDisabled_ = nullptr;
    QComboBox *cbxLevel_ = nullptr;
    QLineEdit *edtSubject_ = nullptr;
    QPlainTextEdit *mmOpening_ = nullptr;
    QPushButton *btnSaveText_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QLabel *lblCounts_ = nullptr;
    QPushButton *btnRefresh_ = nullptr;
    QPushButton *btnStatement_ = nullptr;
    QPushButton *btnSend_ = nullptr;
    QPushButton *btnRetry_ = nullptr;
    QPushButton *btnHelp_ = nullptr;
    QPushButton *btnClose_ = nullptr;

    QList<ReminderLine> lines_;
    int shownLevel_ = 1;
    QString storedSubject_, storedOpening_;
    int storedInterval_ = 30;
    bool busy_ = false;
};
