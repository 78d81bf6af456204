#pragma once
// The dues prompt "Criação de Quotas": year, amount, kind of due and how a
// monthly amount is laid on the months. The caller sets the amount text
// before showing it and reads the request after OK.
#include "data/dues_creation.h"
#include "ui/common/prompt_window.h"

#include <optional>

class QComboBox;
class QLineEdit;

// An amount typed for dues or a joining fee, read as ParseAmountCents
// reads it: the cents when it is more than zero; otherwise the user is
// told what is wrong and what to type (blank, not an amount, zero) and
// nothing is answered. `caption` names the field for a blank one.
std::optional<qint64> AcceptDuesAmount(const QString &text, const QString &caption);

class TfmMessageQuotas : public PromptWindow {
    Q_OBJECT
public:
    explicit TfmMessageQuotas(QWidget *parent = nullptr);

    void setAmountText(const QString &text);
    // The values entered; meaningful after OK.
    DuesRequest request() const;

    QLineEdit *yearEdit() const { return maskedtAno_; }
    QLineEdit *amountEdit() const { return edtValor_; }
    QComboBox *kindList() const { return cbxTipoQuota_; }
    QComboBox *splitList() const { return cbxDistribuicaoValor_; }

public slots:
    // Checks the values in order and closes with OK when they pass.
    void confirm();

private:
    QLineEdit *maskedtAno_;
    QLineEdit *edtValor_;
    QComboBox *cbxTipoQuota_;
    QComboBox *cbxDistribuicaoValor_;
    DuesRequest request_;
};
