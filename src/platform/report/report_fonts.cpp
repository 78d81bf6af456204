#include "platform/report/report_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>

namespace report {

namespace {

// Liberation faces share the metrics of the Windows core fonts; DejaVu Sans
// descends from Bitstream Vera, drawn to the same proportions as Verdana.
const QHash<QString, QStringList> &Substitutes()
{
    static const QHash<QString, QStringList> map{
        {QStringLiteral("arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("helvetica"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("ms sans serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("microsoft sans serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("times new roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("Nimbus Roman")}},
        {QStringLiteral("courier new"), {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS")}},
        {QStringLiteral("verdana"), {QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("tahoma"), {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")}},
    };
    return map;
}

} // namespace

QString ResolvedFamily(const QString &family)
{
    // Pages may be painted on another thread while the window thread lays
    // the next one out.
    static QMutex guard;
    const QMutexLocker lock(&guard);
    static QHash<QString, QString> resolved;
    const QString key = family.toLower();
    const auto known = resolved.constFind(key);
    if (known != resolved.constEnd())
        return *known;
    QString result = family;
    const auto subs = Substitutes().constFind(key);
    if (subs != Substitutes().constEnd()) {
        const QStringList installed = QFontDatabase::families();
        for (const QString &candidate : *subs)
            if (installed.contains(candidate, Qt::CaseInsensitive)) {
                result = candidate;
                break;
            }
    }
    resolved.insert(key, result);
    return result;
}

QFont ToQFont(const Font &font)
{
    QFont f(ResolvedFamily(font.family));
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double TextWidthMm(const Font &font, const QString &text)
{
    // Measured at 1200 dots per inch so that the screen's resolution and
    // hinting do not change the result.
    constexpr double dpi = 1200;
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        return image;
    }();
    const QFontMetricsF metrics(ToQFont(font), &device);
    return metrics.horizontalAdvance(text) / dpi * 25.4;
}

} // namespace report
