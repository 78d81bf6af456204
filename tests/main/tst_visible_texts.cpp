// The texts a person reads in every window are spelt as European
// Portuguese: titles, labels, buttons and their hints, tab pages, list
// headings and choices, and the captions of the table objects (shown when
// a table has unsaved changes or is chosen for export).
#include "app/window_classes.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Misspellings once found in the program's texts.
const QRegularExpression Misspelt(QStringLiteral(
    "Modalides|Familares|\\bSocios?\\b|\\bFormulario\\b|dever ser|[Ii]mpossivel|\\bpossivel|Emisão|Impresão|"
    "Telemovel|\\bSaida\\b|\\bCodigo\\b|concluida|incrições|Disponivel|\\bDividas?\\b(?!-)|\\bMes\\b|"
    "MySQL Script Runner|Live Update"));

// Reads every text a window holds from its widgets, without showing it: the title, each child's
// hint and accessible texts, and the texts of labels, buttons, group boxes, tab pages, list
// choices and item view headings.
QStringList textsOf(QWidget &window)
{
    QStringList texts{window.windowTitle()};
    for (QWidget *w : window.findChildren<QWidget *>()) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        // Only the horizontal headings are read, and only where the view has a model; a view
        // without one adds nothing.
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model())
            for (int i = 0; i < view->model()->columnCount(); ++i)
                texts << view->model()->headerData(i, Qt::Horizontal).toString();
    }
    return texts;
}

// Each text that matches Misspelt anywhere in it becomes one fault, led by `where`; the same text
// found twice under one name is reported once.
QStringList misspelt(const QString &where, const QStringList &texts)
{
    QStringList faults;
    for (const QString &t : texts)
        if (t.contains(Misspelt))
            faults << where + QStringLiteral(": ") + t;
    faults.removeDuplicates();
    return faults;
}

} // namespace

class TestVisibleTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void everyWindowIsSpeltRight()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember(QStringLiteral("Ana"));
        TfmMain main(f.dm());
        RegisterAllWindows();
        // The main window's own texts come first, under the name TfmMain.
        QStringList faults = misspelt(QStringLiteral("TfmMain"), textsOf(main));
        for (const QString &name : RegisteredWindowClasses()) {
            // Each registered class is created with the main window as parent and read without
            // being shown; the unique_ptr deletes it before the next one is made.
            std::unique_ptr<QWidget> window(CreateWindowOfClass(name, &main));
            faults << misspelt(name, textsOf(*window));
        }
        QStringList captions;
        // The caption of each table object of the fixture is checked as well, all under the name
        // tabelas.
        for (ds::DataSet *t : f->items())
            captions << t->caption();
        faults << misspelt(QStringLiteral("tabelas"), captions);
        // The faults are gathered before a single check, so one failure lists every misspelt text,
        // one per line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The two windows once titled in English.
    void titlesInPortuguese()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        RegisterAllWindows();
        // The titles are compared whole, so any change to their wording, not only a misspelling,
        // fails here.
        std::unique_ptr<QWidget> runner(CreateWindowOfClass(QStringLiteral("TfmSQLScriptRunner"), &main));
        QCOMPARE(runner->windowTitle(), QStringLiteral("Execução de Scripts SQL"));
        std::unique_ptr<QWidget> update(CreateWindowOfClass(QStringLiteral("TfmLiveUpdate"), &main));
        QCOMPARE(update->windowTitle(), QStringLiteral("Tesselmar - Actualização do Programa"));
    }
};

QTEST_MAIN(TestVisibleTexts)
#include "tst_visible_texts.moc"
