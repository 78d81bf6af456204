// The tool bar of the dues board: a year of dues or the joining fee for the
// enrolment on show, a year removed, a receipt asked for.
#include "data/data_module.h"
#include "data/dues_creation.h"
#include "data/dues_removal.h"
#include "domain/dues_plan.h"
#include "forms/dues/dues_board.h"
#include "forms/dues/message_quotas.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_issue.h"
#include "ui/common/busy_page.h"
#include "ui/common/controls_suspended.h"
#include "ui/common/message_valor.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QPushButton>

namespace {

// Whether a visible row holds `value` in `field` (compared as text, so an
// integer year matches whatever integer type the row holds).
bool hasRow(const ds::DataSet &dues, const QString &field, const QString &value)
{
    for (int row = 0; row < dues.rowCount(); ++row)
        if (dues.value(row, field).toString() == value)
            return true;
    return false;
}

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

const QString JoiningFee = QStringLiteral("JOIA");

} // namespace

void TfmQuadroPagDetails::withAllYears(const std::function<void()> &work, const std::function<int()> &year)
{
    ds::DataSet &d = dues();
    ds::DataSet &enrolments = *DM()->ztModalidade_Socio;
    const QVariant enrolment = enrolments.bookmark();
    {
        ControlsSuspended frozen(d);
        d.setFiltered(false);
        d.refresh();
        work();
        // The rows as stored, and the debts of the enrolment and member.
        d.refresh();
        if (!d.isEmpty())
            DM()->RecalculateEnrolmentDebt(d);
        d.setFiltered(!d.filter().isEmpty());
    }
    d.refresh();
    if (enrolment.isValid() && enrolments.bookmark() != enrolment)
        enrolments.gotoBookmark(enrolment);
    refillYears();
    selectYear(year());
}

void TfmQuadroPagDetails::createYear()
{
    // Each action below asks or shows progress, letting events through:
    // closing the tab meanwhile waits until it ends.
    const BusyScope busy(this);
    EnrolmentKey key;
    if (!currentEnrolment(&key))
        return;
    TfmMessageQuotas prompt(this);
    prompt.setAmountText(QStringLiteral("0") + DecimalSep + QStringLiteral("00"));
    if (RunModal(prompt) != QDialog::Accepted)
        return;
    const DuesRequest request = prompt.request();
    const ds::DataSet &e = *DM()->ztModalidade_Socio;
    const QDate joined = e.value(QStringLiteral("data_adesao")).toDate();
    const QDate left = e.value(QStringLiteral("data_saida")).toDate();
    withAllYears(
        [&]() {
            // A year the enrolment has already is left as it is; a joining
            // fee of that year alone does not make it one.
            if (HasDuesOfYear(*DM(), key, request.year))
                return;
            DM()->RunInTransaction([&]() { CriarQuotasAno(*DM(), key, joined, left, request); },
                                   QStringLiteral("Não foi possível criar as quotas do ano ") +
                                       QString::number(request.year) + QLatin1Char('.'),
                                   {&dues()});
        },
        [&]() { return request.year; });
}

void TfmQuadroPagDetails::deleteYear()
{
    const BusyScope busy(this);
    if (cbxAno_->count() == 0 || cbxAno_->currentIndex() < 0)
        return;
    applyYear();
    const QString year = cbxAno_->currentText();
    if (ShowMessageDialog(QStringLiteral("Deseja remover os dados referentes ao ano \"") + year +
                              QStringLiteral("\" do Sócio?"),
                          MsgKind::Confirmation, mbYes | mbCancel, mbCancel) != mbYes)
        return;
    EnrolmentKey key;
    if (currentEnrolment(&key)) {
        // The enrolment's rows of that year (the joining fee of that year
        // included) go together or not at all.
        DM()->RunInTransaction(
            [&]() { RemoveDuesOfYear(DM()->_db, key.assoc, key.activity, key.member, year.toInt()); },
            QStringLiteral("Não foi possível apagar as quotas do ano ") + year + QLatin1Char('.'), {&dues()});
        dues().refresh();
        DM()->RecalculateAllDebts();
    }
    refillYears();
    applyYear();
}

void TfmQuadroPagDetails::createJoiningFee()
{
    const BusyScope busy(this);
    EnrolmentKey key;
    if (!currentEnrolment(&key))
        return;
    if (hasRow(dues(), QStringLiteral("mes"), JoiningFee)) {
        ShowMessageDialog(QStringLiteral("A Joia já se encontra inserida neste ano!"), MsgKind::Warning, mbOK);
        return;
    }
    const QString member = DM()->ztModalidade_Socio->value(QStringLiteral("socio_nome")).toString();
    TfmMessageValor amountPrompt(this);
    amountPrompt.setLine(QStringLiteral("Valor da Joia de ") + member + QStringLiteral(" (em euros):"));
    amountPrompt.setValue(QStringLiteral("0") + DecimalSep + QStringLiteral("00"));
    // Asked again until it is an amount above zero: a fee of 0 € could
    // never be settled.
    std::optional<qint64> amount;
    while (!amount) {
        if (RunModal(amountPrompt) != QDialog::Accepted)
            return;
        amount = AcceptDuesAmount(amountPrompt.value(), QStringLiteral("Valor"));
    }

    TfmMessageValor yearPrompt(this);
    yearPrompt.setLine(QStringLiteral("Ano a que pertence a Joia de ") + member + QStringLiteral(" (ex.: ") +
                       QString::number(QDate::currentDate().year()) + QStringLiteral("):"));
    yearPrompt.setValue(QString::number(QDate::currentDate().year()));
    if (RunModal(yearPrompt) != QDialog::Accepted)
        return;
    const QString yearText = yearPrompt.value().trimmed();
    const int year = isDigits(yearText) ? yearText.toInt() : 0;
    // A fee dated in no real year would be owed at once and never shown
    // where it belongs.
    if (year < 1000 || year > 9999) {
        ShowMessageDialog(QStringLiteral("O ano introduzido não é válido!"), MsgKind::Warning, mbOK);
        return;
    }
    withAllYears(
        [&]() {
            // One joining fee per enrolment, whatever its year (CriarJoia
            // stores none when there is one).
            DM()->RunInTransaction([&]() { CriarJoia(*DM(), key, year, *amount); },
                                   QStringLiteral("Não foi possível criar a joia."), {&dues()});
        },
        [&]() { return year; });
}

void TfmQuadroPagDetails::printReceipt()
{
    const BusyScope busy(this);
    // Enabled again whatever happens on the way.
    struct Reenable {
        QPushButton *button;
        ~Reenable() { button->setEnabled(true); }
    } reenable{btnPrintRecibo_};
    btnPrintRecibo_->setEnabled(false);
    QApplication::processEvents();
    ImprimirRecibo(selectedDues());
}
