/*
 * Loads a help manual from a folder of HTML pages into a flat list of sections and searches them
 * by words. The constructor reads index.html for the chapter pages it links, in their order.
 * readPage splits each page at its h1 and h2 headings into plain-text sections. A search folds
 * accents and case on both sides, keeps only the sections holding every word, ranks them by hits
 * in the title and then by total hits, and returns their indexes.
 */
#include "help/help_manual.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The HTML is turned into plain text with its whitespace runs collapsed to single spaces.
QString plainText(const QString &html) { return QTextDocumentFragment::fromHtml(html).toPlainText().simplified(); }

int countOf(const QString &haystack, const QString &needle)
{
    int n = 0;
    // Each search restarts after the previous match, so matches never overlap: countOf("aaaa",
    // "aa") is 2.
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.size()))
        ++n;
    return n;
}

} // namespace

QString FoldForSearch(const QString &text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark; dropping
    // the marks and lowering gives "cao" for "Ção".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c.toLower());
    return folded;
}

const HelpManual &HelpManual::builtIn()
{
    // The manual is built once, on the first call, from the embedded help resources.
    static const HelpManual manual = [] {
        Q_INIT_RESOURCE(help);
        return HelpManual(QStringLiteral(":/help"));
    }();
    return manual;
}

HelpManual::HelpManual(const QString &folder) : folder_(folder)
{
    // The chapters are the pages the contents page links, in its order.
    static const QRegularExpression pageLink(QStringLiteral("href=\"([a-z0-9_-]+\\.html)\""));
    QStringList pages;
    for (const auto &m : pageLink.globalMatch(readText(folder_ + QStringLiteral("/index.html"))))
        if (!pages.contains(m.captured(1)) && m.captured(1) != QLatin1String("index.html"))
            pages << m.captured(1);
    for (const QString &page : pages)
        readPage(page);
}

void HelpManual::readPage(const QString &page)
{
    const QString html = readText(folder_ + QLatin1Char('/') + page);
    static const QRegularExpression chapter(QStringLiteral("<h1[^>]*>(.*?)</h1>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression section(QStringLiteral("<h2 id=\"([^\"]+)\"[^>]*>(.*?)</h2>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch title = chapter.match(html);
    // A page without an h1 adds no sections.
    if (!title.hasMatch())
        return;
    // The chapter holds the words before its first section; each section
    // those up to the next one.
    QList<QRegularExpressionMatch> heads;
    for (const auto &m : section.globalMatch(html))
        heads << m;
    const qsizetype bodyEnd = html.indexOf(QStringLiteral("</body>"));
    const qsizetype end = bodyEnd < 0 ? html.size() : bodyEnd;
    // The chapter's own text runs from the end of its h1 to the first h2, or to the end of the
    // body when there is none.
    const qsizetype introEnd = heads.isEmpty() ? end : heads.first().capturedStart();
    // The chapter's section has an empty id, unlike those taken from an h2.
    sections_.append({page, QString(), plainText(title.captured(1)),
                      plainText(html.mid(title.capturedEnd(), introEnd - title.capturedEnd()))});
    for (int i = 0; i < heads.size(); ++i) {
        const qsizetype from = heads[i].capturedEnd();
        const qsizetype to = i + 1 < heads.size() ? heads[i + 1].capturedStart() : end;
        sections_.append(
            {page, heads[i].captured(1), plainText(heads[i].captured(2)), plainText(html.mid(from, to - from))});
    }
}

bool HelpManual::hasLink(const QString &link) const
{
    return std::any_of(sections_.begin(), sections_.end(), [&](const HelpSection &s) { return s.link() == link; });
}

QList<int> HelpManual::search(const QString &words) const
{
    // The words are split at anything that is neither a word character nor "€": "Quota, Sócio!"
    // gives "quota" and "socio".
    const QStringList wanted = FoldForSearch(words).split(QRegularExpression(QStringLiteral("[^\\w€]+")),
                                                          Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    struct Hit {
        int index, inTitle, count;
    };
    QList<Hit> hits;
    for (int i = 0; i < sections_.size(); ++i) {
        const QString title = FoldForSearch(sections_[i].title);
        const QString text = FoldForSearch(sections_[i].text);
        Hit hit{i, 0, 0};
        bool all = true;
        for (const QString &w : wanted) {
            const int t = countOf(title, w), n = countOf(text, w);
            // A section missing any one word drops out entirely.
            if (t + n == 0) {
                all = false;
                break;
            }
            hit.inTitle += t;
            hit.count += t + n;
        }
        if (all)
            hits << hit;
    }
    // The sort is stable, so sections ranked equal keep the manual's order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        if (a.inTitle != b.inTitle)
            return a.inTitle > b.inTitle;
        return a.count > b.count;
    });
    QList<int> found;
    for (const Hit &h : hits)
        found << h.index;
    return found;
}
