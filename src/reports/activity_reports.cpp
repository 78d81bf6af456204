/*
 * Builds two report layouts: members by activity, and one email. Both ignore the data set they are
 * given and read the data module's tables. ActivityMembersList prints each activity row from
 * ztModalidade. Under it come that activity's member rows from ztModalidade_Socio as a sub-detail,
 * and the member column headings repeat inside every activity's detail band. EmailSheet prints
 * labelled email fields from ztEmails, with the message in one tall cell below them.
 */
#include "data/data_module.h"
#include "reports/report_bands.h"
#include "reports/report_builders.h"

namespace reports {

using report::Band;
using report::BandKind;

report::Layout ActivityMembersList(ds::DataSet *)
{
    report::Layout layout = NewLayout(QStringLiteral("Lista de Sócios por Modalidade"),
                                      QStringLiteral("Ficha de Impressão - Lista de Sócios por Modalidades"));
    AddAssociationHeading(layout, DM()->ztAssociacao);
    const QList<ListColumn> activity{
        {1.1, 17.2, QStringLiteral("Código"), QStringLiteral("id"), true},
        {20.1, 83.3, QStringLiteral("Modalidade Nome"), QStringLiteral("nome"), false},
        {105.6, 83.3, QStringLiteral("Responsável Nome"), QStringLiteral("nome_responsavel"), false},
    };
    // The title band is 20.1 tall so that the activity headings, placed at 14.6 and 5.0 tall
    // (ending at 19.6), fit under the title text.
    Band &title = AddTitle(layout, QStringLiteral("Lista de Sócios por Modalidade"), 20.1);
    AddColumnHeadings(title, activity, Arial(9, true), 14.6, 5.0);

    const QList<ListColumn> members{
        {1.1, 17.2, QStringLiteral("Nº Sócio"), QStringLiteral("codigo_interno"), true},
        {20.1, 83.3, QStringLiteral("Sócio Nome"), QStringLiteral("socio_nome"), false},
        {105.6, 19.8, QStringLiteral("Promoção"), QStringLiteral("promocao"), true},
        {126.7, 19.8, QStringLiteral("Dívida"), QStringLiteral("divida"), true},
        {148.4, 19.8, QStringLiteral("Data Adesão"), QStringLiteral("data_adesao"), true},
        {169.6, 19.8, QStringLiteral("Data Saída"), QStringLiteral("data_saida"), true},
    };
    // Height 10.1 holds the activity values (0 to 4.8) and the member headings, which start at 5.3
    // and are 4.8 tall: 5.3 + 4.8 = 10.1.
    Band &detail = layout.add(BandKind::Detail, 10.1);
    detail.data = DM()->ztModalidade;
    detail.allRows = false;
    // The `centred` flag picks horizontal centring or left alignment; both are centred vertically.
    for (const ListColumn &c : activity)
        AddValueCell(detail, QRectF(c.left, 0, c.width, 4.8), c.field, Arial(8), nullptr, false,
                     (c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    // Putting the member headings in the detail band repeats them for every activity instead of
    // once per page.
    AddColumnHeadings(detail, members, Arial(8, true), 5.3, 4.8);

    Band &row = layout.add(BandKind::SubDetail, 4.8);
    row.data = DM()->ztModalidade_Socio;
    AddListRow(row, members, Arial(8), true);
    AddPageFooter(layout);
    return layout;
}

report::Layout EmailSheet(ds::DataSet *)
{
    report::Layout layout = NewLayout(QStringLiteral("Ficha de Email"), QStringLiteral("Ficha de Impressão - Ficha de Email"));
    AddAssociationHeading(layout, DM()->ztAssociacao);
    AddTitle(layout, QStringLiteral("Ficha de Email"));
    Band &detail = layout.add(BandKind::Detail, 218.8);
    detail.data = DM()->ztEmails;
    detail.allRows = false;
    // Each row is a label at 3.7 and a value at 41.3; the rows are about 5.5 apart, starting at
    // 2.9.
    const struct {
        double top;
        const char *label, *field;
    } rows[] = {{2.9, "Código", "id"}, {8.5, "Email Destino", "email_destino"}, {14.0, "Assunto", "assunto"},
                {19.6, "Detalhes", "assunto_detalhe"}};
    for (const auto &r : rows) {
        // Labels hold accented text and are read as UTF-8; field names are plain ASCII and read as
        // Latin-1.
        AddLabelCell(detail, QRectF(3.7, r.top, 37.0, 5.0), QString::fromUtf8(r.label), Arial(10, true));
        AddValueCell(detail, QRectF(41.3, r.top, 108.8, 5.0), QString::fromLatin1(r.field), Arial(9));
    }
    AddLabelCell(detail, QRectF(151.6, 2.9, 34.7, 5.0), QStringLiteral("Data de Envio"), Arial(10, true));
    AddValueCell(detail, QRectF(151.6, 8.5, 34.7, 5.0), QStringLiteral("data_envio"), Arial(9), nullptr, false,
                 Qt::AlignCenter);
    AddLabelCell(detail, QRectF(3.7, 25.1, 182.6, 5.0), QStringLiteral("Mensagem:"), Arial(10, true));
    // The message cell runs from 30.6 to 216.3, inside the 218.8 band, and takes the same `true`
    // flag that the long text rows pass in the other sheets.
    AddValueCell(detail, QRectF(3.7, 30.6, 182.6, 185.7), QStringLiteral("mensagem"), Arial(9), nullptr, true);
    AddPageFooter(layout);
    return layout;
}

} // namespace reports
