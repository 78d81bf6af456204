/*
 * Lays out the three payment boards as report bands. The monthly board is landscape, with two
 * lines per member (owed and paid in each month) plus totals. The annual board is portrait, with
 * one line per member: a tick box, the annual due and a blank date cell. The blank board is
 * landscape, with an empty month grid to fill by hand. The monthly and annual boards read
 * RxQuadroContas, which FillPaymentBoard must have filled beforehand, and take their titles from
 * the values it kept. The blank board reads the current activity's enrolments directly. The month
 * columns, the rules between them and the headings all derive from the same constants, so the grid
 * lines up from band to band.
 */
#include "reports/payment_board_reports.h"

#include "data/data_module.h"
#include "domain/calendar_names.h"
#include "platform/dataset/dataset.h"
#include "reports/payment_board_data.h"
#include "reports/report_bands.h"

#include <iterator>

namespace reports {

using report::Band;
using report::BandKind;
using report::Element;
using report::ElementKind;
using report::Font;

namespace {

const QString Caption = QStringLiteral("Ficha de Impressão - Quadro de Pagamento de Quotas");
const QString TitleText = QStringLiteral("Quadro de Pagamento de Quotas");
// The prefixes of the board's column names: each is joined with "_divida" or "_pago" to name a
// month's cells.
const char *const Months[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Month m starts at 53.2 + 17.2·m, e.g. DEZ (m = 11) at 242.4, ending at 258.3, just inside the
// last rule.
constexpr double MonthLeft = 53.2, MonthStep = 17.2, MonthWidth = 15.9;
// The rules fall every MonthStep from FirstRule: 52.4 + 12 × 17.2 = 258.8 = LastRule, so there are
// 13 rules framing the 12 months. The totals start 0.8 after the last rule.
constexpr double FirstRule = 52.4, LastRule = 258.8, TotalsLeft = 259.6;
constexpr double LandscapeWidth = 277.0, PortraitWidth = 190.0;

Element Text(ElementKind kind, const QRectF &rect, const Font &font, Qt::Alignment align)
{
    return report::TextElement(kind, rect, font, align);
}

Element Label(const QRectF &rect, const QString &text, const Font &font, Qt::Alignment align = Qt::AlignCenter)
{
    return report::LabelElement(rect, text, font, align);
}

Element Field(const QRectF &rect, const QString &field, const Font &font, Qt::Alignment align = Qt::AlignCenter)
{
    // No data set is given here; the detail band's own data supplies the field.
    return report::FieldElement(rect, nullptr, field, font, align);
}

Element Box(const QRectF &rect, const QColor &fill)
{
    Element e;
    e.kind = ElementKind::Rectangle;
    e.rect = rect;
    e.fill = fill;
    return e;
}

// A cell framed in the border's colour.
Element &AddCell(Band &band, const QRectF &rect, const QColor &fill, const QColor &border)
{
    Element e = Box(rect, fill);
    e.frame = true;
    e.penMm = 0.15;
    e.lineColor = border;
    return band.add(e);
}

Element Rule(const QPointF &from, const QPointF &to, double pen = 0.15)
{
    Element e;
    e.kind = ElementKind::Line;
    e.rect = QRectF(from, to);
    e.penMm = pen;
    return e;
}

// The vertical rules between the name and the month cells.
void AddMonthRules(Band &band, double top, double bottom)
{
    // The 1e-6 margin keeps the last rule at 258.8, which repeated adding of 17.2 could otherwise
    // overshoot by a rounding error and drop.
    for (double x = FirstRule; x <= LastRule + 1e-6; x += MonthStep)
        band.add(Rule(QPointF(x, top), QPointF(x, bottom)));
}

// The board's landscape page: the footer's page number near the middle and
// "Processado por Computador" at the right edge.
void SpreadFooter(report::Layout &layout)
{
    Band &footer = AddPageFooter(layout);
    // (277 − 190) / 2 = 43.5, the offset that takes the middle of a 190-wide page (95) to the
    // middle of a 277-wide one (138.5).
    const double shift = (LandscapeWidth - PortraitWidth) / 2;
    for (Element &e : footer.elements) {
        if (e.name == QLatin1String("pagina") || e.name == QLatin1String("n_paginas"))
            e.rect.translate(shift, 0);
        else if (e.text == QLatin1String("Processado por Computador"))
            e.rect.moveRight(LandscapeWidth);
    }
}

report::Layout NewBoard(const QString &title, const QString &caption, QPageLayout::Orientation orientation)
{
    report::Layout layout = NewLayout(title, caption);
    layout.orientation = orientation;
    AddAssociationHeading(layout, DM()->ztAssociacao);
    return layout;
}

// The board's title, centred: "Quadro de Pagamento de Quotas - <activity>
// - <year>", from the last board filled (the rows' year first); a board
// through an earlier month than December says so ("2025 (até Março)").
Element FilledBoardTitle(const QRectF &rect, const Font &font)
{
    Element e = Text(ElementKind::Field, rect, font, Qt::AlignCenter);
    e.name = QStringLiteral("titulo");
    // Recomputed at print time, so the title reflects the fill done just before printing; the row
    // argument is unused.
    e.compute = [](int) {
        ds::DataSet *board = DM()->RxQuadroContas;
        // The year comes from the first row when there is one, otherwise from the stored year, and
        // is empty before any fill.
        const QString year = board->isActive() && board->rowCount() > 0 ? board->displayText(0, QStringLiteral("ano"))
                             : PaymentBoardYear() > 0                   ? QString::number(PaymentBoardYear())
                                                                        : QString();
        // The month limit is only added next to a year, so a board with no year shows no "(até
        // …)".
        const QString through = PaymentBoardLastMonth() < 12 && !year.isEmpty()
                                    ? QStringLiteral(" (até %1)").arg(MonthName(PaymentBoardLastMonth()))
                                    : QString();
        QStringList parts{TitleText};
        // Empty parts are skipped: with no activity name and year 2025, the title is "Quadro de
        // Pagamento de Quotas - 2025".
        for (const QString &part : {PaymentBoardActivity(), year + through})
            if (!part.isEmpty())
                parts << part;
        return parts.join(QStringLiteral(" - "));
    };
    return e;
}

// "SÓCIO NOME", the twelve months and "TOTAIS" on a shaded strip.
void AddMonthHeadings(Band &band, double top, const QColor &shade, bool totals = true)
{
    const double height = 4.8;
    // The shaded strip is added first, so the labels and rules added after it are drawn over it.
    band.add(Box(QRectF(0, top, LandscapeWidth, height), shade));
    const Font font = Arial(9, true);
    band.add(Label(QRectF(0.3, top, 51.6, height), QStringLiteral("SÓCIO NOME"), font));
    for (int m = 0; m < 12; ++m)
        band.add(
            Label(QRectF(MonthLeft + m * MonthStep, top, MonthWidth, height), QString::fromLatin1(Months[m]), font));
    if (totals)
        band.add(Label(QRectF(TotalsLeft, top, 17.2, height), QStringLiteral("TOTAIS"), font));
    AddMonthRules(band, top, top + height);
}

} // namespace

report::Layout MonthlyPaymentBoard(ds::DataSet *)
{
    report::Layout layout = NewBoard(QStringLiteral("Quadro de Pagamento de Quotas"), Caption, QPageLayout::Landscape);
    // The title band holds both the title and the column headings, at 12.7 below its top.
    Band &title = layout.add(BandKind::Title, 17.7);
    title.add(FilledBoardTitle(QRectF(1.6, 4.5, 275.7 - 1.6, 7.0), Arial(16)));
    AddMonthHeadings(title, 12.7, QColor(0xF0, 0xF0, 0xF0));

    Band &detail = layout.add(BandKind::Detail, 12.2);
    detail.data = DM()->RxQuadroContas;
    const double line1 = 1.1, line2 = 6.9, lineHeight = 4.6;
    // The shade sits behind the second (paid) line across the month columns only: from 6.4, 5.2
    // high, 206.4 wide.
    detail.add(Box(QRectF(FirstRule, line2 - 0.5, LastRule - FirstRule, lineHeight + 0.6), QColor(0xF8, 0xF8, 0xF8)));
    // The totals shade spans both lines, from 0.6 down to 12.1, just inside the 12.2 band.
    detail.add(Box(QRectF(TotalsLeft, line1 - 0.5, 16.7, 2 * lineHeight + 2.3), QColor(0xF5, 0xF5, 0xF5)));
    detail.add(Field(QRectF(1.1, line1, 50.5, lineHeight), QStringLiteral("socio_nome"), Arial(8),
                     Qt::AlignLeft | Qt::AlignVCenter));
    for (int m = 0; m < 12; ++m) {
        const double left = MonthLeft + m * MonthStep;
        // The field names match RxQuadroContas' columns, e.g. "JAN_divida" and "JAN_pago"; owed is
        // in dark red on the upper line and paid in green on the lower one.
        Element &owed = detail.add(Field(QRectF(left, line1, MonthWidth, lineHeight),
                                         QString::fromLatin1(Months[m]) + QStringLiteral("_divida"), Arial(8)));
        owed.textColor = QColor(0x80, 0x00, 0x00);
        Element &paid = detail.add(Field(QRectF(left, line2, MonthWidth, lineHeight),
                                         QString::fromLatin1(Months[m]) + QStringLiteral("_pago"), Arial(8)));
        paid.textColor = QColor(0x00, 0x80, 0x00);
    }
    detail.add(Field(QRectF(TotalsLeft, line1, 16.7, lineHeight), QStringLiteral("Total_divida"), Arial(8)));
    detail.add(Field(QRectF(TotalsLeft, line2, 16.7, lineHeight), QStringLiteral("Total_pago"), Arial(8)));
    AddMonthRules(detail, 0, detail.height);
    // Placed 0.1 above the band's bottom so its 0.2 pen stays inside the band and separates
    // members.
    detail.add(Rule(QPointF(0, detail.height - 0.1), QPointF(LandscapeWidth, detail.height - 0.1), 0.2));

    SpreadFooter(layout);
    return layout;
}

report::Layout AnnualPaymentBoard(ds::DataSet *)
{
    report::Layout layout = NewBoard(QStringLiteral("Quadro de Pagamento de Quotas"), Caption, QPageLayout::Portrait);
    Band &title = layout.add(BandKind::Title, 16.4);
    title.add(FilledBoardTitle(QRectF(0.8, 4.0, 189.4 - 0.8, 6.0), Arial(14, true)));
    // These header cells use the same column edges (7.4, 26.2, 46.8, 120.7) as the detail cells
    // below, so the grid lines continue.
    const double top = 10.6, height = 5.2;
    const QColor shade(0xE6, 0xE6, 0xE6), light(0xF8, 0xF8, 0xF8), border(0x64, 0x64, 0x64);
    AddCell(title, QRectF(0, top, PortraitWidth, height), shade, border);
    AddCell(title, QRectF(0, top, 7.4, height), light, border);
    const Font bold = Arial(9, true);
    title.add(Label(QRectF(8.7, top, 15.9, height), QStringLiteral("Quota €"), bold));
    title.add(Label(QRectF(27.5, top, 18.0, height), QStringLiteral("Pag. Data"), bold));
    title.add(Label(QRectF(47.6, top, 72.5, height), QStringLiteral("SÓCIO NOME"), bold));
    for (double x : {26.2, 46.8, 120.7}) {
        Element rule = Rule(QPointF(x, top), QPointF(x, top + height));
        rule.lineColor = border;
        title.add(rule);
    }

    Band &detail = layout.add(BandKind::Detail, 6.3);
    detail.data = DM()->RxQuadroContas;
    const double h = detail.height;
    // Side by side cells: the tick box's, the amount's, the payment date's,
    // the name's and an empty one to the right edge.
    const double edges[] = {0, 7.4, 26.2, 46.8, 120.7, PortraitWidth};
    // Six edges give five cells; only the first (tick) cell uses the light fill.
    for (int i = 0; i + 1 < int(std::size(edges)); ++i)
        AddCell(detail, QRectF(edges[i], 0, edges[i + 1] - edges[i], h), i == 0 ? light : QColor(Qt::white), border);
    // The tick box is a 4.8 square centred in the 7.4-wide first cell (1.3 to 6.1), named "visto".
    AddCell(detail, QRectF(1.3, 1.1, 4.8, 4.8), QColor(Qt::white), border).name = QStringLiteral("visto");
    detail.add(
        Field(QRectF(8.2, 0, 17.2, h), QStringLiteral("JAN_divida"), Arial(8), Qt::AlignRight | Qt::AlignVCenter));
    detail.add(
        Field(QRectF(47.6, 0, 72.5, h), QStringLiteral("socio_nome"), Arial(8), Qt::AlignLeft | Qt::AlignVCenter));

    // Portrait, so the footer keeps its own layout and needs no SpreadFooter.
    AddPageFooter(layout);
    return layout;
}

report::Layout BlankPaymentBoard(ds::DataSet *)
{
    report::Layout layout = NewBoard(QStringLiteral("Quadro de Pagamento de Quotas (Simples)"),
                                     QStringLiteral("Ficha de Impressão - Quadro de Pagamento de Quotas (Simples)"),
                                     QPageLayout::Landscape);
    Band &title = layout.add(BandKind::Title, 17.5);
    // The current activity's name, and a blank for the year written by hand.
    Element heading = Text(ElementKind::Field, QRectF(0, 4.0, LandscapeWidth, 7.0), Arial(16), Qt::AlignCenter);
    heading.name = QStringLiteral("titulo");
    // Reads ztModalidade's current row when printed; with no name the activity part and its
    // separator are left out.
    heading.compute = [](int) {
        const QString activity = DM()->ztModalidade->value(QStringLiteral("nome")).toString();
        return TitleText + (activity.isEmpty() ? QString() : QStringLiteral(" - ") + activity) +
               QStringLiteral(" - Ano ________");
    };
    title.add(heading);
    AddMonthHeadings(title, 12.4, QColor(0xE6, 0xE6, 0xE6));

    Band &detail = layout.add(BandKind::Detail, 6.1);
    // Unlike the other two boards, rows come straight from the enrolments, so no fill is needed.
    detail.data = DM()->ztModalidade_Socio;
    // Shades the totals column from LastRule (258.8) to the page edge (277), 18.2 wide, under the
    // rules added later.
    detail.add(Box(QRectF(LastRule, 0, LandscapeWidth - LastRule, detail.height), QColor(0xF5, 0xF5, 0xF5)));
    detail.add(
        Field(QRectF(1.3, 1.1, 50.5, 4.0), QStringLiteral("socio_nome"), Arial(8), Qt::AlignLeft | Qt::AlignVCenter));
    AddMonthRules(detail, 0, detail.height);
    // A rule above and below each line, drawn over the totals cell's shade.
    detail.add(Rule(QPointF(0, 0), QPointF(LandscapeWidth, 0)));
    detail.add(Rule(QPointF(0, detail.height), QPointF(LandscapeWidth, detail.height)));

    SpreadFooter(layout);
    return layout;
}

} // namespace reports
