// The main window's frame: caption, status bar, clock and the closing
// question.
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/screen_fit.h"
#include "ui/main/main_window.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

// Each slot builds its own ModuleFixture and a TfmMain on it, so the window, its tables and its
// prompts never carry over from one slot to the next.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test installation is made before anything asks for the program folder; the settings
        // file is removed so the first window is not placed from a geometry saved by an earlier
        // run.
        TestInstallation::instance();
        QFile::remove(SettingsFile());
    }

    void captionStatusBarAndDebtsAtCreation()
    {
        ModuleFixture f;
        f.addAssociation("Clube Naval de São Martinho");
        f.addMember("Ana");
        // Every member's debt is set to 99 so that the last check can show the window's creation
        // recomputes debts: Ana has no dues, so the value read back is 0.
        f->_db.exec("UPDATE socio SET divida = 99");
        TfmMain main(f.dm());
        QCOMPARE(main.windowTitle(), "Tesselmar - Clube Naval de São Martinho");
        // Besides the caption, the window's creation stores the association's name in the global
        // AssociationName.
        QCOMPARE(AssociationName, "Clube Naval de São Martinho");
        // Panel 0 holds the program name and version; panel 1 holds the clock, whose text has " -
        // " between the date and the time (see clockText).
        QCOMPARE(main.findChild<QLabel *>("StatusPanel0")->text(), "Tesselmar v.0.1.2.7");
        QVERIFY(main.findChild<QLabel *>("StatusPanel1")->text().contains(" - "));
        // No tab page is open yet, so the tab area starts hidden.
        QVERIFY(main.findChild<QTabWidget *>("TabArea")->isHidden());
        // 1196 × 758 where the screen has room, within the free area where not.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // FrameAllowance adds the window frame's margins; the framed window has to fit in the
        // screen's available area.
        QVERIFY(available.contains(main.geometry().marginsAdded(FrameAllowance())));
        // Each side is cut separately: with an available area of 1360 × 700 after the margins, the
        // size is 1196 × 700.
        QCOMPARE(main.size(), QSize(1196, 758).boundedTo(available.marginsRemoved(FrameAllowance()).size()));
        QCOMPARE(f.scalar("SELECT divida FROM socio").toDouble(), 0.0); // recomputed
    }

    void clockText_data()
    {
        // Each row gives a moment and the exact clock text: a capitalised Portuguese weekday, the
        // day without a leading zero, the month name, the year, then a 24-hour time with two-digit
        // fields.
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("sunday") << QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)) << "Domingo, 13 Dezembro 2026 - 09:05:07";
        QTest::newRow("tuesday") << QDateTime(QDate(2026, 3, 3), QTime(23, 0, 0)) << "Terça-Feira, 3 Março 2026 - 23:00:00";
        QTest::newRow("saturday") << QDateTime(QDate(2027, 1, 2), QTime(0, 0, 1)) << "Sábado, 2 Janeiro 2027 - 00:00:01";
    }
    void clockText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        // ClockText is static, so no window is needed to check it.
        QCOMPARE(TfmMain::ClockText(moment), text);
    }

    // Size, place and the navigation panel's width come back at the next
    // run, from the settings file in the program folder's AppData; a place
    // saved on a larger screen is brought within this one.
    void placementRemembered()
    {
        // Removed again so the first window below starts from defaults and not from whatever an
        // earlier slot saved.
        QFile::remove(SettingsFile());
        ModuleFixture f;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // A small rectangle inside the available area, so the restored geometry can be compared
        // with it unchanged.
        const QRect chosen(available.left() + 40, available.top() + 50, 620, 400);
        {
            TfmMain main(f.dm());
            main.show();
            main.setGeometry(chosen);
            auto *splitter = main.findChild<QSplitter *>("Splitter1");
            // The navigation panel gets 300; the check confirms that the splitter accepted it
            // before the window closes.
            splitter->setSizes({300, 320});
            QCOMPARE(splitter->sizes().first(), 300);
            // Placement has to be saved on this closing path too, since the file is checked as
            // soon as the block ends.
            main.closeWithoutQuestion();
        }
        QVERIFY(QFileInfo(SettingsFile()).path().endsWith("/AppData"));
        QVERIFY(QFile::exists(SettingsFile()));
        {
            TfmMain main(f.dm());
            main.show();
            // A second window, made after the first one was destroyed, reads the saved geometry
            // and splitter sizes back.
            QCOMPARE(main.geometry(), chosen);
            QCOMPARE(main.findChild<QSplitter *>("Splitter1")->sizes().first(), 300);
        }
        {
            // Scoped so that QSettings writes its file when it is destroyed, before the next
            // window reads it.
            QSettings settings(SettingsFile(), QSettings::IniFormat);
            // A 1794 × 1136 rectangle at 300, 200, as if it had been saved on a larger screen.
            settings.setValue("MainWindow/geometry", QRect(300, 200, 1794, 1136));
        }
        TfmMain main(f.dm());
        // This window is not shown, so the saved place is already brought within the screen when
        // the window is constructed.
        QVERIFY(available.contains(main.geometry().marginsAdded(FrameAllowance())));
        QFile::remove(SettingsFile());
    }

    void closingAsksFirst()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        main.show();
        // The script answers the prompts with the answers queued by answer(), and records each
        // prompt's text and buttons.
        prompt::Script script;
        script.answer(mbNo);
        // With No as the answer, close() returns false and the window stays visible.
        QVERIFY(!main.close());
        QCOMPARE(script.texts(), QStringList{"Deseja terminar o \"Tesselmar\"?"});
        QCOMPARE(script.shown().first().buttons, MsgButtons(mbYes | mbNo));
        QVERIFY(main.isVisible());
        script.answer(mbYes);
        QVERIFY(main.close());
        QVERIFY(!main.isVisible());

        // Asked to end by the system, it closes without the question.
        TfmMain again(f.dm());
        again.show();
        // Cleared so that shown() counts only the prompts of the second window.
        script.clear();
        again.closeWithoutQuestion();
        QVERIFY(!again.isVisible());
        QVERIFY(script.shown().isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
