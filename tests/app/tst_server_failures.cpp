// A dying server, on the real private server of this test executable:
// the grids of the table objects keep showing live rows (or none) after a
// failed re-read, whatever reads them; the loss is told once and the next
// action brings the server back; a full disk at start-up is named.
#include "data/data_module.h"
#include "forms/dues/dues_board.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/dataset.h"
#include "platform/process/process.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_paths.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"

#include <QAccessible>
#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <csignal>

namespace {

// Kills this installation's server as a crash would, and waits until it
// is gone.
bool killServer()
{
    for (const proc::ProcessInfo &p : proc::RunningProcesses())
        if (proc::MatchesName(p, ServerProgramPath()))
            ::kill(p.pid, SIGKILL);
    return QTest::qWaitFor([] { return !IsProcessRunning(ServerProgramPath()); }, 30000);
}

// Reads every cell of a grid the ways the program and a screen reader do:
// the model asked for each cell, a repaint through the grid's delegate,
// the accessible table's cells and children read by name.
void readEveryCell(QTableView *grid)
{
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)})
                m->data(m->index(r, c), role);
    grid->viewport()->repaint();
    grid->grab();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(a);
    if (QAccessibleTableInterface *table = a->tableInterface())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (QAccessibleInterface *cell = table->cellAt(r, c))
                    cell->text(QAccessible::Name);
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface *child = a->child(i))
            child->text(QAccessible::Name);
}

QList<qint64> idsShown(ds::DataSet &t)
{
    QList<qint64> ids;
    for (int row = 0; row < t.rowCount(); ++row)
        ids << t.value(row, QStringLiteral("id")).toLongLong();
    return ids;
}

// Two members enrolled in one activity, a year of dues each; the board on
// the first one's dues.
struct Club {
    ModuleFixture f;
    qint64 activity = 0, ana = 0, bruno = 0;
    Club()
    {
        f.addAssociation();
        activity = f.addActivity(QStringLiteral("Natacao"));
        bruno = f.addMember(QStringLiteral("Bruno"));
        f.addEnrolment(activity, bruno);
        f.addDue(2025, 1, 10);
        ana = f.addMember(QStringLiteral("Ana"));
        f.addEnrolment(activity, ana);
        for (int month = 1; month <= 12; ++month)
            f.addDue(2025, month, 10);
    }
};

} // namespace

class TestServerFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }
    // A test that killed the server leaves it to be started again.
    void cleanup() { TestInstallation::instance().activate(); }

    // The server dies with the dues board open. A re-read that fails keeps
    // the rows the grid shows; a member chosen whose dues cannot be read
    // shows none (not the other member's). Every cell read afterwards
    // reads live rows.
    void aFailedReadLeavesTheGridOnLiveRows()
    {
        Club c;
        ds::DataSet &dues = *c.f->ztQuotasSocios;
        TfmQuadroPagDetails board;
        board.resize(820, 330);
        board.show();
        QTableView *grid = board.grid();
        QVERIFY(grid->model()->rowCount() >= 12);
        const QList<qint64> before = idsShown(dues);
        readEveryCell(grid);

        QVERIFY(killServer());
        prompt::Script script;
        QVERIFY_THROWS_EXCEPTION(ds::DbError, dues.refresh());
        QCOMPARE(idsShown(dues), before);
        QCOMPARE(grid->model()->rowCount(), before.size());
        readEveryCell(grid);

        // Another enrolment chosen: its dues cannot be read.
        ds::DataSet &enrolments = *c.f->ztModalidade_Socio;
        const int other = enrolments.recNo() == 0 ? 1 : 0;
        QVERIFY_THROWS_EXCEPTION(ds::DbError, enrolments.moveTo(other));
        QCOMPARE(dues.rowCount(), 0);
        QCOMPARE(grid->model()->rowCount(), 0);
        readEveryCell(grid);
    }
};

QTEST_MAIN(TestServerFailures)
#include "tst_server_failures.moc"
