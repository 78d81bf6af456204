/*
 * Asks for the data of one year of dues: a year, an amount, a kind (annual or monthly) and, for
 * monthly dues, a split. The fields are set at fixed positions, one row each. OK runs confirm,
 * which checks the year, the amount, the kind and the split in that order. Each failure warns,
 * puts the focus on its field and leaves the prompt open. Only a full pass fills request_ and
 * accepts. An event filter puts the focus back on the year each time the prompt is shown or
 * activated.
 */
#include "forms/dues/message_quotas.h"

#include "platform/globals.h"
#include "ui/common/messages.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Puts the focus on the year whenever the prompt is shown or activated.
class FocusOnActivation : public QObject {
public:
    // Owned by the watched window and installed on it, so it lives as long as the prompt.
    FocusOnActivation(QWidget *window, QWidget *target) : QObject(window), target_(target)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            target_->setFocus();
        // Passes the event on through the base filter, so Show and activation still reach the
        // window.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *target_;
};

// Row n of fields starts at 84 + 34·n pixels, e.g. the fourth row ("Distribuição", n = 3) at 186.
constexpr int FieldTop = 84;
constexpr int RowStep = 34;
constexpr int CaptionWidth = 110;

// Exactly four characters, each an ASCII digit; "0999" passes here and is refused by the ≥ 1000
// test in confirm.
bool isYear(const QString &text)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// Returns the amount in cents, or nothing after a warning. Euro signs are stripped only for the
// emptiness test; ParseAmountCents gets the text as typed.
std::optional<qint64> AcceptDuesAmount(const QString &text, const QString &caption)
{
    QString bare = text;
    bare.remove(QChar(0x20AC));
    if (bare.trimmed().isEmpty()) {
        WarnFieldEmpty(caption);
        return std::nullopt;
    }
    const QString sep(DecimalSep);
    // The group sign is the decimal sign's counterpart; with ',' as decimal, the example reads
    // "1250,00 ou 1.250,00".
    const QString group = DecimalSep == u',' ? QStringLiteral(".") : QStringLiteral(",");
    const QString example = QStringLiteral("Escreva o montante em euros, sem sinal, por exemplo 1250") + sep +
                            QStringLiteral("00 ou 1") + group + QStringLiteral("250") + sep + QStringLiteral("00.");
    const std::optional<qint64> cents = ParseAmountCents(text, DecimalSep);
    if (!cents) {
        ShowMessageDialog(QStringLiteral("O valor \"") + text.trimmed() +
                              QStringLiteral("\" não é um montante válido!\r\n") + example,
                          MsgKind::Warning, mbOK);
        return std::nullopt;
    }
    // Zero and negative amounts are refused like unreadable ones.
    if (*cents <= 0) {
        ShowMessageDialog(QStringLiteral("O montante tem de ser maior que zero!\r\n") + example, MsgKind::Warning,
                          mbOK);
        return std::nullopt;
    }
    return cents;
}

// Each field is placed by the lambda below, which also creates its bold caption one row at a time.
TfmMessageQuotas::TfmMessageQuotas(QWidget *parent)
    : PromptWindow(QStringLiteral("Criação de Quotas"), QStringLiteral("Tesselmar - Criação de Quotas"),
                   QStringLiteral("Indique o ano, o valor e o tipo das quotas a criar."), parent),
      maskedtAno_(nullptr), edtValor_(nullptr), cbxTipoQuota_(nullptr), cbxDistribuicaoValor_(nullptr)
{
    setObjectName(QStringLiteral("fmMessageQuotas"));
    int row = 0;
    auto place = [this, &row](QWidget *field, const char *name, const QString &caption, int width) {
        field->setObjectName(QLatin1String(name));
        const int top = FieldTop + row * RowStep;
        field->setGeometry(ContentLeft + CaptionWidth, top, width, 26);
        auto *label = new QLabel(caption, this);
        label->setGeometry(ContentLeft, top + 4, CaptionWidth - 6, 20);
        label->setBuddy(field);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        ++row;
    };

    maskedtAno_ = new QLineEdit(this);
    // Each '0' position accepts a digit but doesn't require one, so a partly typed year reaches
    // confirm, which refuses it.
    maskedtAno_->setInputMask(QStringLiteral("0000;_"));
    place(maskedtAno_, "maskedtAno", QStringLiteral("Ano:"), 70);

    edtValor_ = new QLineEdit(this);
    edtValor_->setMaxLength(11);
    place(edtValor_, "edtValor", QStringLiteral("Valor:"), 120);

    cbxTipoQuota_ = new QComboBox(this);
    cbxTipoQuota_->addItems({QStringLiteral("Quota Anual. (1 ano)"), QStringLiteral("Quota Mensal. (12 meses)")});
    // No kind and no split are chosen at first, so confirm makes the user pick a kind.
    cbxTipoQuota_->setCurrentIndex(-1);
    place(cbxTipoQuota_, "cbxTipoQuota", QStringLiteral("Tipo de Quota:"), ContentWidth - CaptionWidth);

    cbxDistribuicaoValor_ = new QComboBox(this);
    cbxDistribuicaoValor_->addItems({QStringLiteral("Dividir Montante. (Por todos os Meses)"),
                                     QStringLiteral("Mesmo Montante ao Mês. (Para todos os Meses)")});
    cbxDistribuicaoValor_->setCurrentIndex(-1);
    place(cbxDistribuicaoValor_, "cbxDistribuicaoValor", QStringLiteral("Distribuição:"),
          ContentWidth - CaptionWidth);

    // A new kind clears the split; an annual due has none.
    connect(cbxTipoQuota_, &QComboBox::currentIndexChanged, this, [this](int kind) {
        cbxDistribuicaoValor_->setCurrentIndex(-1);
        // No kind chosen (−1) leaves the split enabled; only "Quota Anual" (0) disables it.
        cbxDistribuicaoValor_->setEnabled(kind != 0);
    });
    connect(okButton(), &QPushButton::clicked, this, &TfmMessageQuotas::confirm);

    setTabOrder(maskedtAno_, edtValor_);
    setTabOrder(edtValor_, cbxTipoQuota_);
    setTabOrder(cbxTipoQuota_, cbxDistribuicaoValor_);
    setTabOrder(cbxDistribuicaoValor_, okButton());
    setTabOrder(okButton(), cancelButton());
    // The filter is parented to the prompt, so it needs no other owner.
    new FocusOnActivation(this, maskedtAno_);
    maskedtAno_->setFocus();
}

void TfmMessageQuotas::setAmountText(const QString &text) { edtValor_->setText(text); }

DuesRequest TfmMessageQuotas::request() const { return request_; }

void TfmMessageQuotas::confirm()
{
    const QString year = maskedtAno_->text().trimmed();
    // Only a whole four-digit year makes dues; anything shorter is refused
    // like a blank one rather than taken as year 0.
    request_.year = isYear(year) && year.toInt() >= 1000 ? year.toInt() : 0;
    if (request_.year == 0) {
        WarnFieldEmpty(QStringLiteral("Ano"));
        maskedtAno_->setFocus();
        return;
    }
    // An amount not understood would make a year of dues that can never be
    // settled: it is refused here, never taken as 0.
    const std::optional<qint64> cents = AcceptDuesAmount(edtValor_->text(), QStringLiteral("Valor"));
    if (!cents) {
        edtValor_->setFocus();
        edtValor_->selectAll();
        return;
    }
    // Cents become euros here, e.g. 125000 becomes 1250.0.
    request_.amount = double(*cents) / 100.0;
    const int kind = cbxTipoQuota_->currentIndex();
    if (kind < 0) {
        WarnFieldEmpty(QStringLiteral("Tipo de Quota"));
        cbxTipoQuota_->setFocus();
        return;
    }
    const int split = cbxDistribuicaoValor_->currentIndex();
    // The split is required only for monthly dues.
    if (kind == 1 && split < 0) {
        WarnFieldEmpty(QStringLiteral("Distribuição"));
        cbxDistribuicaoValor_->setFocus();
        return;
    }
    request_.kind = kind == 0 ? DueKind::Annual : DueKind::Monthly;
    // For an annual due the split index is −1, which maps to SameEachMonth.
    request_.split = split == 0 ? DueSplit::Divide : DueSplit::SameEachMonth;
    accept();
}
