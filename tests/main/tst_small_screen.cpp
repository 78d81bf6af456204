// A laptop screen of 1366 × 768 at 150 % (911 × 512 in the program's
// units): the main window opens whole within it, status bar included; the
// member form and the association window scroll their forms, the last
// fields coming into view when they take the focus; every other window the
// program opens comes up whole, each of its controls within reach.
#include "app/window_classes.h"
#include "forms/members/association_window.h"
#include "forms/members/member_form.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/screen_fit.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The window's whole frame (by the allowance) lies on the screen.
bool OnScreen(const QWidget &w)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    return available.contains(QRect(w.mapToGlobal(QPoint(0, 0)), w.size()).marginsAdded(FrameAllowance()));
}

// The form scrolls vertically only, and `field` shows once it has the focus.
void ScrollsTo(QDialog &window, const char *field)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(OnScreen(window));
    auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("scrForm"));
    QVERIFY(scroll);
    QVERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    auto *target = window.findChild<QWidget *>(QString::fromLatin1(field));
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    const QRect shown(target->mapTo(scroll->viewport(), QPoint(0, 0)), target->size());
    QVERIFY2(scroll->viewport()->rect().contains(shown), field);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
}

// The controls (buttons, fields, lists, captions) of `window` that cannot
// be brought into view: each is given the focus, or scrolled to where it
// cannot take it, and must then show whole within every widget around it,
// or over half the smallest of them where it is larger (a long list).
QStringList UnreachableControls(QWidget &window)
{
    QStringList faults;
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(&window))
            continue;
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w) && !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy()) // a tab area: its tab bar and its pages' controls count
            continue;
        bool inner = false; // the parts of a list or a text field are its own
        QList<QScrollArea *> scrolls;
        for (QWidget *p = w->parentWidget(); p && p != &window; p = p->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(p))
                scrolls << scroll;
            else if (qobject_cast<QAbstractScrollArea *>(p))
                inner = true;
        }
        if (inner)
            continue;
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            if (!w->hasFocus())
                faults << w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + " takes no focus";
        } else
            for (QScrollArea *scroll : scrolls)
                scroll->ensureWidgetVisible(w, 0, 0);
        const QRect whole(w->mapTo(&window, QPoint(0, 0)), w->size());
        QRect shown = whole & window.rect();
        QSize room = window.size();
        for (QWidget *p = w->parentWidget(); p && p != &window; p = p->parentWidget()) {
            shown &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
            room = room.boundedTo(p->size());
        }
        auto shows = [](int shown, int whole, int room) { return whole <= room ? shown == whole : shown * 2 >= room; };
        if (!shows(shown.width(), whole.width(), room.width()) || !shows(shown.height(), whole.height(), room.height()))
            faults << w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + " " +
                          (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text() : QString()) + " out of view";
    }
    return faults;
}

// The same on every page of every tab area of the window, shown in turn.
QStringList UnreachableOnEveryPage(QWidget &window)
{
    QStringList faults = UnreachableControls(window);
    for (QTabWidget *tabs : window.findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            faults << UnreachableControls(window);
        }
    faults.removeDuplicates();
    return faults;
}

} // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        QFile::remove(SettingsFile());
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(911, 512));
    }

    void mainWindowWhole()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(OnScreen(main));
        QVERIFY(main.statusBar()->isVisible());
        const QRect bar(main.statusBar()->mapToGlobal(QPoint(0, 0)), main.statusBar()->size());
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(bar));
        main.closeWithoutQuestion();
        QFile::remove(SettingsFile());
    }

    void memberFormScrolls()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        f->ztSocio->append();
        TfmFormularioSocio form(&main);
        ScrollsTo(form, "dbedtEmail");
        f->ztSocio->cancel();
    }

    // Every window registered by class name, as the main window opens it: a
    // window of its own lies whole within the screen's free area, a tab page
    // within the main window, which stays on the screen, and no wider than
    // its tab area; every control of either can be brought into view.
    void everyRegisteredWindowWhole()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        RegisterAllWindows();
        const QStringList classes = RegisteredWindowClasses();
        QVERIFY(classes.size() >= 25);
        QStringList faults, pages;
        QString opened;
        prompt::SetDialogRunner([&](QDialog &d) {
            d.show();
            QApplication::setActiveWindow(&d);
            QCoreApplication::sendPostedEvents(); // laid out, no timer run
            if (!OnScreen(d))
                faults << opened + ": off the screen";
            for (const QString &fault : UnreachableOnEveryPage(d))
                faults << opened + ": " + fault;
            d.hide();
            return int(QDialog::Rejected);
        });
        for (const QString &name : classes) {
            opened = name;
            std::unique_ptr<QWidget> probe(CreateWindowOfClass(name, &main));
            const bool ownWindow = probe->isWindow();
            probe.reset();
            if (ownWindow) {
                main.openWindow(name, true);
                continue;
            }
            pages << name;
            main.openWindow(name, false);
            QApplication::setActiveWindow(&main);
            QCoreApplication::sendPostedEvents();
            if (!OnScreen(main))
                faults << name + ": the main window leaves the screen";
            for (const QString &fault : UnreachableControls(main))
                faults << name + ": " + fault;
            // On this screen a page shrinks to the tab area's width.
            auto *page = qobject_cast<QScrollArea *>(main.tabArea()->currentWidget());
            if (!page || page->horizontalScrollBar()->isVisible())
                faults << name + ": the page does not fit the tab area's width";
            main.closeActivePage();
        }
        prompt::SetDialogRunner({});
        QVERIFY(pages.contains(QStringLiteral("TfmQuadroPag")));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        main.closeWithoutQuestion();
    }

    void associationWindowScrolls()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioAssoc window(&main);
        ScrollsTo(window, "dbmObservacoes");
    }
};

int main(int argc, char *argv[])
{
    // The offscreen platform with one screen of 1366 × 768 pixels, shown at 150 %.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "1.5");
    qputenv("TESSELMAR_UPDATE_URL", "https://127.0.0.1:9/"); // the update window reaches nothing
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_small_screen.moc"
