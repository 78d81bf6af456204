/*
 * Builds one member's statement of owed dues as a report layout, writes it to PDF, and builds the
 * reminder letters from the same data. StatementOf reads the member once into a shared Statement.
 * The layout's rowsFor and compute lambdas capture that Statement, so it stays alive for as long
 * as the layout does. BuildStatementLayout stacks the association heading, the statement heading,
 * the dues table and the page footer. LetterLayout puts the letter's top and end around the same
 * dues table. Each public function catches ds::DbError and hands its message back through `error`
 * as a false or empty result.
 */
#include "reminders/statement.h"

#include "data/data_module.h"
#include "data/reminder_register.h"
#include "data/statement_data.h"
#include "domain/calendar_names.h"
#include "domain/identity.h"
#include "domain/money.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/format.h"
#include "platform/prompt/progress.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "reminders/letter_page.h"
#include "reports/report_bands.h"
#include "reports/report_catalog.h"

#include <QDate>
#include <QFileInfo>

#include <memory>

using report::Band;
using report::BandKind;
using report::Element;
using report::ElementKind;
using report::Font;

namespace {

// Everything one member's statement or letter prints, read once; the
// layout's functions share it, so it lives as long as the layout.
struct Statement {
    StatementMember member;
    StatementSender sender;
    QList<OwedDue> dues;
    // Stays 0 when StatementLayout makes a statement for a member it could not find; dues is then
    // empty too, so AddDues prints the nothing-owed line.
    qint64 totalCents = 0;
};

// The member's statement of `dues`; null when there is no such member.
std::shared_ptr<const Statement> StatementOf(TDMDB &dm, qint64 member, const StatementSender &sender,
                                            QList<OwedDue> dues)
{
    // An empty result becomes null, and each caller decides what that means: StatementLayout
    // prints an empty statement, LayOutStatement reports an error, and WriteLettersPdf skips the
    // member.
    const std::optional<StatementMember> found = FindStatementMember(dm, member);
    if (!found)
        return nullptr;
    auto s = std::make_shared<Statement>();
    s->member = *found;
    s->sender = sender;
    s->dues = std::move(dues);
    // Summed from s->dues, because the `dues` parameter has just been moved from.
    s->totalCents = OwedTotalCents(s->dues);
    return s;
}

// The member's statement of what it owes now.
std::shared_ptr<const Statement> ReadStatement(TDMDB &dm, qint64 member, qint64 activity, const StatementSender &sender)
{
    // `activity` is passed to MemberOwedDues unchanged; per the header, 0 means dues of every
    // activity.
    return StatementOf(dm, member, sender, MemberOwedDues(dm, member, activity));
}

// Converts cents to money with FromCents and prints it with EuroText, so every amount on the
// statement goes through the same formatting.
QString Euros(qint64 cents) { return EuroText(FromCents(cents)); }

// The member's number where the statement names them: codigo_interno, or
// the register's id when it has none.
QString MemberNumber(const StatementMember &m) { return m.code.isEmpty() ? QString::number(m.id) : m.code; }

// The reference a member writes on a transfer so the treasurer knows whose
// it is.
QString PaymentReference(const StatementMember &m) { return QStringLiteral("Sócio ") + MemberNumber(m); }

// How to pay, a line each: the account and the reference to write on the
// transfer, or the club's office when no account is given.
QString HowToPay(const Statement &s)
{
    // Built once and used by both wordings below.
    const QString reference = PaymentReference(s.member);
    // With no IBAN there is only the office to pay at, so the transfer lines are left out.
    if (s.sender.iban.isEmpty())
        return QStringLiteral("Pode pagar na sede da associação.\nReferência a indicar: %1").arg(reference);
    return QStringLiteral("Por transferência bancária para o IBAN %1\nReferência a indicar na transferência: %2\n"
                          "Também pode pagar na sede da associação.")
        .arg(IBANPrinted(s.sender.iban), reference);
}

// The due's own month name wins; an empty one falls back to MonthName of its month number.
QString MonthText(const OwedDue &d) { return d.monthName.isEmpty() ? MonthName(d.month) : d.monthName; }

// The columns of the owed dues, fitted to the width: the activity takes
// what the others leave.
struct Column {
    QString heading;
    double width;
    Qt::Alignment align;
};

// Returns each column's left edge with the column. For example, a width of 190 leaves 190 -
// (14+24+26+26+26) = 74 for the activity, giving left edges 0, 74, 88, 112, 138 and 164, and the
// last column ends at 190.
QList<std::pair<double, Column>> DueColumns(double width)
{
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter,
                        centre = Qt::AlignCenter;
    const QList<Column> fixed{{QStringLiteral("Ano"), 14, centre},
                              {QStringLiteral("Mês"), 24, left},
                              {QStringLiteral("Valor"), 26, right},
                              {QStringLiteral("Pago"), 26, right},
                              {QStringLiteral("Em dívida"), 26, right}};
    double rest = width;
    for (const Column &c : fixed)
        rest -= c.width;
    QList<std::pair<double, Column>> out;
    double x = 0;
    // The activity column goes first at x = 0, so the list's order matches DueCell's indices 0 to
    // 5.
    out.append({x, Column{QStringLiteral("Modalidade"), rest, left}});
    x += rest;
    for (const Column &c : fixed) {
        out.append({x, c});
        x += c.width;
    }
    return out;
}

// `column` follows the order of DueColumns: 0 activity, 1 year, 2 month, 3 amount, 4 paid, and
// anything else the remaining amount.
QString DueCell(const OwedDue &d, int column)
{
    switch (column) {
    case 0:
        return d.activity;
    case 1:
        return QString::number(d.year);
    case 2:
        return MonthText(d);
    case 3:
        return Euros(d.amountCents);
    case 4:
        return Euros(d.paidCents);
    default:
        return Euros(d.remainingCents);
    }
}

// The owed dues as a table with its headings on every page (each page
// names the member), the total, and how to pay; or that nothing is owed.
void AddDues(report::Layout &layout, const std::shared_ptr<const Statement> &s)
{
    const double width = layout.printableWidth();
    const Font font = reports::Verdana(8), bold = reports::Verdana(8, true);
    // With no dues, one summary band is the whole table part: there are no headings, no lines and
    // no total.
    if (s->dues.isEmpty()) {
        Band &none = layout.add(BandKind::Summary, 14);
        Element &e = none.add(report::LabelElement(QRectF(0, 4, width, 6), QStringLiteral("Não há quotas em dívida."),
                                                   reports::Verdana(10, true)));
        e.name = QStringLiteral("sem_divida");
        return;
    }
    const auto columns = DueColumns(width);

    // Height 13 holds the title line (1 to 6) and the grey heading boxes (7 to 13).
    Band &headings = layout.add(BandKind::ColumnHeader, 13);
    headings
        .add(report::LabelElement(
            QRectF(0, 1, width, 5),
            QStringLiteral("Quotas em dívida de %1 (sócio n.º %2)").arg(s->member.name, MemberNumber(s->member)), bold))
        .name = QStringLiteral("quotas_de");
    for (const auto &[left, c] : columns) {
        headings.add(report::BoxElement(QRectF(left, 7, c.width, 6), QColor(220, 220, 220)));
        // Text is inset 0.8 on each side of its box, hence width - 1.6; the body cells below use
        // the same inset so headings and values line up.
        headings.add(report::LabelElement(QRectF(left + 0.8, 7, c.width - 1.6, 6), c.heading, bold, Qt::AlignCenter));
    }

    // One line per due: the detail band prints once, its sub-detail once per due.
    layout.add(BandKind::Detail, 0);
    // rowsFor ignores the master row and returns 0 to n-1. For example, 3 dues give {0, 1, 2}, and
    // so three lines.
    Band &line = layout.add(BandKind::SubDetail, 5.5);
    line.rowsFor = [s](int) {
        QList<int> rows(s->dues.size());
        for (int i = 0; i < rows.size(); ++i)
            rows[i] = i;
        return rows;
    };
    int index = 0;
    for (const auto &[left, c] : columns) {
        line.add(report::BoxElement(QRectF(left, 0, c.width, line.height), QColor()));
        Element e = report::TextElement(ElementKind::Field, QRectF(left + 0.8, 0, c.width - 1.6, line.height), font,
                                        c.align);
        e.name = QStringLiteral("quota_%1").arg(index);
        // `index` is captured by value so each field keeps its own column. Capturing `s` keeps the
        // Statement alive. A row outside the dues prints empty.
        e.compute = [s, index](int row) {
            return row >= 0 && row < s->dues.size() ? DueCell(s->dues[row], index) : QString();
        };
        line.add(e);
        ++index;
    }

    // Height 31 holds the total row (0 to 6.5), the "Como pagar" heading (10 to 15) and the
    // payment block (15 to 29).
    Band &summary = layout.add(BandKind::Summary, 31);
    // The last column is "Em dívida". Its left edge (164 at width 190) splits the label box from
    // the total box, so the total sits under the remaining amounts.
    const auto &[owedLeft, owed] = columns.last();
    summary.add(report::BoxElement(QRectF(0, 0, owedLeft, 6.5), QColor(240, 240, 240)));
    summary.add(report::LabelElement(QRectF(0.8, 0, owedLeft - 1.6, 6.5), QStringLiteral("Total em dívida"),
                                     reports::Verdana(9, true), Qt::AlignRight | Qt::AlignVCenter));
    summary.add(report::BoxElement(QRectF(owedLeft, 0, owed.width, 6.5), QColor(240, 240, 240)));
    summary
        .add(report::LabelElement(QRectF(owedLeft + 0.8, 0, owed.width - 1.6, 6.5), Euros(s->totalCents),
                                  reports::Verdana(9, true), Qt::AlignRight | Qt::AlignVCenter))
        .name = QStringLiteral("total");
    summary.add(report::LabelElement(QRectF(0, 10, width, 5), QStringLiteral("Como pagar"), bold));
    summary.add(report::BlockElement(QRectF(0, 15, width, 14), HowToPay(*s), font)).name = QStringLiteral("como_pagar");
}

// The statement's own part under the association heading: its title, the
// member and the date.
void AddStatementHeading(report::Layout &layout, const Statement &s)
{
    reports::AddTitle(layout, QStringLiteral("Extrato de Quotas"));
    Band &who = layout.add(BandKind::Title, 30);
    const Font font = reports::Verdana(9), bold = reports::Verdana(9, true);
    who.add(report::LabelElement(QRectF(0, 1, 24, 5), QStringLiteral("Sócio n.º:"), bold));
    who.add(report::LabelElement(QRectF(24, 1, 60, 5), MemberNumber(s.member), font)).name = QStringLiteral(
        "socio_numero");
    // The date is the day the layout is built; 120 + 70 puts its right edge at 190.
    who.add(report::LabelElement(QRectF(120, 1, 70, 5), QStringLiteral("Data: ") + DateText(QDate::currentDate()), font,
                                 Qt::AlignRight | Qt::AlignVCenter));
    who.add(report::LabelElement(QRectF(0, 6.5, 24, 5), QStringLiteral("Nome:"), bold));
    who.add(report::LabelElement(QRectF(24, 6.5, 166, 5), s.member.name, font)).name = QStringLiteral("socio_nome");
    who.add(report::LabelElement(QRectF(0, 12, 24, 5), QStringLiteral("Morada:"), bold));
    // AddressLines joins the address parts, so the block is 16 tall to hold several lines.
    const QString address = AddressLines(s.member.address, s.member.postalCode, s.member.town);
    who.add(report::BlockElement(QRectF(24, 12.6, 166, 16), address, font)).name = QStringLiteral("socio_morada");
}

// Has no association heading and no page footer: AddLetterTop places the sender, the member's
// address, the subject, the opening and the logo, and AddLetterEnd closes with the payment
// reference.
report::Layout LetterLayout(const std::shared_ptr<const Statement> &s, const ReminderText &text, const QImage &logo)
{
    report::Layout layout = NewLetterLayout(text.subject, QStringLiteral("Avisos de Quotas"));
    AddLetterTop(layout, s->sender, s->member, text.subject, text.opening, logo);
    AddDues(layout, s);
    AddLetterEnd(layout, s->sender, PaymentReference(s->member));
    return layout;
}

QString WriteError(const QString &file, const QString &why)
{
    // Names only the file, not its folder.
    return QStringLiteral("Não foi possível escrever o ficheiro %1: %2").arg(QFileInfo(file).fileName(), why);
}

} // namespace

namespace {

// Shared by StatementLayout and LayOutStatement, so the preview and the written PDF get the same
// layout.
report::Layout BuildStatementLayout(TDMDB &dm, const std::shared_ptr<const Statement> &s)
{
    report::Layout layout = reports::NewLayout(QStringLiteral("Extrato de Quotas - ") + s->member.name,
                                               QStringLiteral("Ficha de Impressão - Extrato de Quotas"));
    reports::AddAssociationHeading(layout, dm.ztAssociacao);
    AddStatementHeading(layout, *s);
    AddDues(layout, s);
    reports::AddPageFooter(layout);
    return layout;
}

} // namespace

report::Layout StatementLayout(TDMDB &dm, qint64 member, qint64 activity)
{
    // The sender is read again on every call.
    std::shared_ptr<const Statement> s = ReadStatement(dm, member, activity, FindStatementSender(dm));
    if (!s) { // no such member: a statement of nothing owed
        auto none = std::make_shared<Statement>();
        // The code is left empty, so MemberNumber prints the requested id. For example, member 57
        // shows as "57".
        none->member.id = member;
        s = none;
    }
    report::Layout layout = BuildStatementLayout(dm, s);
    reports::SetPageCount(layout); // ready for the preview as it is
    return layout;
}

bool WriteStatementPdf(TDMDB &dm, qint64 member, const QString &file, QString *error, qint64 activity)
{
    try {
        // The sender and the dues are read here, before LayOutStatement runs, so a DbError from
        // either is caught by this function's handler.
        const std::optional<report::LaidOutPages> pages = LayOutStatement(dm, member, FindStatementSender(dm),
                                                                          MemberOwedDues(dm, member, activity), error);
        // When there are no pages, LayOutStatement has already filled `error`, and this returns
        // false without writing.
        return pages && WriteStatementPages(*pages, file, error);
    } catch (const ds::DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

std::optional<report::LaidOutPages> LayOutStatement(TDMDB &dm, qint64 member, const StatementSender &sender,
                                                    const QList<OwedDue> &dues, QString *error)
{
    try {
        // The caller's sender and dues are used as given; only the member is read from the
        // register.
        const std::shared_ptr<const Statement> s = StatementOf(dm, member, sender, dues);
        if (!s) {
            if (error)
                *error = QStringLiteral("O sócio %1 não existe.").arg(member);
            return std::nullopt;
        }
        report::Layout layout = BuildStatementLayout(dm, s);
        reports::SetPageCount(layout);
        // LayOutWhole lays out every page now, so the writing step needs no layout afterwards.
        return report::LayOutWhole(layout);
    } catch (const ds::DbError &e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

bool WriteStatementPages(const report::LaidOutPages &pages, const QString &file, QString *error)
{
    // WritePagesPdf gives only success or failure, so the message states a general reason.
    if (report::WritePagesPdf(pages, file))
        return true;
    if (error)
        *error = WriteError(file, QStringLiteral("a pasta não aceita o ficheiro."));
    return false;
}

bool WriteLettersPdf(TDMDB &dm, const QList<qint64> &members, int level, const QString &file, WorkProgress *progress,
                     QString *error, qint64 activity)
{
    try {
        // The text, the sender and the logo are read once and shared by every letter.
        const ReminderText text = ReminderLevelText(dm, level);
        const StatementSender sender = FindStatementSender(dm);
        const QImage logo = reports::LoadPicture(reports::LogoFile(dm.ztAssociacao));
        // The lambda builds member i's letter layout when asked. It captures these locals by
        // reference, so it must not be kept beyond this call.
        return WriteLetterPages(
            file, text.subject, int(members.size()),
            [&](int i) -> std::optional<report::Layout> {
                // A member gone from the register since the list was made has no letter.
                const std::shared_ptr<const Statement> statement = ReadStatement(dm, members[i], activity, sender);
                if (!statement)
                    return std::nullopt;
                return LetterLayout(statement, text, logo);
            },
            progress, error);
    } catch (const ds::DbError &e) {
        // Catches a DbError from the shared reads or from any member's statement; it ends the
        // whole file, not just one letter.
        if (error)
            *error = e.message();
        return false;
    }
}
