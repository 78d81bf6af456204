/*
 * Builds the signable direct-debit mandate as a report layout. It reads the creditor from the
 * statement sender, then the mandate and, when the mandate is found, its member's address, and
 * stacks everything into one title band: framed caption-and-value entries, shaded part headings,
 * two payment-type boxes, the authorisation text and blank rules for place, date and signatures. A
 * running `top` moves down after each row, so rows keep their order only through those increments.
 * The helpers in the anonymous namespace make the rules, the address text, the headings and the
 * entries, and each entry names its value element.
 */
#include "sepa/mandate_form.h"

#include "data/data_module.h"
#include "data/sepa_mandates.h"
#include "data/statement_data.h"
#include "domain/identity.h"
#include "platform/dataset/format.h"
#include "reports/report_bands.h"
#include "reports/report_catalog.h"

#include <QRegularExpression>

using report::Band;
using report::BandKind;
using report::Element;
using report::ElementKind;
using report::Font;

namespace {

Element Rule(double left, double right, double top)
{
    Element e;
    e.kind = ElementKind::Line;
    e.rect = QRectF(QPointF(left, top), QPointF(right, top));
    e.penMm = 0.2;
    return e;
}

// The address as it is printed: its own lines, then the postal code and
// the town on one; blank parts left out.
QString AddressLines(const QString &address, const QString &postalCode, const QString &town)
{
    // Matches any non-blank character, so the filters drop empty and all-blank parts. A postal
    // code with an empty town gives the code with no trailing space, and an empty code and town
    // leave only the address lines.
    const QRegularExpression filled(QStringLiteral("\\S"));
    const QString postal = QStringList{postalCode, town}.filter(filled).join(QLatin1Char(' '));
    return QStringList{address, postal}.filter(filled).join(QLatin1Char('\n'));
}

// The light grey fill behind every part heading.
const QColor Shade(230, 230, 230);

// A shaded heading across the page naming a part of the form.
void AddPartHeading(Band &band, double top, double width, const QString &text)
{
    // A 6-high shaded box across the page with the bold heading inset 2 on each side.
    band.add(report::BoxElement(QRectF(0, top, width, 6), Shade));
    band.add(report::LabelElement(QRectF(2, top, width - 4, 6), text, reports::Verdana(9, true)));
}

// A caption and its value in a framed cell; `name` names the value.
void AddEntry(Band &band, const QRectF &rect, double captionWidth, const QString &caption, const QString &value,
              const QString &name, bool block = false)
{
    // The white box draws the cell's frame; the bold caption sits 1.5 inside it on the left.
    band.add(report::BoxElement(rect, QColor(Qt::white)));
    band.add(report::LabelElement(QRectF(rect.left() + 1.5, rect.top(), captionWidth, 6), caption,
                                  reports::Verdana(8, true)));
    // The value starts 2 past the caption and ends 1.5 before the frame's right edge, since 2 +
    // 1.5 = 3.5. For a cell 180 wide with a 40-wide caption, the value runs from 42 and is 136.5
    // wide. Block values start 1 lower and are 1.5 shorter, so multi-line text clears the frame.
    const QRectF inner(rect.left() + captionWidth + 2, rect.top() + (block ? 1 : 0), rect.width() - captionWidth - 3.5,
                       rect.height() - (block ? 1.5 : 0));
    Element &e = band.add(block ? report::BlockElement(inner, value, reports::Verdana(9))
                                : report::LabelElement(inner, value, reports::Verdana(9)));
    e.name = name;
}

} // namespace

QString MandateAuthorisationText()
{
    return QStringLiteral(
        "Ao subscrever esta autorização, está a autorizar o Credor a enviar instruções ao seu Banco para debitar a "
        "sua conta e o seu Banco a debitar a sua conta, de acordo com as instruções do Credor. Tem direito a ser "
        "reembolsado pelo seu Banco nos termos e condições acordados com o mesmo. O reembolso deve ser solicitado "
        "até um prazo de oito semanas, a contar da data do débito na sua conta.");
}

report::Layout MandateFormLayout(TDMDB &dm, qint64 mandate)
{
    const StatementSender creditor = FindStatementSender(dm);
    // An id of 0 or less skips the lookup. A missing mandate leaves `m` default-built, so its
    // reference, debtor name, IBAN and BIC print empty.
    const std::optional<Mandate> found = mandate > 0 ? FindMandate(dm, mandate) : std::nullopt;
    const Mandate m = found.value_or(Mandate{});
    StatementMember debtor;
    // The debtor's address comes from the member record only for a found mandate; a member not
    // found leaves the address blank.
    if (found)
        debtor = FindStatementMember(dm, m.member).value_or(StatementMember{});

    const QString title = QStringLiteral("Autorização de Débito Directo SEPA");
    // The document title carries " - reference" only when a mandate was found.
    report::Layout layout = reports::NewLayout(found ? title + QStringLiteral(" - ") + m.reference : title,
                                               QStringLiteral("Ficha de Impressão - ") + title);
    const double width = layout.printableWidth();
    reports::AddTitle(layout, title, 16);

    // Every element goes into one title band of height 240; that height is replaced by the
    // measured `top` at the end.
    Band &body = layout.add(BandKind::Title, 240);
    const Font font = reports::Verdana(9);
    // Each row advances `top` by its own height. A further 4 is added before a new part begins,
    // which is why a 7-high entry moves `top` by 11 when a heading follows.
    double top = 0;
    AddEntry(body, QRectF(0, top, width, 7), 48, QStringLiteral("Referência da autorização:"), m.reference,
             QStringLiteral("referencia"));
    top += 11;

    AddPartHeading(body, top, width, QStringLiteral("Credor"));
    top += 8;
    AddEntry(body, QRectF(0, top, width, 7), 40, QStringLiteral("Nome:"), creditor.name, QStringLiteral("credor_nome"));
    top += 7;
    AddEntry(body, QRectF(0, top, width, 15), 40, QStringLiteral("Morada:"),
             AddressLines(creditor.address, creditor.postalCode, creditor.town), QStringLiteral("credor_morada"), true);
    top += 15;
    AddEntry(body, QRectF(0, top, width, 7), 40, QStringLiteral("Identificador do credor:"), creditor.creditorId,
             QStringLiteral("credor_identificador"));
    top += 11;

    AddPartHeading(body, top, width, QStringLiteral("Devedor"));
    top += 8;
    AddEntry(body, QRectF(0, top, width, 7), 40, QStringLiteral("Nome:"), m.debtorName, QStringLiteral("devedor_nome"));
    top += 7;
    AddEntry(body, QRectF(0, top, width, 15), 40, QStringLiteral("Morada:"),
             AddressLines(debtor.address, debtor.postalCode, debtor.town), QStringLiteral("devedor_morada"), true);
    top += 15;
    // IBAN and BIC share one row, split 65 % and 35 % of the width. The BIC caption is only 12
    // wide.
    AddEntry(body, QRectF(0, top, width * 0.65, 7), 40, QStringLiteral("IBAN:"), IBANPrinted(m.iban),
             QStringLiteral("devedor_iban"));
    AddEntry(body, QRectF(width * 0.65, top, width * 0.35, 7), 12, QStringLiteral("BIC:"), m.bic,
             QStringLiteral("devedor_bic"));
    top += 11;

    // The type of payment as two boxes, the mandate's one marked.
    body.add(
        report::LabelElement(QRectF(0, top, 40, 6), QStringLiteral("Tipo de pagamento:"), reports::Verdana(8, true)));
    const struct {
        const char *type;
        const char *caption;
        double left;
    } types[] = {{MandateRecurrent, "Recorrente", 42}, {MandateOneOff, "Pontual", 92}};
    for (const auto &t : types) {
        body.add(report::BoxElement(QRectF(t.left, top + 1.2, 3.6, 3.6), QColor(Qt::white)));
        // The X is drawn only for a found mandate whose type equals the constant exactly; any
        // other type text marks neither box.
        if (found && m.type == QLatin1String(t.type)) {
            Element &mark = body.add(report::LabelElement(QRectF(t.left, top + 1.2, 3.6, 3.6), QStringLiteral("X"),
                                                          reports::Verdana(8, true), Qt::AlignCenter));
            mark.name = QStringLiteral("tipo_marcado");
        }
        body.add(report::LabelElement(QRectF(t.left + 5, top, 40, 6), QString::fromUtf8(t.caption), font));
    }
    top += 10;

    body.add(report::BlockElement(QRectF(0, top, width, 24), MandateAuthorisationText(), font)).name = QStringLiteral(
        "texto");
    top += 26;
    body.add(report::BlockElement(
        QRectF(0, top, width, 10),
        QStringLiteral("Os seus direitos estão explicados numa declaração que pode obter junto do seu "
                       "Banco."),
        reports::Verdana(8)));
    top += 14;

    // Place, date and signature, to be filled by hand.
    body.add(report::LabelElement(QRectF(0, top, 14, 6), QStringLiteral("Local:"), reports::Verdana(8, true)));
    body.add(Rule(14, 110, top + 5.5));
    body.add(report::LabelElement(QRectF(116, top, 12, 6), QStringLiteral("Data:"), reports::Verdana(8, true)));
    body.add(Rule(128, width, top + 5.5));
    // The signing date is printed over the date rule only when it is stored and valid; otherwise
    // the rule stays blank to be filled by hand.
    if (found && m.signedOn.isValid())
        body.add(report::LabelElement(QRectF(130, top, width - 130, 5), DateText(m.signedOn), font)).name =
            QStringLiteral("data_assinatura");
    top += 20;
    body.add(report::LabelElement(QRectF(0, top, 60, 6), QStringLiteral("Assinatura(s) do devedor:"),
                                  reports::Verdana(8, true)));
    body.add(Rule(60, width, top + 5.5));
    top += 14;
    body.add(Rule(60, width, top + 5.5));
    top += 12;
    body.add(report::BlockElement(
        QRectF(0, top, width, 10),
        QStringLiteral("Preencha, assine e devolva este impresso ao Credor. A assinatura deve ser a do "
                       "titular da conta."),
        reports::Verdana(7)));
    // The band ends 12 below the last text block, which is 10 high.
    body.height = top + 12;

    // The footer is added before the page count is set, so the count covers the finished layout.
    reports::AddPageFooter(layout);
    reports::SetPageCount(layout);
    return layout;
}
