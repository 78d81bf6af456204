// The progress window: its parts where the long operations expect them,
// on top, centred, and visible as soon as it is shown; "Cancelar" for work
// that can be undone; installed as the display of the progress seam.
#include "platform/prompt/progress.h"
#include "ui/common/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class TestProgressWindow : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void centredOnItsWindow();
    void cancelButtonForWorkThatCanBeUndone();
    void installedAsTheSeamsDisplay();
};

void TestProgressWindow::layout()
{
    // The window is built with a title and a maximum of 3; the bar must run from 0 to that maximum
    // and start at 0.
    ProgressWindow window("Actualização de Dívidas", 3);
    QCOMPARE(window.windowTitle(), QString("Actualização de Dívidas"));
    QCOMPARE(window.size(), QSize(420, 140));
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // The label and the bar share x 16 and width 370. The label is 13 high at y 30 and the bar 17
    // high at y 60.
    QCOMPARE(window.label()->geometry(), QRect(16, 30, 370, 13));
    QVERIFY(window.label()->text().isEmpty());
    QVERIFY(window.label()->alignment() & Qt::AlignHCenter);
    QCOMPARE(window.bar()->geometry(), QRect(16, 60, 370, 17));
    QCOMPARE(window.bar()->minimum(), 0);
    QCOMPARE(window.bar()->maximum(), 3);
    QCOMPARE(window.bar()->value(), 0);
    // showNow must make the window visible at once and leave it modeless.
    window.showNow();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isModal());
    const QImage shot = window.grab().toImage();
    // The grab must show one given colour at x 0 and a different given colour at x 5, both on row
    // 100.
    QCOMPARE(QColor(shot.pixel(5, 100)), QColor(195, 218, 249));
    QCOMPARE(QColor(shot.pixel(0, 100)), QColor(117, 162, 210));
    window.label()->setText("Actualizando Dívidas...");
    // A one-line text must fit the label's fixed 13-pixel height, with at most 2 pixels of slack.
    QVERIFY(window.label()->sizeHint().height() <= 13 + 2);
}

void TestProgressWindow::centredOnItsWindow()
{
    QWidget main;
    main.setGeometry(100, 80, 800, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    ProgressWindow window("Inscrição de Sócios", 10, &main);
    window.showNow();
    // Frame centres are compared, so title bars count on both windows; up to 4 pixels in all are
    // allowed for rounding.
    const QPoint offset = window.frameGeometry().center() - main.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
}

void TestProgressWindow::cancelButtonForWorkThatCanBeUndone()
{
    ProgressWindow plain("Actualização de Dívidas", 3);
    QVERIFY(!plain.cancelButton());
    plain.showNow();
    // Without a cancel button, Escape must neither hide the window nor set cancelRequested.
    QTest::keyClick(&plain, Qt::Key_Escape); // work that cannot be undone goes on
    QVERIFY(plain.isVisible());
    QVERIFY(!plain.cancelRequested());

    // The third argument is the parent, here none; the fourth asks for a cancel button.
    ProgressWindow window("Importação", 10, nullptr, true);
    QPushButton *cancel = window.cancelButton();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QString("Cancelar"));
    QVERIFY(!cancel->accessibleDescription().isEmpty());
    window.showNow();
    QVERIFY(!window.cancelRequested());
    // One click must set cancelRequested, disable the button so it cannot be pressed again, and
    // change the label text.
    cancel->click();
    QVERIFY(window.cancelRequested());
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(window.label()->text(), QString("A cancelar..."));

    ProgressWindow byKey("Exportação", 10, nullptr, true);
    byKey.showNow();
    // With a cancel button, Escape asks for cancellation just as the button does.
    QTest::keyClick(&byKey, Qt::Key_Escape);
    QVERIFY(byKey.cancelRequested());
}

void TestProgressWindow::installedAsTheSeamsDisplay()
{
    // Without a display nothing is shown, and nothing is ever cancelled.
    {
        // Before InstallProgressWindow, WorkProgress still keeps its value but never reports
        // cancelled.
        WorkProgress work("Importação", 4, true);
        work.setText("A importar...");
        work.setValue(2);
        QCOMPARE(work.value(), 2);
        QVERIFY(!work.cancelled());
    }
    InstallProgressWindow();
    {
        WorkProgress work("Importação", 4, true);
        work.setText("A importar \"Sócios\"...");
        work.setValue(1);
        ProgressWindow *shown = nullptr;
        // The visible ProgressWindow is found among the top-level widgets, since WorkProgress does
        // not hand it out.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<ProgressWindow *>(w); p && p->isVisible())
                shown = p;
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), QString("Importação"));
        QCOMPARE(shown->label()->text(), QString("A importar \"Sócios\"..."));
        QCOMPARE(shown->bar()->maximum(), 4);
        QCOMPARE(shown->bar()->value(), 1);
        QVERIFY(!work.cancelled());
        // The shown window's cancel button must reach this WorkProgress: cancelled() turns true
        // and checkCancelled() throws WorkCancelled.
        shown->cancelButton()->click();
        QVERIFY(work.cancelled());
        QVERIFY_THROWS_EXCEPTION(WorkCancelled, work.checkCancelled());
    }
    // Once the WorkProgress has gone out of scope, no ProgressWindow may stay visible.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ProgressWindow *>(w) || !w->isVisible());
    // An empty display maker is put back so nothing after this test shows progress windows.
    prompt::SetProgressDisplayMaker({});
}

QTEST_MAIN(TestProgressWindow)
#include "tst_progress_window.moc"
