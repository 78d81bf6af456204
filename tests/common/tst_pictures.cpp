// The program's pictures: every resource reads, a glyph that cannot be read
// leaves its name in the error context, glyphs go only to the buttons named
// after them, and date edits show the calendar.
#include "platform/globals.h"
#include "ui/common/pictures.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init() before each test function, so every test starts with an empty error place
    // and detail, and the check after LoadButtonGlyphs sees only what that call set.
    void init() { SetLastError({}, {}); }

    void everyResourceReads()
    {
        LoadBackgroundPicture();
        QCOMPARE(BackgroundPicture().size(), QSize(480, 275));
        LoadButtonGlyphs();
        QVERIFY(LastErrorPlace.isEmpty());
        // Exactly ten glyph names are expected, and the loop below checks that each one reads and
        // has the right side.
        QCOMPARE(ButtonGlyphNames().size(), 10);
        for (const QString &name : ButtonGlyphNames()) {
            const QPixmap glyph = ButtonGlyph(name);
            QVERIFY2(!glyph.isNull(), qPrintable(name));
            // The side is chosen from the name: a name ending "Small", such as btnCloseSmall, must
            // give 16 × 16, and any other, such as btnSave, 24 × 24.
            const int side = name.endsWith(QLatin1String("Small")) ? 16 : 24;
            QCOMPARE(glyph.size(), QSize(side, side));
        }
        for (int i = 0; i < MenuPictureCount; ++i)
            QVERIFY2(!MenuPicture(i).pixmap(16, 16).isNull(), qPrintable(QString::number(i)));
        // Indices just outside 0 to MenuPictureCount - 1 must give a null icon instead of failing,
        // and both ends are checked.
        QVERIFY(MenuPicture(-1).isNull());
        QVERIFY(MenuPicture(MenuPictureCount).isNull());
        // Only these editor indices are expected to hold a 16 × 16 picture; index 2 is checked
        // below to be empty.
        for (int i : {0, 1, 4, 6, 7, 8, 9, 10})
            QCOMPARE(EditorPicture(i).size(), QSize(16, 16));
        QVERIFY(EditorPicture(2).isNull());
        // The two dues marks must be told apart at a glance.
        QVERIFY(EditorPicture(0).toImage() != EditorPicture(1).toImage());
    }

    void glyphThatCannotBeReadStaysAbsent_data()
    {
        QTest::addColumn<QString>("broken");
        // A missing glyph has no file written at all, while a damaged one has a file whose bytes
        // no image reader accepts.
        QTest::addColumn<bool>("damaged"); // else missing
        QTest::newRow("missing btnPrint") << "btnPrint" << false;
        QTest::newRow("damaged btnHelp") << "btnHelp" << true;
    }
    void glyphThatCannotBeReadStaysAbsent()
    {
        QFETCH(QString, broken);
        QFETCH(bool, damaged);
        // The glyphs are rewritten into a fresh temporary directory so that one can be left out or
        // spoiled; the directory is removed when it goes out of scope.
        QTemporaryDir dir;
        for (const QString &name : ButtonGlyphNames()) {
            if (name == broken && !damaged)
                continue;
            QFile out(dir.filePath(name + ".png"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (name == broken)
                out.write("not a picture at all");
            else
                QVERIFY(QImage(":/pictures/" + name).save(&out, "PNG"));
        }
        // Loading from the directory instead of the resources must record the place and the broken
        // resource's name as the error, and still load all the other glyphs.
        LoadButtonGlyphs(dir.path());
        QCOMPARE(LastErrorPlace, QString("GetResourceAsBMP"));
        QCOMPARE(LastErrorDetail, "Impossível carregar Stream.\r\n ResourceName: " + broken);
        QVERIFY(ButtonGlyph(broken).isNull());
        for (const QString &name : ButtonGlyphNames())
            if (name != broken)
                QVERIFY2(!ButtonGlyph(name).isNull(), qPrintable(name));

        // A window's button of that name keeps its own picture.
        QWidget window;
        auto *button = new QPushButton(&window);
        button->setObjectName(broken);
        QPixmap own(8, 8);
        own.fill(Qt::green);
        button->setIcon(QIcon(own));
        ApplyButtonGlyphs(&window);
        // The button must still offer only its own 8 × 8 size, so ApplyButtonGlyphs put nothing in
        // place of the glyph that could not be read.
        QCOMPARE(button->icon().availableSizes(), QList<QSize>{QSize(8, 8)});
        // Reloads the glyphs from the resources so the full set is back for the tests that follow.
        LoadButtonGlyphs();
    }

    void glyphsGoOnlyToButtonsOfTheirName()
    {
        LoadButtonGlyphs();
        QWidget window;
        auto *save = new QPushButton(&window);
        save->setObjectName("btnSave");
        auto *close = new QToolButton(&window);
        close->setObjectName("btnCloseSmall");
        auto *search = new QPushButton(&window);
        search->setObjectName("btnSearch");
        auto *undelete = new QToolButton(&window);
        undelete->setObjectName("btnUndelete");
        auto *other = new QPushButton(&window);
        // btnSaveAll only begins with a glyph's name; the name must match whole, so this button is
        // expected to get no icon.
        other->setObjectName("btnSaveAll");
        QPixmap own(8, 8);
        own.fill(Qt::green);
        // These two buttons get an icon of their own before the glyphs are applied, and the checks
        // below expect them to keep it.
        for (QAbstractButton *b : QList<QAbstractButton *>{search, undelete})
            b->setIcon(QIcon(own));

        ApplyButtonGlyphs(&window);
        QCOMPARE(save->icon().pixmap(24, 24).toImage(), ButtonGlyph("btnSave").toImage());
        // A 24-pixel glyph also sets the button's icon size to 24 × 24.
        QCOMPARE(save->iconSize(), QSize(24, 24));
        QCOMPARE(close->icon().pixmap(16, 16).toImage(), ButtonGlyph("btnCloseSmall").toImage());
        for (QAbstractButton *b : QList<QAbstractButton *>{search, undelete})
            QCOMPARE(b->icon().pixmap(8, 8).toImage(), own.toImage());
        QVERIFY(other->icon().isNull());
    }

    void dateEditShowsTheCalendar()
    {
        QDateEdit plain(QDate(2024, 5, 17));
        QDateEdit edit(QDate(2024, 5, 17));
        // Both edits get the same size, so the right-hand 24 columns scanned below cover the same
        // strip in each.
        for (QDateEdit *e : {&plain, &edit})
            e->resize(140, 26);
        SetDateEditGlyph(&edit);
        QVERIFY(edit.calendarPopup());
        // The calendar's navy and its red day show in the button, which
        // the plain date edit has not.
        auto hasCalendarRed = [](QWidget &w) {
            const QImage img = w.grab().toImage();
            for (int y = 0; y < img.height(); ++y)
                for (int x = img.width() - 24; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.red() > 170 && c.green() < 90 && c.blue() < 90)
                        return true;
                }
            return false;
        };
        QVERIFY(hasCalendarRed(edit));
        // The plain edit, without SetDateEditGlyph, shows no such red in that strip.
        QVERIFY(!hasCalendarRed(plain));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
