/*
 * Paints laid-out pages onto a paged device. Each placed element's millimetre rectangle is scaled
 * to device units by the device's logical DPI, clipped, and drawn according to its kind. Render
 * lays a layout out through LayOut and paints each page as it comes, asking the device for a new
 * page before every page but the first. WritePdf wraps Render in a PDF writer over a save file.
 * WritePagesPdf does the same for pages that LayOutWhole laid out beforehand. Pages given to
 * devices have no margins, since element positions already include the layout's own.
 */
#include "platform/report/report_painter.h"

#include "platform/report/report_fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace report {

namespace {

QRectF ToDevice(const QRectF &mm, double scale)
{
    // Scales every coordinate by dots per millimetre: at 300 dpi the scale is 300/25.4 ≈ 11.81, so
    // a 10 mm wide rectangle becomes about 118 device units wide.
    return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
}

QColor LineColor(const PlacedElement &item) { return item.lineColor.isValid() ? item.lineColor : QColor(Qt::black); }

void PaintText(QPainter &painter, const PlacedElement &item, const QRectF &rect)
{
    painter.setFont(ToQFont(item.font));
    painter.setPen(item.textColor.isValid() ? item.textColor : QColor(Qt::black));
    // Single-line drawing: text longer than the rectangle is not wrapped, and PaintPage's clip
    // cuts it off at the rectangle's edge.
    painter.drawText(rect, int(item.align) | Qt::TextSingleLine, item.text);
}

void PaintRichText(QPainter &painter, const PlacedElement &item, const QRectF &rect)
{
    QTextDocument document;
    // The text is laid out with the painting device's metrics, so the wrapping matches what is
    // painted.
    document.documentLayout()->setPaintDevice(painter.device());
    document.setDefaultFont(ToQFont(item.font));
    // With no document margin, the text starts exactly at the rectangle's top left, as a label's
    // does.
    document.setDocumentMargin(0);
    document.setPlainText(item.text);
    document.setTextWidth(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    // The clip is in translated coordinates, so it starts at 0,0; lines below the rectangle's
    // height are not drawn.
    context.clip = QRectF(0, 0, rect.width(), rect.height());
    context.palette.setColor(QPalette::Text, item.textColor.isValid() ? item.textColor : QColor(Qt::black));
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

void PaintImage(QPainter &painter, const PlacedElement &item, const QRectF &rect)
{
    if (item.image.isNull())
        return;
    QSizeF size = item.image.size();
    // Fits the image keeping its proportions, then centres it. A 400×200 image in a 100×100
    // rectangle becomes 100×50, leaving 25 units above and below.
    size.scale(rect.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(rect.center());
    painter.drawImage(target, item.image);
}

} // namespace

namespace {

// The page of a size and orientation, with no device margins (a layout keeps
// its own).
QPageLayout PageOf(const QPageSize &size, QPageLayout::Orientation orientation)
{
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void ApplyPageLayout(const Layout &layout, QPagedPaintDevice &device)
{
    device.setPageLayout(PageOf(layout.pageSize, layout.orientation));
}

void PaintPage(QPainter &painter, const Page &page)
{
    // Dots per millimetre of the device; pen widths use the same factor as rectangles, so a 0.2 mm
    // pen stays 0.2 mm at any resolution.
    const double scale = painter.device()->logicalDpiX() / 25.4;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedElement &item : page.items) {
        const QRectF rect = ToDevice(item.rect, scale);
        painter.save();
        if (item.kind != ElementKind::Line)
            painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
        switch (item.kind) {
        case ElementKind::Label:
        case ElementKind::Field:
        case ElementKind::PageNumber:
        case ElementKind::PageCount:
            PaintText(painter, item, rect);
            break;
        case ElementKind::RichText:
            PaintRichText(painter, item, rect);
            break;
        case ElementKind::Image:
            PaintImage(painter, item, rect);
            break;
        case ElementKind::Rectangle: {
            if (item.fill.isValid())
                painter.fillRect(rect, item.fill);
            if (item.frame) {
                painter.setPen(QPen(LineColor(item), item.penMm * scale));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            break;
        }
        case ElementKind::Line:
            painter.setPen(QPen(QBrush(LineColor(item)), item.penMm * scale, item.penStyle));
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        }
        painter.restore();
    }
}

int Render(Layout &layout, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    bool first = true;
    const int pages = LayOut(layout, [&](Page &page) {
        // begin already opened the first page; every later page needs newPage, and a refusal makes
        // the callback return false to LayOut.
        if (!first && !device.newPage())
            return false;
        first = false;
        PaintPage(painter, page);
        return true;
    });
    painter.end();
    // LayOut's page count; 0 also comes from a device that begin refused.
    return pages;
}

namespace {

// A PDF file written by `paint` onto a writer set up with the title and page;
// the file is replaced only when `paint` painted something.
bool WritePdfFile(const QString &path, const QString &title, const QPageLayout &page,
                  const std::function<bool(QPdfWriter &)> &paint)
{
    QSaveFile file(path);
    // QSaveFile writes elsewhere and replaces the named file only at commit, so a cancelled or
    // failed write leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The inner scope ends the writer's life before the file is committed.
        QPdfWriter writer(&file);
        // PaintPage takes its scale from this resolution through the writer's logical DPI.
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tesselmar"));
        writer.setPageLayout(page);
        if (!paint(writer)) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

} // namespace

bool WritePdf(Layout &layout, const QString &path)
{
    return WritePdfFile(path, layout.title, PageOf(layout.pageSize, layout.orientation),
                        [&layout](QPdfWriter &writer) { return Render(layout, writer) != 0; });
}

LaidOutPages LayOutWhole(Layout &layout)
{
    LaidOutPages out;
    out.title = layout.title;
    out.pageSize = layout.pageSize;
    out.orientation = layout.orientation;
    // AllPages lays every page out now; writing them later reads only these pages.
    out.pages = AllPages(layout);
    return out;
}

bool WritePagesPdf(const LaidOutPages &laidOut, const QString &path)
{
    return WritePdfFile(path, laidOut.title, PageOf(laidOut.pageSize, laidOut.orientation),
                        [&laidOut](QPdfWriter &writer) {
                            // No pages means nothing to write; returning false cancels the file.
                            if (laidOut.pages.isEmpty())
                                return false;
                            QPainter painter;
                            if (!painter.begin(&writer))
                                return false;
                            for (int i = 0; i < laidOut.pages.size(); ++i) {
                                // As in Render, begin opens the first page; on a refused page the
                                // painter is ended before failing.
                                if (i > 0 && !writer.newPage()) {
                                    painter.end();
                                    return false;
                                }
                                PaintPage(painter, laidOut.pages[i]);
                            }
                            // end's result tells whether the PDF could be finished, and so whether
                            // the file is committed.
                            return painter.end();
                        });
}

} // namespace report
