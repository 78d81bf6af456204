#pragma once
// The user manual as the help window reads it: its chapters (the pages the
// contents page links, in that order) and their sections (the <h2 id="…">
// headings of each page), with the plain text of each for the search.
#include <QList>
#include <QString>

struct HelpSection {
    QString page;   // "socios.html"
    QString anchor; // "ficha"; empty for the chapter itself
    QString title;
    QString text; // the section's words, as plain text
    // "socios.html#ficha", or the page alone for a chapter.
    QString link() const { return anchor.isEmpty() ? page : page + QLatin1Char('#') + anchor; }
};

class HelpManual {
public:
    // The manual built into the program (":/help").
    static const HelpManual &builtIn();
    // The manual in `folder`, from its "index.html".
    explicit HelpManual(const QString &folder);

    QString folder() const { return folder_; }
    // Chapters and sections in reading order; a chapter comes before its
    // sections.
    const QList<HelpSection> &sections() const { return sections_; }
    // True when `link` ("page.html" or "page.html#anchor") names a chapter
    // or a section of the manual.
    bool hasLink(const QString &link) const;
    // The sections (indices into sections()) holding every word of `words`,
    // ignoring case and accents, best first: hits in the title count more,
    // then the number of hits, then the reading order.
    QList<int> search(const QString &words) const;

private:
    void readPage(const QString &page);

    QString folder_;
    QList<HelpSection> sections_;
};

// `text` lower-cased and without accents, for comparing words.
QString FoldForSearch(const QString &text);
