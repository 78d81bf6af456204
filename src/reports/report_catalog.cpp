/*
 * Lets reports be made without windows. Each catalogue entry's build function first resets the
 * data module's table objects it reads with Plain, then moves them to the rows the choices name.
 * It checks that something exists to print and calls the same layout builder the windows use.
 * Choices that cannot be honoured throw ReportChoiceError with a Portuguese message saying what to
 * do. The option helpers turn an entry's needs and accepts bit masks into usage text. SetPageCount
 * must run before the layout is written so the footer shows the total, and RenderReportPdf does
 * both in that order.
 */
#include "reports/report_catalog.h"

#include "data/data_module.h"
#include "data/dues_removal.h"
#include "data/statement_data.h"
#include "domain/calendar_names.h"
#include "platform/dataset/dataset.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "receipts/receipt_table.h"
#include "reminders/statement.h"
#include "reports/consent_report.h"
#include "reports/payment_board_data.h"
#include "reports/payment_board_reports.h"
#include "reports/receipt_report.h"
#include "reports/report_builders.h"

#include <QSqlQuery>

namespace reports {

namespace {

// The filters the dues list's "Imprimir" puts on the enrolments.
const QString PaidFilter = QStringLiteral("divida=0");
const QString OwingFilter = QStringLiteral("divida<>0");

// Every refusal leaves through this throw, so code after a call to it never runs.
[[noreturn]] void Refuse(const QString &text) { throw ReportChoiceError(text); }

// A table object as start-up leaves it: every row in stored order. A row
// being typed is the user's to store first, as PrintReport says.
void Plain(ds::DataSet &t)
{
    // A closed table object is left as it is.
    if (!t.isActive())
        return;
    // Refuses rather than discarding or posting a pending edit. The message names the table by its
    // caption, or else by its name.
    if (t.isEditing())
        Refuse(QStringLiteral("Guarde primeiro os dados do registo (%1) e repita.")
                   .arg(t.caption().isEmpty() ? t.name() : t.caption()));
    // The flag, the filter text and the sort are each reset only when set, so a table that is
    // already plain is not touched.
    if (t.filtered())
        t.setFiltered(false);
    if (!t.filter().isEmpty())
        t.setFilter(QString());
    if (t.sortOrder() != ds::DataSet::Order::None)
        t.setSort(QString(), ds::DataSet::Order::None);
}

void RequireRows(const ds::DataSet &t, const QString &what)
{
    // A closed table counts as having nothing to print.
    if (!t.isActive() || t.isEmpty())
        Refuse(QStringLiteral("Não existem registos a imprimir: %1.").arg(what));
}

// The association's row, for the heading every report prints and for the
// table objects that hold only its rows; 0 when none is registered.
qint64 PlaceAssociation(TDMDB &dm)
{
    // Made plain before the row is looked up, so a filter left by a window cannot hide the
    // association.
    Plain(*dm.ztAssociacao);
    const qint64 id = dm.CurrentAssociationId();
    // With no association (id 0), the table stays wherever Plain left it.
    if (id != 0)
        TDMDB::ShowRow(*dm.ztAssociacao, id);
    return id;
}

[[noreturn]] void NoSuchActivity(qint64 activity)
{
    Refuse(QStringLiteral("A modalidade %1 não existe. Veja os códigos das modalidades na lista de modalidades do "
                          "Tesselmar.")
               .arg(activity));
}

// Whether the association has the activity (asked of the database).
bool KnownActivity(TDMDB &dm, qint64 activity)
{
    // Linear search over ActivityList's pairs, matching the id held in first.
    for (const auto &a : dm.ActivityList())
        if (a.first == activity)
            return true;
    return false;
}

// The activity's row and its enrolments, all of them.
void PlaceActivity(TDMDB &dm, qint64 activity)
{
    PlaceAssociation(dm);
    Plain(*dm.ztModalidade);
    // The id must be both in the list and found by ShowRow; either failure gives the same refusal.
    if (!KnownActivity(dm, activity) || !TDMDB::ShowRow(*dm.ztModalidade, activity))
        NoSuchActivity(activity);
    // The enrolments are made plain only after the activity's row is shown.
    Plain(*dm.ztModalidade_Socio);
}

void PlaceMember(TDMDB &dm, qint64 member)
{
    Plain(*dm.ztSocio);
    if (!TDMDB::ShowRow(*dm.ztSocio, member))
        Refuse(QStringLiteral("O sócio %1 não existe. Veja os códigos dos sócios na lista de sócios do Tesselmar.")
                   .arg(member));
}

// The board's year: the one chosen, else the newest year with dues, as the
// board window proposes it.
int BoardYear(TDMDB &dm, const ReportChoices &choices)
{
    if (choices.year != 0)
        return choices.year;
    // Only reached without --ano. For example, if DuesYears returns {2024, 2023}, 2024 is used; an
    // empty list refuses.
    const QList<int> years = DuesYears(dm._db);
    if (years.isEmpty())
        Refuse(QStringLiteral("O registo não tem quotas de nenhum ano; indique o ano com --ano."));
    return years.first();
}

// The board's activity: the one chosen, else the association's first, as
// the board window proposes it.
qint64 BoardActivity(TDMDB &dm, const ReportChoices &choices)
{
    if (choices.activity != 0)
        return choices.activity;
    const auto activities = dm.ActivityList();
    if (activities.isEmpty())
        Refuse(QStringLiteral("A associação não tem modalidades; registe uma no Tesselmar antes de imprimir o "
                              "quadro."));
    // The id of the first pair ActivityList returns.
    return activities.first().first;
}

report::Layout PaymentBoard(TDMDB &dm, const ReportChoices &choices, PaymentBoardKind kind)
{
    PlaceAssociation(dm);
    const qint64 activity = BoardActivity(dm, choices);
    // The activity is placed before the year is chosen, so an unknown activity refuses even when
    // no year of dues exists.
    PlaceActivity(dm, activity);
    const int year = BoardYear(dm, choices);
    // A missing --mes means 12, the whole year; for example, --mes 6 fills the board only up to
    // June.
    FillPaymentBoard(kind, *dm.ztModalidade_Socio, activity, year, choices.month != 0 ? choices.month : 12);
    // Both boards read the rows FillPaymentBoard just prepared, so they are given no table object.
    return kind == PaymentBoardKind::Annual ? AnnualPaymentBoard(nullptr) : MonthlyPaymentBoard(nullptr);
}

report::Layout EnrolmentList(TDMDB &dm, const ReportChoices &choices, const QString &enrolmentFilter)
{
    PlaceActivity(dm, choices.activity);
    // An empty filter lists every enrolment. PaidFilter keeps divida=0 and OwingFilter keeps
    // divida<>0.
    if (!enrolmentFilter.isEmpty()) {
        // As the dues list prints it; the filter stays until the next
        // report lifts it, since the layout reads the rows while it prints.
        dm.ztModalidade_Socio->setFilter(enrolmentFilter);
        dm.ztModalidade_Socio->setFiltered(true);
    }
    return ActivityMembersList(nullptr);
}

// The member's receipt in force, the newest of those that cover a due of
// the activity, year and month chosen (each only when given).
qint64 FindReceipt(TDMDB &dm, qint64 association, const ReportChoices &choices)
{
    QString name;
    {
        // Looks the member up only to name them in the refusal below, so an unknown member refuses
        // before any receipt query.
        QSqlQuery q = dm._db.exec(QStringLiteral("SELECT nome FROM socio WHERE id = ?"), {choices.member});
        if (!q.next())
            Refuse(QStringLiteral("O sócio %1 não existe. Veja os códigos dos sócios na lista de sócios do Tesselmar.")
                       .arg(choices.member));
        name = q.value(0).toString();
    }
    if (choices.activity != 0 && !KnownActivity(dm, choices.activity))
        NoSuchActivity(choices.activity);
    // MAX(h.id) picks the receipt with the highest id. COALESCE counts a null enabled as 0, and
    // only rows with enabled 0 qualify.
    QString sql = QStringLiteral("SELECT MAX(h.id) FROM recibo_header h WHERE h.id_socio = ? AND h.id_assoc = ? "
                                 "AND COALESCE(h.enabled, 0) = 0");
    // The binds must follow the order of the ? markers: member and association, then activity,
    // year and month as they are appended below.
    QVariantList binds{choices.member, association};
    QStringList dues;
    if (choices.activity != 0) {
        dues << QStringLiteral("q.id_modalidade = ?");
        binds << choices.activity;
    }
    if (choices.year != 0) {
        dues << QStringLiteral("q.ano = ?");
        binds << choices.year;
    }
    if (choices.month != 0) {
        dues << QStringLiteral("q.mes_num = ?");
        binds << choices.month;
    }
    // Each given choice adds one condition inside a single EXISTS over the receipt's details
    // joined to their dues. With none given, any qualifying receipt of the member counts. For
    // example, activity 3 and year 2024 give "q.id_modalidade = ? AND q.ano = ?" with binds
    // member, association, 3, 2024.
    if (!dues.isEmpty())
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM recibo_details d JOIN quotas_socios q ON q.id = d.id_quota "
                              "WHERE d.id_recibo = h.id AND ") +
               dues.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    QSqlQuery q = dm._db.exec(sql, binds);
    // MAX over no rows yields a single NULL, which toLongLong turns into 0, the not-found case.
    const qint64 receipt = q.next() ? q.value(0).toLongLong() : 0;
    if (receipt != 0)
        return receipt;
    // Builds the tail of the refusal from the choices. For example, month 3 and year 2024 give "
    // que cubra a quota de " followed by MonthName(3), " de 2024", and then the activity when one
    // is given.
    QString which;
    if (choices.month != 0 || choices.year != 0) {
        QStringList when;
        if (choices.month != 0)
            when << MonthName(choices.month);
        if (choices.year != 0)
            when << QString::number(choices.year);
        which += QStringLiteral(" que cubra a quota de ") + when.join(QStringLiteral(" de "));
    }
    if (choices.activity != 0)
        which += QStringLiteral(" da modalidade %1").arg(choices.activity);
    // The two-argument arg fills %2 and %3 in one pass, so a % sequence inside the member's name
    // is not taken as a marker.
    Refuse(QStringLiteral("O sócio %1 (%2) não tem nenhum recibo em vigor%3. Veja a lista de recibos do Tesselmar.")
               .arg(choices.member)
               .arg(name, which));
}

report::Layout Receipt(TDMDB &dm, const ReportChoices &choices, bool secondCopy)
{
    const qint64 association = PlaceAssociation(dm);
    // The receipt id comes from SQL first. The receipt table is then opened and made plain so that
    // ShowRow searches all its rows; a receipt missing from them refuses.
    const qint64 receipt = FindReceipt(dm, association, choices);
    OpenReceiptTable();
    ds::DataSet &receipts = ReceiptTable();
    Plain(receipts);
    if (!TDMDB::ShowRow(receipts, receipt))
        Refuse(QStringLiteral("O recibo %1 não foi encontrado na associação.").arg(receipt));
    return secondCopy ? ReceiptSecondCopySheet(nullptr) : ReceiptSheet(nullptr);
}

} // namespace

const QList<ReportOption> &ReportOptions()
{
    // This order sets the order in usages: activity, member, year, then month.
    static const QList<ReportOption> options{OptionActivity, OptionMember, OptionYear, OptionMonth};
    return options;
}

QString ReportOptionName(ReportOption option)
{
    switch (option) {
    case OptionYear:
        return QStringLiteral("--ano");
    case OptionMonth:
        return QStringLiteral("--mes");
    case OptionActivity:
        return QStringLiteral("--modalidade");
    case OptionMember:
        return QStringLiteral("--socio");
    }
    // Only for a value outside the enum.
    return QString();
}

QString ReportOptionValue(ReportOption option)
{
    switch (option) {
    case OptionYear:
        return QStringLiteral("A");
    case OptionMonth:
        return QStringLiteral("M");
    case OptionActivity:
    case OptionMember:
        return QStringLiteral("ID");
    }
    return QString();
}

const QList<CatalogReport> &ReportCatalog()
{
    // Receipts accept every option but need only the member.
    const unsigned receiptOptions = OptionMember | OptionActivity | OptionYear | OptionMonth;
    static const QList<CatalogReport> catalog{
        {QStringLiteral("associacao"), QStringLiteral("Ficha de Associação: os dados da associação."),
         QStringLiteral("TfmQRFichaAssociacao"), 0, 0,
         [](TDMDB &dm, const ReportChoices &) {
             PlaceAssociation(dm);
             // Checked after placing, so a closed or empty association table refuses instead of
             // printing an empty sheet.
             RequireRows(*dm.ztAssociacao, QStringLiteral("a associação ainda não foi registada"));
             return AssociationSheet(nullptr);
         }},
        {QStringLiteral("cargos"), QStringLiteral("Lista de Cargos dos órgãos sociais da associação."),
         QStringLiteral("TfmQRListaCargos"), 0, 0,
         [](TDMDB &dm, const ReportChoices &) {
             PlaceAssociation(dm);
             Plain(*dm.ztAssoc_Cargos);
             RequireRows(*dm.ztAssoc_Cargos, QStringLiteral("a associação não tem cargos registados"));
             return OfficersList(nullptr);
         }},
        {QStringLiteral("socios"), QStringLiteral("Lista de Sócios: todos os sócios, uma linha cada."),
         QStringLiteral("TfmQRListaSocios"), 0, 0,
         [](TDMDB &dm, const ReportChoices &) {
             PlaceAssociation(dm);
             Plain(*dm.ztSocio);
             RequireRows(*dm.ztSocio, QStringLiteral("não há sócios registados"));
             return MembersList(nullptr);
         }},
        {QStringLiteral("fichas-socios"), QStringLiteral("Ficha de Sócio de todos os sócios, uma a seguir à outra."),
         QStringLiteral("TfmQRFichaSocio"), 0, 0,
         [](TDMDB &dm, const ReportChoices &) {
             PlaceAssociation(dm);
             Plain(*dm.ztSocio);
             RequireRows(*dm.ztSocio, QStringLiteral("não há sócios registados"));
             // Starts the members on their first row, so that MemberSheet, given the table, prints
             // one sheet per row from the beginning.
             dm.ztSocio->first();
             return MemberSheet(dm.ztSocio);
         }},
        {QStringLiteral("ficha-socio"), QStringLiteral("Ficha de Sócio de um sócio."),
         QStringLiteral("TfmQRFichaSocio"), OptionMember, OptionMember,
         [](TDMDB &dm, const ReportChoices &c) {
             PlaceAssociation(dm);
             // PlaceMember refuses an unknown id. With null, MemberSheet prints the current
             // member, who is the one just shown.
             PlaceMember(dm, c.member);
             return MemberSheet(nullptr);
         }},
        {QStringLiteral("consentimentos"),
         QStringLiteral("Sócios sem Consentimento: os que não deram consentimento ao tratamento de dados ou não "
                        "responderam sobre imagens ou comunicações, com o que falta; os activos primeiro."),
         QStringLiteral("TfmQRSociosSemConsentimento"), 0, 0,
         [](TDMDB &dm, const ReportChoices &) {
             PlaceAssociation(dm);
             // Only the association is placed; the consent list reads the rest from the data
             // module itself.
             return MembersWithoutConsentList(dm);
         }},
        {QStringLiteral("socios-modalidade"),
         QStringLiteral("Lista de Sócios por Modalidade: os inscritos numa modalidade, com a dívida de cada um."),
         QStringLiteral("TfmQRListaSociosModalidades"), OptionActivity, OptionActivity,
         [](TDMDB &dm, const ReportChoices &c) { return EnrolmentList(dm, c, QString()); }},
        {QStringLiteral("quotas-pagas"),
         QStringLiteral("Lista de Sócios por Modalidade, só os que não devem nada (Listagem de Quotas, Quotas "
                        "Pagas)."),
         QStringLiteral("TfmQRListaSociosModalidades"), OptionActivity, OptionActivity,
         [](TDMDB &dm, const ReportChoices &c) { return EnrolmentList(dm, c, PaidFilter); }},
        {QStringLiteral("quotas-em-falta"),
         QStringLiteral("Lista de Sócios por Modalidade, só os que devem quotas (Listagem de Quotas, Quotas a "
                        "Pagar)."),
         QStringLiteral("TfmQRListaSociosModalidades"), OptionActivity, OptionActivity,
         [](TDMDB &dm, const ReportChoices &c) { return EnrolmentList(dm, c, OwingFilter); }},
        {QStringLiteral("quadro-pagamentos"),
         QStringLiteral("Quadro de Pagamento de Quotas de 12 meses: o devido e o pago em cada mês; com --mes, só "
                        "até esse mês. Sem --modalidade, a primeira; sem --ano, o mais recente com quotas."),
         QStringLiteral("TfmQRQuadroPagamentoQuotas"), 0, OptionActivity | OptionYear | OptionMonth,
         [](TDMDB &dm, const ReportChoices &c) { return PaymentBoard(dm, c, PaymentBoardKind::Monthly); }},
        {QStringLiteral("quadro-pagamentos-anual"),
         QStringLiteral("Quadro de Pagamento de Quotas de 1 ano: a quota anual de cada sócio. Sem --modalidade, a "
                        "primeira; sem --ano, o mais recente com quotas."),
         QStringLiteral("TfmQRQuadroPagamentoQuotasAnual"), 0, OptionActivity | OptionYear,
         [](TDMDB &dm, const ReportChoices &c) { return PaymentBoard(dm, c, PaymentBoardKind::Annual); }},
        {QStringLiteral("quadro-pagamentos-simples"),
         QStringLiteral("Quadro de Pagamento de Quotas em branco, para preencher à mão. Sem --modalidade, a "
                        "primeira."),
         QStringLiteral("TfmQRQuadroPagamentoQuotasSimples"), 0, OptionActivity,
         [](TDMDB &dm, const ReportChoices &c) {
             PlaceAssociation(dm);
             // The blank board fills nothing, so no year or month is chosen.
             PlaceActivity(dm, BoardActivity(dm, c));
             return BlankPaymentBoard(nullptr);
         }},
        {QStringLiteral("recibo"),
         QStringLiteral("Recibo de um sócio com o duplicado: o mais recente em vigor, ou o que cobre a quota da "
                        "modalidade, ano e mês indicados."),
         QStringLiteral("TfmQRFichaRecibo"), OptionMember, receiptOptions,
         [](TDMDB &dm, const ReportChoices &c) { return Receipt(dm, c, false); }},
        {QStringLiteral("recibo-2via"),
         QStringLiteral("O mesmo recibo impresso de novo, marcado \"2ª via\" (como na lista de recibos)."),
         QStringLiteral("TfmQRFichaRecibo2Via"), OptionMember, receiptOptions,
         [](TDMDB &dm, const ReportChoices &c) { return Receipt(dm, c, true); }},
        {QStringLiteral("extrato"),
         QStringLiteral("Extrato de Quotas de um sócio: as quotas vencidas por pagar, o total e como pagar; com "
                        "--modalidade, só as dessa modalidade."),
         QStringLiteral("TfmQRExtratoQuotas"), OptionMember, OptionMember | OptionActivity,
         [](TDMDB &dm, const ReportChoices &c) {
             PlaceAssociation(dm);
             // The member is checked through the statement's own lookup, then the activity when
             // one is given, before the layout is built.
             if (!FindStatementMember(dm, c.member))
                 Refuse(QStringLiteral("O sócio %1 não existe. Veja os códigos dos sócios na lista de sócios do "
                                       "Tesselmar.")
                            .arg(c.member));
             if (c.activity != 0 && !KnownActivity(dm, c.activity))
                 NoSuchActivity(c.activity);
             return StatementLayout(dm, c.member, c.activity);
         }},
    };
    return catalog;
}

const CatalogReport *FindCatalogReport(const QString &name)
{
    // Exact, case-sensitive match; if names were duplicated, the first entry would win.
    for (const CatalogReport &r : ReportCatalog())
        if (r.name == name)
            return &r;
    return nullptr;
}

QString CatalogReportOptions(const CatalogReport &report)
{
    // Those needed first, then those that may be given.
    QStringList needed, optional;
    for (ReportOption option : ReportOptions()) {
        const QString text = ReportOptionName(option) + QLatin1Char(' ') + ReportOptionValue(option);
        // An option that is both needed and accepted is listed once, as needed. For example, needs
        // Activity and accepts Activity|Year gives "--modalidade ID [--ano A]".
        if (report.needs & option)
            needed << text;
        else if (report.accepts & option)
            optional << QLatin1Char('[') + text + QLatin1Char(']');
    }
    return (needed + optional).join(QLatin1Char(' '));
}

int SetPageCount(report::Layout &layout)
{
    // A layout without the n_paginas label gets no count, and the function returns 0.
    report::Element *label = layout.element(QStringLiteral("n_paginas"));
    if (!label)
        return 0;
    const int pages = report::CountPages(layout);
    // Set after counting, so the count itself is made with the label still empty.
    label->text = QStringLiteral(" / ") + QString::number(pages);
    return pages;
}

bool RenderReportPdf(report::Layout &layout, const QString &path)
{
    // The count is ignored here; 0 only means the layout has no such label.
    SetPageCount(layout);
    return report::WritePdf(layout, path);
}

} // namespace reports
