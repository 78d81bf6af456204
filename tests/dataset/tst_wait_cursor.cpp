// The hourglass while the window thread waits on the server: set by the
// first statement of an action, kept through the statements that follow,
// taken away once the event loop runs again; nested inside other
// overrides, and never set for statements of another thread.
#include "platform/busy_cursor.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QApplication>
#include <QTest>
#include <QThread>

namespace {

Qt::CursorShape Shown()
{
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

int Depth()
{
    // Counts the overrides by taking them away, then puts them back.
    QList<Qt::CursorShape> shapes;
    while (QApplication::overrideCursor()) {
        shapes.prepend(QApplication::overrideCursor()->shape());
        QApplication::restoreOverrideCursor();
    }
    for (Qt::CursorShape shape : shapes)
        QApplication::setOverrideCursor(shape);
    return int(shapes.size());
}

} // namespace

class TestWaitCursor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestInstallation::instance(); }

    void shownWhileStatementsRun()
    {
        ModuleFixture f;
        QCoreApplication::processEvents();
        QCOMPARE(Depth(), 0);
        f->_db.exec(QStringLiteral("SELECT 1"));
        QCOMPARE(Shown(), Qt::WaitCursor);
        f->_db.exec(QStringLiteral("SELECT 2"));
        QCOMPARE(Depth(), 1); // one cursor for the whole run
        QCoreApplication::processEvents();
        QCOMPARE(Depth(), 0);
    }

    void nestsInsideOtherOverrides()
    {
        ModuleFixture f;
        QCoreApplication::processEvents();
        QApplication::setOverrideCursor(Qt::CrossCursor);
        f->_db.exec(QStringLiteral("SELECT 1"));
        QCOMPARE(Depth(), 2);
        QCOMPARE(Shown(), Qt::WaitCursor);
        QCoreApplication::processEvents();
        QCOMPARE(Depth(), 1);
        QCOMPARE(Shown(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();

        {
            BusyCursor busy;
            f->_db.exec(QStringLiteral("SELECT 1"));
            QCOMPARE(Shown(), Qt::WaitCursor);
        }
        QCoreApplication::processEvents();
        QCOMPARE(Depth(), 0);
    }

    void notForOtherThreads()
    {
        ModuleFixture f;
        QCoreApplication::processEvents();
        const ds::ConnectionParams params = f->_db.params();
        bool shownThere = true;
        QThread *thread = QThread::create([&shownThere, params] {
            // A connection of its own, as a worker would have.
            ds::Connection worker(QStringLiteral("worker"));
            worker.setParams(params);
            worker.open();
            worker.exec(QStringLiteral("SELECT 1"));
            shownThere = QApplication::overrideCursor() != nullptr;
            worker.close();
        });
        thread->start();
        QVERIFY(thread->wait(30000));
        delete thread;
        QVERIFY(!shownThere);
        QCOMPARE(Depth(), 0);
    }
};

QTEST_MAIN(TestWaitCursor)
#include "tst_wait_cursor.moc"
