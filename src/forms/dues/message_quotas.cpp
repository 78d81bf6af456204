#include "forms/dues/message_quotas.h"

TfmMessageQuotas::TfmMessageQuotas(QWidget *parent)
    : PromptWindow(QStringLiteral("Criação de Quotas"), QStringLiteral("Tesselmar - Criação de Quotas"), QString(),
                   parent),
      maskedtAno_(nullptr), edtValor_(nullptr), cbxTipoQuota_(nullptr), cbxDistribuicaoValor_(nullptr)
{
}

void TfmMessageQuotas::setAmountText(const QString &) {}
DuesRequest TfmMessageQuotas::request() const { return request_; }
void TfmMessageQuotas::confirm() {}
