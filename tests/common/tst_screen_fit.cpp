// Windows within the screen: the main window's place on screens of a
// laptop (1366 × 768, at 100 % and at 150 %) and of a larger desktop, with
// and without a place saved by an earlier run; record windows that scroll
// their form where the screen is too small for it.
#include "ui/common/record_window.h"
#include "ui/common/screen_fit.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// A record window whose form holds one edit at its top and one at its bottom.
class TallWindow : public RecordWindow {
public:
    explicit TallWindow(const QSize &size)
        : RecordWindow(QStringLiteral("fmTall"), QStringLiteral("Janela"), size,
                       {{"btnSave", "Guardar", "Guardar Alterações", {}}}, nullptr)
    {
        top = new QLineEdit(formArea());
        top->setGeometry(10, 10, 100, 24);
        bottom = new QLineEdit(formArea());
        bottom->setGeometry(10, size.height() - 40, 100, 24);
    }
    QLineEdit *top;
    QLineEdit *bottom;
};

bool Inside(const QRect &area, const QRect &client) { return area.contains(client.marginsAdded(FrameAllowance())); }

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void placeWithin_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("centred");

        const QSize wanted(1196, 758);
        const QRect laptop(0, 0, 1366, 768);
        const QRect laptopPanel(0, 0, 1366, 728); // a panel at the bottom
        const QRect laptop150(0, 0, 911, 512);    // 1366 × 768 at 150 %
        const QRect desktop(1920, 0, 1920, 1040); // a second screen on the right
        const QMargins frame = FrameAllowance();
        QTest::newRow("laptop") << laptop << QRect() << QSize(1196, 768 - frame.top() - frame.bottom()) << true;
        QTest::newRow("laptop with a panel")
            << laptopPanel << QRect() << QSize(1196, 728 - frame.top() - frame.bottom()) << true;
        QTest::newRow("laptop at 150 %") << laptop150 << QRect()
                                         << QSize(911 - frame.left() - frame.right(),
                                                  512 - frame.top() - frame.bottom())
                                         << true;
        QTest::newRow("desktop") << desktop << QRect() << wanted << true;
        QTest::newRow("saved place kept") << desktop << QRect(2000, 100, 1000, 600) << QSize(1000, 600) << false;
        QTest::newRow("saved on a larger screen")
            << laptop150 << QRect(300, 200, 1794, 1136)
            << QSize(911 - frame.left() - frame.right(), 512 - frame.top() - frame.bottom()) << false;
        QTest::newRow("saved off the screen") << laptop << QRect(5000, -400, 800, 500) << QSize(800, 500) << false;
    }
    void placeWithin()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, saved);
        QFETCH(QSize, size);
        QFETCH(bool, centred);
        const QRect placed = PlaceWithin(available, QSize(1196, 758), saved);
        QCOMPARE(placed.size(), size);
        QVERIFY(Inside(available, placed));
        const QRect room = available.marginsRemoved(FrameAllowance());
        if (centred)
            QVERIFY((placed.center() - room.center()).manhattanLength() <= 2);
        else if (room.contains(QRect(saved.topLeft(), size)))
            QCOMPARE(placed.topLeft(), saved.topLeft());
    }

    void scrolledSize_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::newRow("fits") << QSize(780, 630) << QSize(1358, 734) << QSize(780, 630);
        QTest::newRow("too tall: room for the vertical bar") << QSize(780, 630) << QSize(903, 478) << QSize(796, 478);
        QTest::newRow("too wide: room for the horizontal bar") << QSize(780, 300) << QSize(600, 478) << QSize(600, 316);
        QTest::newRow("too large both ways") << QSize(1000, 900) << QSize(600, 400) << QSize(600, 400);
    }
    void scrolledSize()
    {
        QFETCH(QSize, content);
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        QCOMPARE(ScrolledSize(content, room, 16), size);
    }

    // On a screen too small for the form, the window fits the screen and
    // the form scrolls to what takes the focus; where it fits, the window
    // keeps its size and shows no scroll bar.
    void recordWindowScrollsOnASmallScreen()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize tall(600, available.height() + 300);
        TallWindow w(tall);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QMargins frame = FrameAllowance();
        QVERIFY(w.width() + frame.left() + frame.right() <= available.width());
        QVERIFY(w.height() + frame.top() + frame.bottom() <= available.height());
        auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrForm"));
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        w.bottom->setFocus();
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        const QRect shown(w.bottom->mapTo(scroll->viewport(), QPoint(0, 0)), w.bottom->size());
        QVERIFY(scroll->viewport()->rect().contains(shown));
        w.top->setFocus();
        const QRect back(w.top->mapTo(scroll->viewport(), QPoint(0, 0)), w.top->size());
        QVERIFY(scroll->viewport()->rect().contains(back));

        TallWindow small(QSize(500, 300));
        small.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small));
        QCOMPARE(small.size(), QSize(500, 300));
        QCOMPARE(small.minimumSize(), small.maximumSize());
        QVERIFY(!small.findChild<QScrollArea *>(QStringLiteral("scrForm"))->verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screen_fit.moc"
