// The list windows of the registers, each a description of the one list
// window class, and their registration by class name.
#include "forms/members/delete_confirmations.h"
#include "forms/members/list_window.h"
#include "forms/members/registration.h"
#include "platform/prompt/prompt.h"
#include "ui/common/message_radio.h"
#include "ui/common/window_registry.h"
#include "ui/common/window_services.h"

namespace {

// "Ficha de Sócio", "Lista Sócio Simples" or "Lista Ficha de Sócios"; the
// lists cover only the members a search left visible.
void printMembers(ds::DataSet &members)
{
    // Three report choices for the members table. Only an accepted dialog prints.
    TfmMessageRadio choice;
    choice.options = {QStringLiteral("Ficha de Sócio"), QStringLiteral("Lista Sócio Simples"),
                      QStringLiteral("Lista Ficha de Sócios")};
    if (RunModal(choice) != QDialog::Accepted)
        return;
    switch (choice.chosenIndex()) {
    // The first and third choices run the same report. The third also passes the members table a
    // second time, and the second choice runs the simple list report.
    case 0: PrintReport(QStringLiteral("TfmQRFichaSocio"), &members); break;
    case 1: PrintReport(QStringLiteral("TfmQRListaSocios"), &members); break;
    case 2: PrintReport(QStringLiteral("TfmQRFichaSocio"), &members, &members); break;
    // An index outside 0 to 2 prints nothing.
    default: break;
    }
}

// The activities list prints its one report at once, with no choice offered.
void printActivities(ds::DataSet &activities)
{
    PrintReport(QStringLiteral("TfmQRListaSociosModalidades"), &activities);
}

// Columns shared by the four registers that list only a code and a name. The code is 100 wide with
// a cap of 100. The name starts at 300 with no cap, so it takes the space left over.
const QList<ListColumn> idAndName{{"id", "Código", 100, 100}, {"nome", "Nome", 300, 0}};
// Each pair is the caption shown in the tool bar's option box and the field the search filters on.
const QList<SearchOption> byIdAndName{{"Código", "id"}, {"Nome", "nome"}};

} // namespace

// The list is a function-local static, built once on the first call and kept until the program
// ends. References into it therefore stay valid, which RegisterListWindows depends on.
const QList<ListDescription> &ListDescriptions()
{
    // Each entry gives, in order: the class name, the caption, a member pointer to the TDMDB table
    // object, the grid columns, the search options, the editing form's class, the delete
    // confirmation and the print action. An optional print hint comes last and otherwise defaults
    // to "Relatório de Impressão". An empty print action makes the print button warn that no
    // report exists. Search options may name fields that are not grid columns, such as
    // codigo_postal and morada for entities, or ano, mes and dia for the expenses.
    static const QList<ListDescription> lists{
        {"TfmListaSocios",
         "Listagem de Sócios",
         &TDMDB::ztSocio,
         {{"id", "Código", 80, 100},
          {"codigo_interno", "Nº Sócio", 80, 100},
          {"socio_tipo_nome", "Tipo de Sócio", 180, 200},
          {"nome", "Nome Sócio", 250, 0},
          {"nif", "N.I.F", 80, 100},
          {"BICC", "B.I/C.C", 80, 100},
          {"NIB", "N.I.B", 160, 0},
          {"data_nascimento", "Data Nasc.", 80, 100},
          {"telefone", "Telefone", 80, 100},
          {"telemovel", "Telemóvel", 80, 0},
          {"fax", "Fax", 250, 0},
          {"email", "Email", 250, 100},
          {"localidade", "Localidade", 80, 100},
          {"codigo_postal", "Cod. Postal", 80, 100},
          {"sexo", "Sexo", 80, 100},
          {"data_saida", "Data Saída", 80, 100},
          {"data_entrada", "Data Entrada", 80, 100}},
         {{"Código", "id"},
          {"Nº Sócio", "codigo_interno"},
          {"Nome", "nome"},
          {"N.I.F", "nif"},
          {"B.I/C.C", "BICC"},
          {"N.I.B", "NIB"},
          {"Telefone", "telefone"},
          {"Telemóvel", "telemovel"},
          {"Fax", "fax"},
          {"Email", "email"},
          {"Localidade", "localidade"},
          {"Código Postal", "codigo_postal"},
          {"Sexo", "sexo"}},
         "TfmFormularioSocio",
         ConfirmDeleteByName,
         printMembers},
        {"TfmListaModalidades",
         "Listagem de Modalidades",
         &TDMDB::ztModalidade,
         {{"id", "Código", 100, 100},
          {"nome", "Nome Modalidade", 280, 0},
          {"nome_responsavel", "Nome Responsável", 280, 0}},
         {{"Código", "id"}, {"Nome", "nome"}, {"Nome do Responsável", "nome_responsavel"}},
         "TfmFormularioModalidade",
         ConfirmDeleteActivity,
         printActivities,
         "Relatório de Impressão - Listagem de Sócios por Modalidade"},
        {"TfmListaTipoSocio",
         "Listagem - Tipo de Sócio",
         &TDMDB::ztSocio_Tipo,
         idAndName,
         byIdAndName,
         "TfmFormularioTipoSocio",
         ConfirmDeleteByName,
         {}},
        {"TfmListaPagamentoTipo",
         "Listagem - Forma de Pagamento",
         &TDMDB::ztPagTipo,
         idAndName,
         byIdAndName,
         "TfmFormularioPagamentoTipo",
         ConfirmDeletePaymentEntry,
         {}},
        {"TfmListaPagamentoOpcao",
         "Listagem - Opção de Pagamento",
         &TDMDB::ztPagOpcao,
         idAndName,
         byIdAndName,
         "TfmFormularioPagamentoOpcao",
         ConfirmDeletePaymentEntry,
         {},
         "Relatório de Impressão"},
        {"TfmListaGmails",
         "Listagem de Contas Gmail",
         &TDMDB::ztGmailAccount,
         {{"id", "Código", 100, 100}, {"gmail", "Conta Gmail", 300, 0}},
         {{"Código", "id"}, {"Conta Gmail", "gmail"}},
         "TfmFormularioGmail",
         ConfirmDeleteMailAccount,
         {}},
        {"TfmListaEntidade",
         "Lista de Entidades",
         &TDMDB::ztEntidade,
         {{"id", "Código", 100, 100},
          {"nome", "Nome", 300, 0},
          {"abreviatura", "Abreviatura", 80, 100},
          {"nif", "N.I.F", 80, 100},
          {"telefone", "Telefone", 80, 100},
          {"telemovel", "Telemóvel", 80, 100},
          {"fax", "Fax", 80, 100},
          {"email", "Email", 180, 200},
          {"localidade", "Localidade", 180, 200}},
         {{"Código", "id"},
          {"Nome", "nome"},
          {"Abreviatura", "abreviatura"},
          {"N.I.F", "nif"},
          {"Telefone", "telefone"},
          {"Telemóvel", "telemovel"},
          {"Fax", "fax"},
          {"Email", "email"},
          {"Localidade", "localidade"},
          {"Código Postal", "codigo_postal"},
          {"Morada", "morada"}},
         "TfmFormularioEntidade",
         ConfirmDeleteByName,
         {}},
        {"TfmListaEntidadeDocs",
         "Despesas",
         &TDMDB::ztEntidade_Docs,
         {{"nome_entidade", "Entidade", 250, 0},
          {"numero_documento", "Nº Documento", 80, 100},
          {"data_emissao", "Data Emissão", 80, 100},
          {"montante_documento", "Montante", 80, 100},
          {"prazo_pagamento", "Prazo Pag.", 80, 100},
          {"data_pagamento", "Data Pag.", 80, 100},
          {"tipo_pagamento", "Forma Pag.", 200, 0}},
         {{"Nº Documento", "numero_documento"},
          {"Data Emissão (Ano)", "ano"},
          {"Data Emissão (Mês)", "mes"},
          {"Data Emissão (Dia)", "dia"},
          {"Montante", "montante_documento"}},
         "TfmFormularioEntidadeDocs",
         ConfirmDeleteDocument,
         {},
         "Relatório de Impressão"},
        {"TfmListaTipoReceita",
         "Listagem - Tipo de Receita",
         &TDMDB::ztReceitaTipo,
         idAndName,
         byIdAndName,
         "TfmFormularioTipoReceita",
         ConfirmDeleteByName,
         {}},
        {"TfmListaReceitas",
         "Listagem de Receitas",
         &TDMDB::ztReceitaDetalhes,
         {{"data", "Data", 80, 100},
          {"nome_tipo_receita", "Tipo de Receita", 250, 300},
          {"descricao", "Descrição", 300, 350},
          {"montante", "Valor", 80, 100}},
         {{"Descrição", "descricao"}, {"Montante", "montante"}, {"Ano", "ano"}, {"Mês", "mes"}, {"Dia", "dia"}},
         "TfmFormularioReceita",
         ConfirmDeleteRevenue,
         {},
         "Relatório de Impressão"},
    };
    // Callers get a reference to the one static list, never a copy.
    return lists;
}

// Registers one factory per description, keyed by its class name, so any of these list windows can
// be opened by that name.
void RegisterListWindows()
{
    // The lambda captures the description by reference, which lasts as long as the static list.
    // ListWindow then copies the description into its own member.
    for (const ListDescription &d : ListDescriptions())
        RegisterWindowClass(QString::fromLatin1(d.className), [&d](QWidget *parent) { return new ListWindow(d, parent); });
}
