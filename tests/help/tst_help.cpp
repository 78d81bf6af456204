// The manual built into the program and its window: every link, picture and
// window's section exists, the search finds sections by their words, F1
// and the "Ajuda" buttons open the section of the window at hand.
#include "app/window_classes.h"
#include "help/help_manual.h"
#include "help/help_sections.h"
#include "help/help_window.h"
#include "help/show_help.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/window_registry.h"
#include "ui/common/window_services.h"
#include "ui/main/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QString pageText(const QString &page)
{
    QFile file(QStringLiteral(":/help/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList pagesOf(const HelpManual &manual)
{
    QStringList pages{QStringLiteral("index.html")};
    for (const HelpSection &s : manual.sections())
        if (!pages.contains(s.page))
            pages << s.page;
    return pages;
}

// The anchors of the page a text browser shows, as Qt reads the HTML.
QStringList shownAnchors(const QTextBrowser &browser)
{
    QStringList names;
    for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            names << it.fragment().charFormat().anchorNames();
    return names;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    // Chapters in the contents' order, each with sections and words; every
    // link between pages, every picture and every window's section exists.
    void manualIsWhole()
    {
        const HelpManual &manual = HelpManual::builtIn();
        QStringList chapters;
        for (const HelpSection &s : manual.sections()) {
            QVERIFY2(!s.title.isEmpty() && !s.text.isEmpty(), qPrintable(s.link()));
            if (s.anchor.isEmpty())
                chapters << s.page;
        }
        const QStringList expected{"inicio.html", "associacao.html", "socios.html",       "modalidades.html",
                                   "quotas.html", "pagamentos.html", "relatorios.html",   "correio.html",
                                   "copias.html", "exportar.html",   "actualizacoes.html"};
        QCOMPARE(chapters, expected);

        static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        static const QRegularExpression src(QStringLiteral("src=\"([^\"]+)\""));
        QStringList broken;
        for (const QString &page : pagesOf(manual)) {
            const QString html = pageText(page);
            QVERIFY2(!html.isEmpty(), qPrintable(page));
            for (const auto &m : href.globalMatch(html)) {
                QString link = m.captured(1);
                if (link.startsWith(QLatin1String("http")) || link == QLatin1String("manual.css"))
                    continue;
                if (link.startsWith(QLatin1Char('#')))
                    link = page + link;
                if (link != QLatin1String("index.html") && !manual.hasLink(link))
                    broken << page + " -> " + link;
            }
            for (const auto &m : src.globalMatch(html))
                if (!QFile::exists(QStringLiteral(":/help/") + m.captured(1)))
                    broken << page + " -> " + m.captured(1);
        }
        for (auto it = WindowHelpSections().begin(); it != WindowHelpSections().end(); ++it)
            if (!manual.hasLink(it.value()))
                broken << it.key() + " -> " + it.value();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(", ")));
    }

    // Every window the program opens by class name has its own section.
    void everyWindowHasItsSection()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        RegisterAllWindows();
        QStringList missing;
        for (const QString &name : RegisteredWindowClasses()) {
            std::unique_ptr<QWidget> window(CreateWindowOfClass(name, &main));
            if (!WindowHelpSections().contains(window->objectName()))
                missing << name + " (" + window->objectName() + ")";
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QCOMPARE(HelpSectionFor(&main), QStringLiteral("inicio.html#janela-principal"));
        // The "Ajuda" menu opens the manual at its first page.
        auto *manual = main.findChild<QAction *>("actManual");
        QVERIFY(manual);
        manual->trigger();
        QVERIFY(OpenHelpWindow());
        QCOMPARE(OpenHelpWindow()->currentLink(), QStringLiteral("index.html"));
        QCOMPARE(OpenHelpWindow()->parentWidget(), &main);
        // F1 in the main window opens its section, not the menu's page.
        InstallHelpKey();
        main.show();
        QApplication::setActiveWindow(&main);
        auto *tree = main.findChild<QTreeWidget *>();
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F1);
        QCOMPARE(OpenHelpWindow()->currentLink(), QStringLiteral("inicio.html#janela-principal"));
    }

    void searchFindsSections_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("first");
        // Case and accents do not matter; the title counts first.
        QTest::newRow("title") << "restaurar"
                               << "copias.html#restauro";
        QTest::newRow("accents ignored") << "palavra-passe de aplicacao"
                                         << "correio.html#contas";
        QTest::newRow("upper case") << "JOIA"
                                    << "quotas.html#quadro-socio";
        QTest::newRow("several words") << "dividir montante meses"
                                       << "quotas.html#criar";
        QTest::newRow("nothing") << "xilofone"
                                 << "";
    }

    void searchFindsSections()
    {
        QFETCH(QString, words);
        QFETCH(QString, first);
        const HelpManual &manual = HelpManual::builtIn();
        const QList<int> found = manual.search(words);
        if (first.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QVERIFY(!found.isEmpty());
        QCOMPARE(manual.sections()[found.first()].link(), first);
        // Every result holds every word.
        for (int i : found) {
            const QString text = FoldForSearch(manual.sections()[i].title + " " + manual.sections()[i].text);
            for (const QString &w : FoldForSearch(words).split(' '))
                QVERIFY2(text.contains(w), qPrintable(manual.sections()[i].link() + ": " + w));
        }
    }

    // The window offscreen: the contents list every section, a section
    // opens at its anchor, the search lists its results and Enter opens one.
    void helpWindowShowsAndSearches()
    {
        const HelpManual &manual = HelpManual::builtIn();
        HelpWindow window(manual);
        window.show();
        auto *contents = window.findChild<QTreeWidget *>("tvConteudo");
        auto *browser = window.findChild<QTextBrowser *>("txtManual");
        auto *results = window.findChild<QListWidget *>("lstResultados");
        auto *search = window.findChild<QLineEdit *>("edtProcurar");
        QVERIFY(contents && browser && results && search);
        int items = 0;
        for (QTreeWidgetItemIterator it(contents); *it; ++it)
            ++items;
        QCOMPARE(items, int(manual.sections().size()));
        QCOMPARE(window.currentLink(), QStringLiteral("index.html"));
        QVERIFY2(AccessibilityFaults(&window).isEmpty(), qPrintable(AccessibilityFaults(&window).join(", ")));

        // Each page shows its own sections' anchors.
        for (const HelpSection &s : manual.sections()) {
            window.openLink(s.link());
            QCOMPARE(window.currentLink(), s.link());
            QVERIFY2(browser->toPlainText().contains(s.title), qPrintable(s.link()));
            if (!s.anchor.isEmpty())
                QVERIFY2(shownAnchors(*browser).contains(s.anchor), qPrintable(s.link()));
        }
        QCOMPARE(contents->currentItem()->text(0), manual.sections().last().title);
        // The pictures load.
        window.openLink("associacao.html#ficha");
        QVERIFY(!browser->document()->resource(QTextDocument::ImageResource, QUrl("images/associacao.png")).isNull());

        search->setFocus();
        search->setText("backup");
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(results->count() > 0);
        QCOMPARE(results->currentRow(), 0);
        const QString wanted = manual.sections()[manual.search("backup").first()].link();
        QTest::keyClick(results, Qt::Key_Return);
        QCOMPARE(window.currentLink(), wanted);
        // The word found is selected in the section.
        QCOMPARE(browser->textCursor().selectedText().toLower(), QStringLiteral("backup"));

        search->setText("xilofone");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(results->count(), 1);
        QTest::keyClick(results, Qt::Key_Return);
        QCOMPARE(window.currentLink(), wanted);
    }

    // F1 opens the section of the innermost window the manual knows:
    // a record dialog, a list inside the main window's tab page, and,
    // under a modal dialog, a help window that belongs to that dialog.
    void f1OpensTheSectionOfTheWindowAtHand()
    {
        InstallHelpKey();
        QWidget main;
        main.setObjectName("fmMain");
        auto *list = new QWidget(&main);
        list->setObjectName("fmListaSocios");
        auto *search = new QLineEdit(list);
        auto *layout = new QVBoxLayout(&main);
        layout->addWidget(list);
        main.show();
        QApplication::setActiveWindow(&main);
        search->setFocus();
        QTest::keyClick(search, Qt::Key_F1);
        QVERIFY(OpenHelpWindow());
        QCOMPARE(OpenHelpWindow()->currentLink(), QStringLiteral("socios.html#lista"));
        // It closes with the main window and never keeps the program open.
        QCOMPARE(OpenHelpWindow()->parentWidget(), &main);
        QVERIFY(OpenHelpWindow()->isWindow());
        QVERIFY(!OpenHelpWindow()->testAttribute(Qt::WA_QuitOnClose));

        QDialog dialog(&main);
        dialog.setObjectName("fmFormularioSocio");
        auto *name = new QLineEdit(&dialog);
        dialog.setModal(true);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_F1);
        QCOMPARE(OpenHelpWindow()->currentLink(), QStringLiteral("socios.html#ficha"));
        QCOMPARE(OpenHelpWindow()->parentWidget(), &dialog);
        QVERIFY(OpenHelpWindow()->isVisible());
        // F1 with a modifier is not help.
        const QString before = OpenHelpWindow()->currentLink();
        OpenHelpWindow()->openLink("index.html");
        QTest::keyClick(name, Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(OpenHelpWindow()->currentLink(), QStringLiteral("index.html"));
        QVERIFY(before != "index.html");
        dialog.close();
    }

    // Opened as the main window opens it, no window keeps its "Ajuda"
    // button disabled, and each opens the window's own section.
    void noHelpButtonIsLeftDisabled()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        RegisterAllWindows();
        QStringList wrong;
        int buttons = 0;
        for (const QString &name : RegisteredWindowClasses()) {
            std::unique_ptr<QWidget> window(CreateWindowOfClass(name, &main));
            EnableHelpButton(window.get());
            for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
                if (b->objectName() != QLatin1String("btnHelp") && b->text().remove('&') != QLatin1String("Ajuda"))
                    continue;
                ++buttons;
                if (!b->isEnabled()) {
                    wrong << name + ": disabled";
                    continue;
                }
                if (OpenHelpWindow())
                    OpenHelpWindow()->openLink("index.html");
                b->click();
                const QString shown = OpenHelpWindow() ? OpenHelpWindow()->currentLink() : QString();
                if (shown != HelpSectionFor(window.get()))
                    wrong << name + ": opened '" + shown + "'";
            }
        }
        QVERIFY(buttons >= 8);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
