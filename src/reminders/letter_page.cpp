/*
 * Builds the parts of a letter for a window envelope as report bands, and writes many letter
 * layouts into one PDF. NewLetterLayout sets the margins. AddLetterTop fills a title band with the
 * sender, logo, addressee, fold marks, date, subject and opening, shifting positions measured on
 * the page by those margins. AddLetterEnd adds the closing and a page footer. WriteLetterPages
 * asks a callback for each letter's layout in turn and paints its pages at once through one
 * painter, committing the file only when at least one page was painted.
 */
#include "reminders/letter_page.h"

#include "domain/calendar_names.h"
#include "platform/dataset/connection.h"
#include "platform/prompt/progress.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "reports/report_bands.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

using report::Band;
using report::BandKind;
using report::Element;
using report::ElementKind;

namespace {

// The A4 page folds in three into a DL envelope whose window, 90 × 45 mm,
// sits 20 mm from the left edge and 45 to 50 mm from the top. The
// addressee's name and address are kept inside what both placings show.
constexpr double LetterLeft = 20, LetterTop = 10, LetterRight = 15, LetterBottom = 10;
// Given in page coordinates; AddLetterTop subtracts the margin corner to place it in the band.
// With margins of 20 and 10 it starts at 4, 44 in the band.
const QRectF AddressArea(24, 54, 82, 32); // on the page, in mm

// Names only the file's base name, not its folder, followed by the reason.
QString WriteError(const QString &file, const QString &why)
{
    return QStringLiteral("Não foi possível escrever o ficheiro %1: %2").arg(QFileInfo(file).fileName(), why);
}

} // namespace

QString AddressLines(const QString &address, const QString &postalCode, const QString &town)
{
    // A part counts as filled when it has at least one non-whitespace character, so blank or
    // space-only parts leave no empty line or stray space.
    const QRegularExpression filled(QStringLiteral("\\S"));
    // With an empty postal code and town "Lisboa" this line is just "Lisboa"; when both are blank,
    // the join below drops the line entirely.
    const QString postal = QStringList{postalCode, town}.filter(filled).join(QLatin1Char(' '));
    return QStringList{address, postal}.filter(filled).join(QLatin1Char('\n'));
}

QString LongDate(const QDate &date)
{
    // Day and year are printed unpadded, and the month by its name from MonthName.
    return QStringLiteral("%1 de %2 de %3").arg(date.day()).arg(MonthName(date.month())).arg(date.year());
}

report::Layout NewLetterLayout(const QString &title, const QString &caption)
{
    report::Layout layout = reports::NewLayout(title, caption);
    // AddLetterTop and the page setup in WriteLetterPages both read these margins.
    layout.margins = QMarginsF(LetterLeft, LetterTop, LetterRight, LetterBottom);
    return layout;
}

void AddLetterTop(report::Layout &layout, const StatementSender &sender, const StatementMember &addressee,
                  const QString &subject, const QString &opening, const QImage &logo)
{
    const double width = layout.printableWidth();
    const QPointF origin(layout.margins.left(), layout.margins.top());
    const report::Font font = reports::Verdana(9), bold = reports::Verdana(9, true);

    // One 122 mm title band holds the whole letter head; positions in it are relative to the band,
    // so positions measured on the page are shifted by the margins.
    Band &top = layout.add(BandKind::Title, 122);
    // The sender, above the window.
    top.add(report::LabelElement(QRectF(0, 5, 110, 5), sender.name, bold)).name = QStringLiteral("remetente");
    top.add(report::BlockElement(QRectF(0, 10, 110, 18), AddressLines(sender.address, sender.postalCode, sender.town),
                                 reports::Verdana(8)));
    // With a null image there is no logo; otherwise the logo is a 28 mm square against the band's
    // right edge.
    if (!logo.isNull()) {
        Element image;
        image.kind = ElementKind::Image;
        image.rect = QRectF(width - 28, 0, 28, 28);
        image.image = logo;
        top.add(image);
    }
    // The addressee, inside the window.
    const QRectF area = AddressArea.translated(-origin);
    // The name takes the top 5 mm of the area and the address block the rest below a 1 mm gap, so
    // both stay within AddressArea's 82 × 32 mm.
    top.add(report::LabelElement(QRectF(area.left(), area.top(), area.width(), 5), addressee.name,
                                 reports::Verdana(10, true)))
        .name = QStringLiteral("destinatario");
    const QString address = AddressLines(addressee.address, addressee.postalCode, addressee.town);
    top.add(report::BlockElement(QRectF(area.left(), area.top() + 6, area.width(), area.height() - 6), address,
                                 reports::Verdana(10)))
        .name = QStringLiteral("destinatario_morada");
    // Fold marks at a third and two thirds of the page, in the left margin.
    for (double fold : {99.0, 198.0}) {
        // Each mark runs from 5 to 9 mm from the page's left edge at 99 or 198 mm from its top,
        // moved into band coordinates. With a 20 mm left margin it lands at x −15 to −11, left of
        // the printable area.
        Element mark;
        mark.kind = ElementKind::Line;
        mark.rect = QRectF(QPointF(5 - origin.x(), fold - origin.y()), QPointF(9 - origin.x(), fold - origin.y()));
        mark.penMm = 0.2;
        top.add(mark);
    }
    // Without a sender town the line holds only the date, with no leading comma.
    const QString place = sender.town.isEmpty() ? QString() : sender.town + QStringLiteral(", ");
    top.add(report::LabelElement(QRectF(0, 84, width, 5), place + LongDate(QDate::currentDate()), font,
                                 Qt::AlignRight | Qt::AlignVCenter))
        .name = QStringLiteral("data");
    top.add(report::LabelElement(QRectF(0, 93, width, 5), QStringLiteral("Assunto: ") + subject,
                                 reports::Verdana(10, true)))
        .name = QStringLiteral("assunto");
    top.add(report::LabelElement(QRectF(0, 101, width, 5), QStringLiteral("Caro(a) sócio(a),"), font));
    // The opening gets 14 mm, ending at 121 mm, just inside the 122 mm band.
    top.add(report::BlockElement(QRectF(0, 107, width, 14), opening, font)).name = QStringLiteral("abertura");
}

void AddLetterEnd(report::Layout &layout, const StatementSender &sender, const QString &reference)
{
    const double width = layout.printableWidth();
    const report::Font font = reports::Verdana(9);
    Band &closing = layout.add(BandKind::Summary, 16);
    closing.add(report::LabelElement(QRectF(0, 2, width, 5), QStringLiteral("Com os melhores cumprimentos,"), font));
    closing.add(report::LabelElement(QRectF(0, 8, width, 5), QStringLiteral("A Direcção"), font));

    Band &footer = layout.add(BandKind::PageFooter, 8);
    footer.add(report::LabelElement(QRectF(0, 2, 120, 4.5), sender.name, reports::Verdana(7)));
    // Only the prefix "<reference> - página " is set as text; the element's PageNumber kind stands
    // for the number.
    Element page = report::TextElement(ElementKind::PageNumber, QRectF(width - 60, 2, 60, 4.5), reports::Verdana(7),
                                       Qt::AlignRight | Qt::AlignVCenter);
    page.text = QStringLiteral("%1 - página ").arg(reference);
    page.name = QStringLiteral("pagina");
    footer.add(page);
}

bool WriteLetterPages(const QString &file, const QString &title, int count,
                      const std::function<std::optional<report::Layout>(int)> &letter, WorkProgress *progress,
                      QString *error)
{
    // Each failure path sets *error only when a pointer was given, then returns false.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // QSaveFile writes to a temporary file and replaces the target only on commit, so
    // cancelWriting on any failure leaves an existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(WriteError(file, out.errorString()));
    try {
        if (progress) { // the letters' own count, whatever the progress showed before
            progress->setMaximum(count);
            progress->setValue(0);
        }
        bool painted = false;
        {
            QPdfWriter writer(&out);
            writer.setResolution(300);
            writer.setTitle(title);
            writer.setCreator(QStringLiteral("Tesselmar"));
            // Page size and margins come from an empty letter layout, which has the same margins
            // as every letter.
            report::ApplyPageLayout(NewLetterLayout(QString(), QString()), writer);
            QPainter painter;
            if (!painter.begin(&writer)) {
                out.cancelWriting();
                return fail(WriteError(file, QStringLiteral("o PDF não pôde ser começado.")));
            }
            // Stays true until the first page is painted, so newPage is called only before the
            // second and later pages and the PDF never starts with a blank page.
            bool first = true;
            for (int i = 0; i < count; ++i) {
                if (progress && progress->cancelled()) {
                    painter.end();
                    out.cancelWriting();
                    return fail(CancelledText());
                }
                // Each letter is built only now and dropped once its pages are painted, so memory
                // does not grow with count. A nullopt skips that index but still advances the
                // progress.
                std::optional<report::Layout> layout = letter(i);
                if (layout) {
                    report::LayOut(*layout, [&](report::Page &page) {
                        if (!first && !writer.newPage())
                            return false;
                        first = false;
                        report::PaintPage(painter, page);
                        return true;
                    });
                }
                if (progress)
                    progress->setValue(i + 1);
            }
            // If no letter gave a page, first is still true: for example count 0, or every
            // callback returned nullopt.
            painted = !first;
            painter.end();
        }
        if (!painted) {
            out.cancelWriting();
            return fail(QStringLiteral("Não há cartas a imprimir: nenhum dos destinatários indicados existe."));
        }
        if (!out.commit())
            return fail(WriteError(file, out.errorString()));
        return true;
    } catch (const ds::DbError &e) {
        out.cancelWriting();
        return fail(e.message());
    }
}
