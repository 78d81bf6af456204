// The reference registers' editing forms, each a description of the one
// reference form class, and their registration by class name.
#include "forms/members/delete_confirmations.h"
#include "forms/members/reference_form.h"
#include "forms/members/registration.h"
#include "ui/common/window_registry.h"

namespace {

// The column that all name checks read.
const QString Nome = QStringLiteral("nome");

bool checkName(ReferenceForm &f)
{
    // Trimming comes first, so the required test sees the stored, trimmed text.
    f.trimField(Nome);
    return f.requireText(Nome, QStringLiteral("Nome"));
}

// Both tests always run, so an empty name and a wrong tax number are told
// together.
bool checkEntity(ReferenceForm &f)
{
    // Each result is kept in its own variable so that both tests run; an && would skip the
    // tax-number test after an empty name.
    const bool named = checkName(f);
    const bool nif = f.requireValidNif(QStringLiteral("nif"));
    return named && nif;
}

bool checkDocument(ReferenceForm &f)
{
    f.trimField(QStringLiteral("numero_documento"));
    // The tests follow the fields' order on the form, and the && stops at the first failure, so
    // one warning shows and its field gets the focus.
    return f.requireChoice(QStringLiteral("id_entidade"), QStringLiteral("Entidade")) &&
           f.requireText(QStringLiteral("numero_documento"), QStringLiteral("Nº Documento")) &&
           f.requireText(QStringLiteral("data_emissao"), QStringLiteral("Data Emissão")) &&
           f.requireNonZero(QStringLiteral("montante_documento"), QStringLiteral("Valor a Pagar")) &&
           f.requireText(QStringLiteral("prazo_pagamento"), QStringLiteral("Data Limite"));
}

bool checkRevenue(ReferenceForm &f)
{
    f.trimField(QStringLiteral("descricao"));
    // As with documents, the description is trimmed before its required test, and the chain stops
    // at the first empty field.
    return f.requireChoice(QStringLiteral("id_receita_tipo"), QStringLiteral("Tipo Receita")) &&
           f.requireText(QStringLiteral("descricao"), QStringLiteral("Descrição")) &&
           f.requireNonZero(QStringLiteral("montante"), QStringLiteral("Montante")) &&
           f.requireText(QStringLiteral("data"), QStringLiteral("Data Emissão"));
}

// Positionally: an edit captioned "Nome:" for the column nome, at most 80 characters, required.
// This list is shared by the four name-only registers.
const QList<FormField> nameOnly{{FormField::Edit, "Nome:", "nome", 80, true}};

} // namespace

const QList<ReferenceFormDescription> &ReferenceFormDescriptions()
{
    using F = FormField;
    // The entries are positional: class name, caption, table, fields, check, delete question and
    // search table. The last two descriptions give no search table, so their forms have no search
    // button.
    static const QList<ReferenceFormDescription> forms{
        {"TfmFormularioTipoSocio", "Formulário - Tipo de Sócio", &TDMDB::ztSocio_Tipo, nameOnly, checkName,
         ConfirmDeleteByName, "socio_tipo"},
        {"TfmFormularioPagamentoTipo", "Formulário - Forma de Pagamento", &TDMDB::ztPagTipo, nameOnly, checkName,
         ConfirmDeletePaymentEntry, "pagamento_tipo"},
        {"TfmFormularioPagamentoOpcao", "Formulário - Opção de Pagamento", &TDMDB::ztPagOpcao, nameOnly, checkName,
         ConfirmDeletePaymentEntry, "pagamento_opcao"},
        {"TfmFormularioTipoReceita", "Formulário - Tipo de Receita", &TDMDB::ztReceitaTipo, nameOnly, checkName,
         ConfirmDeleteByName, "receita_tipo"},
        {"TfmFormularioEntidade",
         "Formulário - Entidade",
         &TDMDB::ztEntidade,
         {{F::Edit, "Nome:", "nome", 80, true},
          {F::Edit, "Abreviatura:", "abreviatura", 20},
          {F::Edit, "Telefone:", "telefone", 9},
          {F::Edit, "Telemóvel:", "telemovel", 9},
          {F::Edit, "Fax:", "fax", 9},
          {F::Edit, "Email:", "email", 100},
          {F::Edit, "Localidade:", "localidade", 80},
          {F::Edit, "Cod. Postal:", "codigo_postal", 8},
          {F::Edit, "N.I.F:", "nif", 9},
          {F::Memo, "Morada:", "morada"}},
         checkEntity,
         ConfirmDeleteByName,
         "entidade"},
        {"TfmFormularioEntidadeDocs",
         "Formulário - Documentos de Entidade (Despesas)",
         &TDMDB::ztEntidade_Docs,
         {{F::Lookup, "Entidade:", "id_entidade", 0, true, &TDMDB::ztEntidade, "Inserir nova Entidade",
           "TfmFormularioEntidade"},
          {F::Edit, "Nº Documento:", "numero_documento", 50, true},
          {F::Date, "Data Emissão:", "data_emissao", 0, true},
          {F::Edit, "Valor a Pagar:", "montante_documento", 0, true},
          {F::Date, "Data Limite:", "prazo_pagamento", 0, true},
          {F::Lookup, "Forma Pag.:", "id_pagamento_tipo", 0, false, &TDMDB::ztPagTipo,
           "Inserir nova Forma de Pagamento", "TfmFormularioPagamentoTipo"},
          {F::Date, "Data Pag.:", "data_pagamento"},
          {F::Memo, "Observações", "observacoes"}},
         checkDocument,
         ConfirmDeleteDocument},
        {"TfmFormularioReceita",
         "Formulário - Receita",
         &TDMDB::ztReceitaDetalhes,
         {{F::Lookup, "Tipo Receita:", "id_receita_tipo", 0, true, &TDMDB::ztReceitaTipo,
           "Inserir novo Tipo de Receita", "TfmFormularioTipoReceita"},
          {F::Edit, "Descrição:", "descricao", 0, true},
          {F::Edit, "Montante:", "montante", 0, true},
          {F::Date, "Data:", "data"},
          {F::Memo, "Observações", "observacoes"}},
         checkRevenue,
         ConfirmDeleteRevenue},
    };
    return forms;
}

void RegisterReferenceForms()
{
    // The lambda keeps a reference into the function's static list, which is built once and stays
    // alive until the program ends.
    for (const ReferenceFormDescription &d : ReferenceFormDescriptions())
        RegisterWindowClass(QString::fromLatin1(d.className),
                            [&d](QWidget *parent) { return new ReferenceForm(d, parent); });
}
