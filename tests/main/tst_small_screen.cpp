// A laptop screen of 1366 × 768 at 150 % (911 × 512 in the program's
// units): the main window opens whole within it, status bar included, and
// the member form and the association window scroll their forms, the last
// fields coming into view when they take the focus.
#include "forms/members/association_window.h"
#include "forms/members/member_form.h"
#include "platform/globals.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/screen_fit.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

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
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_small_screen.moc"
