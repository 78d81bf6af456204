/*
 * Maps each window's object name to the manual link that describes it, and finds the link for any
 * widget by walking up its chain of parents. The table is built once, on the first call, and is
 * shared by every later caller. Its values have the same "page.html#anchor" form that
 * HelpSection::link() produces. The help window compares the page it shows against those links to
 * select the matching entry in its contents tree. Several windows share one section, so a list and
 * its form can lead to the same place.
 */
#include "help/help_sections.h"

#include <QWidget>

// Returns a reference to a function-local static, which lives until the program exits. A window
// missing from the table, or one whose object name no longer matches its key, falls back to
// whatever an enclosing window maps to.
const QHash<QString, QString> &WindowHelpSections()
{
    // The help window names itself "fmAjuda", so F1 pressed inside it opens inicio.html#ajuda. A
    // list and its form, such as fmListaPagamentoTipo and fmFormularioPagamentoTipo, both point at
    // pagamentos.html#formas.
    static const QHash<QString, QString> sections{
        // Start, login and the main window
        {QStringLiteral("fmSplash"), QStringLiteral("inicio.html#arranque")},
        {QStringLiteral("fmLogin"), QStringLiteral("inicio.html#entrada")},
        {QStringLiteral("fmMain"), QStringLiteral("inicio.html#janela-principal")},
        {QStringLiteral("fmFormularioUtilizador"), QStringLiteral("inicio.html#utilizador")},
        {QStringLiteral("fmAjuda"), QStringLiteral("inicio.html#ajuda")},
        {QStringLiteral("fmAboutBox"), QStringLiteral("inicio.html#sobre")},
        {QStringLiteral("fmFormularioDonativo"), QStringLiteral("inicio.html#sobre")},
        {QStringLiteral("fmSearch"), QStringLiteral("inicio.html#procurar")},
        {QStringLiteral("fmMessageValor"), QStringLiteral("inicio.html#perguntas")},
        {QStringLiteral("fmMessageRadio"), QStringLiteral("inicio.html#perguntas")},
        // The association
        {QStringLiteral("fmFormularioAssoc"), QStringLiteral("associacao.html#ficha")},
        {QStringLiteral("fmFichaCargos"), QStringLiteral("associacao.html#cargos")},
        // Members
        {QStringLiteral("fmListaSocios"), QStringLiteral("socios.html#lista")},
        {QStringLiteral("fmFormularioSocio"), QStringLiteral("socios.html#ficha")},
        {QStringLiteral("fmFichaInscriFamiliar"), QStringLiteral("socios.html#agregado")},
        {QStringLiteral("fmSearchSocio"), QStringLiteral("socios.html#procurar")},
        {QStringLiteral("fmAutorizacoesDebito"), QStringLiteral("socios.html#autorizacoes")},
        {QStringLiteral("fmListaTipoSocio"), QStringLiteral("socios.html#tipos")},
        {QStringLiteral("fmFormularioTipoSocio"), QStringLiteral("socios.html#tipos")},
        // Activities and enrolment
        {QStringLiteral("fmListaModalidades"), QStringLiteral("modalidades.html#lista")},
        {QStringLiteral("fmFormularioModalidade"), QStringLiteral("modalidades.html#modalidade")},
        {QStringLiteral("fmFormularioInscSocios"), QStringLiteral("modalidades.html#inscricao")},
        {QStringLiteral("fmFichaInscriModalidade"), QStringLiteral("modalidades.html#ficha-inscricao")},
        // Dues
        {QStringLiteral("fmQuadroPag"), QStringLiteral("quotas.html#quadro")},
        {QStringLiteral("fmQuadroPagDetails"), QStringLiteral("quotas.html#quadro-socio")},
        {QStringLiteral("fmMessageQuotas"), QStringLiteral("quotas.html#criar")},
        {QStringLiteral("fmListaDeQuotas"), QStringLiteral("quotas.html#vencidas")},
        {QStringLiteral("fmAvisosQuotas"), QStringLiteral("quotas.html#avisos")},
        {QStringLiteral("fmAvisosResultado"), QStringLiteral("quotas.html#avisos")},
        // Payments, receipts and the accounts
        {QStringLiteral("fmListaPagamentoTipo"), QStringLiteral("pagamentos.html#formas")},
        {QStringLiteral("fmFormularioPagamentoTipo"), QStringLiteral("pagamentos.html#formas")},
        {QStringLiteral("fmListaPagamentoOpcao"), QStringLiteral("pagamentos.html#formas")},
        {QStringLiteral("fmFormularioPagamentoOpcao"), QStringLiteral("pagamentos.html#formas")},
        {QStringLiteral("fmFichaRecibo"), QStringLiteral("pagamentos.html#recibo")},
        {QStringLiteral("fmListaRecibo"), QStringLiteral("pagamentos.html#lista-recibos")},
        {QStringLiteral("fmFormularioRecibo"), QStringLiteral("pagamentos.html#formulario-recibo")},
        {QStringLiteral("fmCobrancaDebito"), QStringLiteral("pagamentos.html#debito-directo")},
        {QStringLiteral("fmCobrancaResultado"), QStringLiteral("pagamentos.html#debito-directo")},
        {QStringLiteral("fmDevolucaoDebito"), QStringLiteral("pagamentos.html#debito-directo")},
        {QStringLiteral("fmListaEntidade"), QStringLiteral("pagamentos.html#despesas")},
        {QStringLiteral("fmFormularioEntidade"), QStringLiteral("pagamentos.html#despesas")},
        {QStringLiteral("fmListaEntidadeDocs"), QStringLiteral("pagamentos.html#despesas")},
        {QStringLiteral("fmFormularioEntidadeDocs"), QStringLiteral("pagamentos.html#despesas")},
        {QStringLiteral("fmListaTipoReceita"), QStringLiteral("pagamentos.html#outras-receitas")},
        {QStringLiteral("fmFormularioTipoReceita"), QStringLiteral("pagamentos.html#outras-receitas")},
        {QStringLiteral("fmListaReceitas"), QStringLiteral("pagamentos.html#outras-receitas")},
        {QStringLiteral("fmFormularioReceita"), QStringLiteral("pagamentos.html#outras-receitas")},
        // Reports
        {QStringLiteral("fmPreview"), QStringLiteral("relatorios.html#pre-visualizacao")},
        {QStringLiteral("fmFichaConfigQuadroQuotas"), QStringLiteral("relatorios.html#quadros")},
        // Mail
        {QStringLiteral("fmListaGmails"), QStringLiteral("correio.html#contas")},
        {QStringLiteral("fmFormularioGmail"), QStringLiteral("correio.html#contas")},
        {QStringLiteral("fmSendFeedback"), QStringLiteral("correio.html#enviar")},
        {QStringLiteral("fmListaEmails"), QStringLiteral("correio.html#registo")},
        {QStringLiteral("fmMessageErrorReport"), QStringLiteral("correio.html#erros")},
        // Backup, transfer and updates
        {QStringLiteral("fmBackup"), QStringLiteral("copias.html#backup")},
        {QStringLiteral("fmFormularioExport"), QStringLiteral("exportar.html#exportar")},
        {QStringLiteral("fmSQLScriptRunner"), QStringLiteral("exportar.html#scripts")},
        {QStringLiteral("fmLiveUpdate"), QStringLiteral("actualizacoes.html#actualizar")},
    };
    // Returned by reference, so callers read the one shared table and never rebuild it.
    return sections;
}

// A null widget skips the loop and gets the contents page.
QString HelpSectionFor(const QWidget *widget)
{
    const QHash<QString, QString> &sections = WindowHelpSections();
    // The walk follows parentWidget(), which leads from a top-level window to its owner window. A
    // dialog with no entry of its own therefore takes the section of the window it was opened
    // from. Example: a field inside fmFormularioSocio has no entry, its parents lead to the form,
    // and the result is socios.html#ficha. The innermost named window wins over fmMain.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const auto it = sections.constFind(w->objectName());
        if (it != sections.constEnd())
            return it.value();
    }
    // Reached when nothing from the widget up to its topmost ancestor is in the table.
    return QStringLiteral("index.html");
}
