/*
 * Builds the help window: a search field with two tabs on the left (the contents tree and the
 * search results) and, on the right, navigation buttons above a QTextBrowser showing the manual.
 * Every navigation passes through openLink, then urlOf, then showSource, then setSource. The
 * browser's sourceChanged signal then records current_ and selects the matching tree item.
 * Selecting an item in the tree opens its link. A search fills the results list and remembers its
 * words in searched_, so that activating a result can open the section and then highlight the
 * first of those words.
 */
#include "help/help_window.h"

#include "help/help_manual.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Both the tree items and the list items keep their link under this role. The "nothing found" item
// carries none.
constexpr int LinkRole = Qt::UserRole;

QUrl urlOf(const QString &folder, const QString &link)
{
    const QString base = folder.startsWith(QLatin1Char(':')) ? QStringLiteral("qrc") + folder
                                                             : QUrl::fromLocalFile(folder).toString();
    return QUrl(base + QLatin1Char('/') + link);
}

} // namespace

// manual_ is a reference, so the manual passed in must outlive the window. HelpManual::builtIn()
// returns one that does.
HelpWindow::HelpWindow(const HelpManual &manual, QWidget *parent) : QWidget(parent, Qt::Window), manual_(manual)
{
    // This object name is the "fmAjuda" key of WindowHelpSections(), so F1 pressed inside this
    // window leads to the help about help.
    setObjectName(QStringLiteral("fmAjuda"));
    setWindowTitle(QStringLiteral("Ajuda do Tesselmar"));
    // Closing the window destroys it, along with every child widget built below.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchLabel = new QLabel(QStringLiteral("&Procurar:"));
    searchEdit_ = new QLineEdit;
    searchEdit_->setObjectName(QStringLiteral("edtProcurar"));
    searchEdit_->setPlaceholderText(QStringLiteral("palavras a procurar e Enter"));
    searchEdit_->setAccessibleName(QStringLiteral("Procurar"));
    searchEdit_->setClearButtonEnabled(true);
    searchLabel->setBuddy(searchEdit_);
    leftLayout->addWidget(searchLabel);
    leftLayout->addWidget(searchEdit_);

    pages_ = new QTabWidget;
    contents_ = new QTreeWidget;
    contents_->setObjectName(QStringLiteral("tvConteudo"));
    contents_->setAccessibleName(QStringLiteral("Conteúdo"));
    contents_->setHeaderHidden(true);
    contents_->setColumnCount(1);
    QTreeWidgetItem *chapter = nullptr;
    // Each section becomes a child of the most recent chapter item. This depends on sections()
    // listing every chapter before its own sections.
    for (const HelpSection &s : manual_.sections()) {
        auto *item = s.anchor.isEmpty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(chapter);
        if (s.anchor.isEmpty())
            chapter = item;
        item->setText(0, s.title);
        // Stored so that the sourceChanged handler can find the item for the page shown by
        // comparing it with current_.
        item->setData(0, LinkRole, s.link());
    }
    results_ = new QListWidget;
    results_->setObjectName(QStringLiteral("lstResultados"));
    results_->setAccessibleName(QStringLiteral("Resultados"));
    pages_->addTab(contents_, QStringLiteral("&Conteúdo"));
    pages_->addTab(results_, QStringLiteral("&Resultados"));
    leftLayout->addWidget(pages_, 1);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("&Voltar"));
    back->setObjectName(QStringLiteral("btnVoltar"));
    auto *forward = new QPushButton(QStringLiteral("A&vançar"));
    forward->setObjectName(QStringLiteral("btnAvancar"));
    auto *home = new QPushButton(QStringLiteral("&Início"));
    home->setObjectName(QStringLiteral("btnInicio"));
    auto *close = new QPushButton(QStringLiteral("&Fechar"));
    close->setObjectName(QStringLiteral("btnClose"));
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(home);
    bar->addStretch();
    bar->addWidget(close);
    rightLayout->addLayout(bar);
    browser_ = new QTextBrowser;
    browser_->setObjectName(QStringLiteral("txtManual"));
    browser_->setAccessibleName(QStringLiteral("Manual"));
    // The browser does not follow clicks by itself; the anchorClicked handler below decides where
    // each link goes.
    browser_->setOpenLinks(false);
    rightLayout->addWidget(browser_, 1);

    auto *splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    // Both buttons start disabled because there is no history yet. The browser's availability
    // signals switch them on and off from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, this, [this]() { openLink(QStringLiteral("index.html")); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Links of the manual open in it; addresses outside it in the browser.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Relative links, such as "quotas.html#avisos" in a page, are resolved against the page
        // shown and stay in the manual. Any other scheme, such as http or mailto, is handed to the
        // desktop.
        if (url.scheme() == QLatin1String("qrc") || url.isLocalFile() || url.isRelative())
            showSource(browser_->source().resolved(url));
        else
            QDesktopServices::openUrl(url);
    });
    // For example, "qrc:/help/socios.html#ficha" gives current_ "socios.html#ficha", and a page
    // with no fragment gives just "socios.html". The signal blocker keeps the selection change
    // from firing currentItemChanged, which would otherwise call openLink again and add a second
    // history entry. When no item matches, the tree keeps its old selection.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        current_ = url.fileName() + (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString());
        for (QTreeWidgetItemIterator it(contents_); *it; ++it)
            if ((*it)->data(0, LinkRole).toString() == current_) {
                const QSignalBlocker quiet(contents_);
                contents_->setCurrentItem(*it);
                break;
            }
    });
    // currentItemChanged can pass a null item, for example when the selection is cleared; the
    // check ignores it.
    auto openItem = [this](QTreeWidgetItem *item) {
        if (item)
            openLink(item->data(0, LinkRole).toString());
    };
    connect(contents_, &QTreeWidget::itemActivated, this, openItem);
    // Moving through the tree with the arrow keys opens each page as it is selected, not only on
    // Enter or a double click.
    connect(contents_, &QTreeWidget::currentItemChanged, this, openItem);
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this]() {
        // Focus moves to the results only when something was found. On zero results the cursor
        // stays in the field so the words can be corrected.
        if (search(searchEdit_->text()) > 0)
            results_->setFocus();
    });
    connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QString link = item->data(LinkRole).toString();
        // The "nothing found" item has no link and does nothing. markFirst uses searched_, the
        // words of the last search, not whatever the field holds now.
        if (!link.isEmpty()) {
            openLink(link);
            markFirst(searched_);
        }
    });

    contents_->expandAll();
    // Example: an available area of 1366×728 gives min(960, 1229) by min(680, 655), that is
    // 960×655. The fixed rectangle is used only when there is no primary screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 700);
    resize(qMin(960, screen.width() * 9 / 10), qMin(680, screen.height() * 9 / 10));
    openLink(QStringLiteral("index.html"));
}

// Every navigation from the tree, the results, the home button and callers outside the window
// starts here.
void HelpWindow::openLink(const QString &link) { showSource(urlOf(manual_.folder(), link)); }

void HelpWindow::showSource(const QUrl &url)
{
    // Within the page shown only the view moves; "Voltar" remembers it as
    // any other move.
    browser_->setSource(url);
}

// The search starts at the block whose own format, or whose first fragment, carries the anchor
// name. With no fragment, or with an anchor not found, it starts at the top of the document.
void HelpWindow::markFirst(const QString &words)
{
    // From the section's heading (the page's top for a chapter), the first
    // of the words as typed is selected and scrolled into view.
    const QString anchor = browser_->source().fragment();
    QTextCursor from(browser_->document());
    for (QTextBlock b = browser_->document()->begin(); b.isValid() && !anchor.isEmpty(); b = b.next())
        if (b.charFormat().anchorNames().contains(anchor) ||
            b.begin().fragment().charFormat().anchorNames().contains(anchor)) {
            from.setPosition(b.position());
            break;
        }
    // The words are tried in the order typed and the first one found wins, wherever it sits in the
    // text. QTextDocument::find with default flags ignores case but not accents, so a word typed
    // without its accent can miss and the next word is tried. When no word matches, nothing is
    // selected.
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QTextCursor found = browser_->document()->find(word, from);
        if (!found.isNull()) {
            browser_->setTextCursor(found);
            browser_->ensureCursorVisible();
            return;
        }
    }
}

// Each hit is labelled with its section title and chapter, as in "Ficha — Sócios", or with just
// the title for a chapter. The chapter is found by scanning for the entry with the same page and
// an empty anchor. The results tab is brought to the front even when the list is empty. The count
// returned is what decides, in the returnPressed handler, whether focus moves to the results.
int HelpWindow::search(const QString &words)
{
    searched_ = words;
    results_->clear();
    const QList<int> found = manual_.search(words);
    for (int i : found) {
        const HelpSection &s = manual_.sections()[i];
        QString chapter;
        for (const HelpSection &c : manual_.sections())
            if (c.page == s.page && c.anchor.isEmpty())
                chapter = c.title;
        auto *item = new QListWidgetItem(s.anchor.isEmpty() ? s.title : s.title + QStringLiteral(" — ") + chapter,
                                         results_);
        item->setData(LinkRole, s.link());
    }
    if (found.isEmpty()) {
        auto *none = new QListWidgetItem(QStringLiteral("Nenhuma secção tem estas palavras."), results_);
        // The message item is enabled but cannot be selected, so it cannot become the current row.
        none->setFlags(Qt::ItemIsEnabled);
    } else {
        // This only selects the first hit; its page opens when the hit is activated.
        results_->setCurrentRow(0);
    }
    pages_->setCurrentWidget(results_);
    return int(found.size());
}
