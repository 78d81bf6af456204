// Enrolling members into an activity and removing them on a real server:
// selected rows and all rows, the dues removed with exactly their
// enrolments, a failing removal that leaves everything in place, the rows
// of a bulk enrolment equal to those of one-by-one enrolment, and the
// enrolment record of a member.
#include "app/window_classes.h"
#include "data/enrolment_bulk.h"
#include "forms/members/enrolment_record_window.h"
#include "forms/members/enrolment_window.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/search_window.h"
#include "ui/main/main_window.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// The confirmation that both removal buttons show before they delete enrolments together with
// their dues. The tests compare the captured prompt texts against it word for word, so it must
// match the window's text exactly.
const QString DuesGo = QStringLiteral("Lista de Quotas associadas a esta Modalidade, serão removidas!");

// An association with the activity "Natacao" and the members A, B and C.
struct Club {
    // Each Club builds its own fixture, so its rows are never shared with another test; the SQL
    // helpers below all go through it.
    ModuleFixture f;
    qint64 activity = 0;
    // Member ids keyed by the names "A", "B" and "C", filled in the constructor. Looking up any
    // other key with operator[] inserts and returns 0.
    QHash<QString, qint64> member;

    // Adds the association, then the activity whose id every count below filters on, then the
    // three members.
    Club()
    {
        f.addAssociation();
        activity = f.addActivity(QStringLiteral("Natacao"));
        for (const char *name : {"A", "B", "C"})
            member[QString::fromLatin1(name)] = f.addMember(QString::fromLatin1(name));
    }
    // Runs a single-value query through the fixture and reads the result as an int; every COUNT(*)
    // check uses it.
    int count(const QString &sql) { return f.scalar(sql).toInt(); }
    // Counts rows linking the Club's activity and the named member, so 1 means enrolled and 0
    // means not; anything above 1 would be a duplicate enrolment.
    int enrolments(const QString &who)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=%1 AND id_socio=%2")
                         .arg(activity)
                         .arg(member[who]));
    }
    // Unlike enrolments, this takes the activity as an argument, so the same member's dues can be
    // counted in "Natacao" and in the general activity separately.
    int dues(const QString &who, qint64 inActivity)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM quotas_socios WHERE id_modalidade=%1 AND id_socio=%2")
                         .arg(inActivity)
                         .arg(member[who]));
    }
    // Enrolled in "Natacao" with two dues there and one in the general activity.
    void enrolWithDues(const QString &who)
    {
        f.addEnrolment(activity, member[who]);
        f.addDue(2020, 1, 10);
        f.addDue(2020, 2, 10);
        // Switching to the member's general-activity enrolment before the last addDue puts that
        // due outside "Natacao". The removal tests rely on this: they expect two dues per member
        // in "Natacao" and one in the general activity, and only the first two must go.
        f.selectEnrolment(generalActivity(), member[who]);
        f.addDue(2020, 1, 5);
    }
    qint64 generalActivity()
    {
        // Looks the general activity up by its name; it is not stored in the Club, so each test
        // that needs it fetches it once. toLongLong gives 0 if no row matches.
        return f.scalar(QStringLiteral("SELECT id FROM modalidade WHERE nome='MODALIDADE GERAL'")).toLongLong();
    }
};

// findText returns the first entry with that text, so with two activities of the same name this
// picks the first one. A name that is missing gives -1, which leaves the combo with no current
// entry.
void chooseActivity(TfmFormularioInscSocios &w, const QString &name)
{
    auto *list = w.findChild<QComboBox *>("cbxModalidades");
    list->setCurrentIndex(list->findText(name));
}

// Selects the rows of the grid whose `field` is one of `names`.
void selectRows(TfmFormularioInscSocios &w, const char *grid, const QString &field, const QStringList &names)
{
    // Each call starts from an empty selection, so a second call replaces the first selection
    // rather than extending it. Rows are matched through the grid's dataset and selected as whole
    // rows, using the same row number in the view model.
    auto *g = w.findChild<DataGrid *>(QString::fromLatin1(grid));
    g->selectionModel()->clearSelection();
    for (int row = 0; row < g->dataSet()->rowCount(); ++row)
        if (names.contains(g->dataSet()->value(row, field).toString()))
            g->selectionModel()->select(g->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Looks the button up by object name and clicks it; the click's handlers, scripted prompts
// included, have run by the time this returns.
void click(QWidget &w, const char *name) { w.findChild<QPushButton *>(QString::fromLatin1(name))->click(); }

// Drops the trigger however the test ends.
struct FailingDuesDelete {
    // Held by reference, so the data module must outlive the guard. Each test declares the guard
    // after its Club, so the guard is destroyed first.
    TDMDB &dm;
    explicit FailingDuesDelete(TDMDB &m) : dm(m)
    {
        // A MySQL-style SIGNAL in a BEFORE DELETE row trigger makes every deletion from
        // quotas_socios fail with the message text, so any removal path reaches an error at its
        // dues step.
        dm._db.exec("CREATE TRIGGER tst_no_dues_delete BEFORE DELETE ON quotas_socios FOR EACH ROW "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'quotas bloqueadas'");
    }
    // QCOMPARE and QVERIFY return from the test function on failure, so the destructor is the only
    // place sure to run. IF EXISTS keeps the drop harmless if the trigger is already gone.
    ~FailingDuesDelete() { dm.ExecSQL("DROP TRIGGER IF EXISTS tst_no_dues_delete"); }
};

// Turns an activity's enrolments into comparable strings, one per member in id_socio order. The
// row id and the activity id are left out, so enrolments made in two different activities can
// compare equal.
QStringList enrolmentRows(ModuleFixture &f, qint64 activity)
{
    QStringList rows;
    QSqlQuery q = f->_db.exec(QStringLiteral("SELECT id_assoc, id_socio, data_adesao, data_saida, promocao, divida, "
                                             "total_pago FROM modalidade_socio WHERE id_modalidade=%1 ORDER BY id_socio")
                                  .arg(activity));
    while (q.next()) {
        QStringList values;
        // The seven matches the number of columns selected. NULL is written out so that a null
        // value and an empty string do not compare equal.
        for (int i = 0; i < 7; ++i)
            values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestEnrolmentWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test; every test below builds a TfmMain and windows after both
    // calls.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }

    // A is enrolled beforehand, so selecting A and B must add only B, dated today, and without any
    // prompt.
    void addSelectedAddsOnlyTheMissingOnesDatedToday()
    {
        Club c;
        c.f.addEnrolment(c.activity, c.member["A"]);
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        // The script gathers the texts of the prompts the window shows and hands out the answers
        // queued with answer(); it exists before the first click.
        prompt::Script script;
        chooseActivity(w, QStringLiteral("Natacao"));

        // No selection: nothing.
        w.findChild<DataGrid *>("dbgridNonInsc")->selectionModel()->clearSelection();
        // The selection was cleared first, so this click acts on nothing even if the grid selected
        // a row by itself when the activity was chosen; only the fixture's row for A remains.
        click(w, "btnAdd");
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=%1").arg(c.activity)),
                 1);

        selectRows(w, "dbgridNonInsc", "nome", {"A", "B"});
        click(w, "btnAdd");
        // Adding selected rows asks no question, unlike adding all of them.
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(c.enrolments("A"), 1);
        QCOMPARE(c.enrolments("B"), 1);
        QCOMPARE(c.enrolments("C"), 0);
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT data_adesao FROM modalidade_socio WHERE id_modalidade=%1 AND "
                                           "id_socio=%2")
                                .arg(c.activity)
                                .arg(c.member["B"]))
                     .toDate(),
                 QDate::currentDate());
        // The enrolled-members table holds the new row after the add: A plus B gives 2.
        QCOMPARE(c.f->ztModalidade_Socio->rowCount(), 2);
    }

    // A, B and C are enrolled one by one into a second activity and all at once into "Natacao",
    // and the rows stored both ways are checked to be identical.
    void addAllAddsTheMissingOnesAsOneByOneWould()
    {
        Club c;
        const qint64 rowing = c.f.addActivity(QStringLiteral("Remo"));
        c.f.addEnrolment(c.activity, c.member["A"]);
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        prompt::Script script;

        // One by one into "Remo".
        chooseActivity(w, QStringLiteral("Remo"));
        // The "Remo" enrolments made one by one are the reference that the bulk rows are compared
        // against at the end.
        selectRows(w, "dbgridNonInsc", "nome", {"A", "B", "C"});
        click(w, "btnAdd");

        // Cancelled: nothing.
        chooseActivity(w, QStringLiteral("Natacao"));
        // The queued answer is taken by the add-all confirmation; cancelling it must leave B
        // unenrolled.
        script.answer(mbCancel);
        click(w, "btnAddAll");
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Deseja inserir todas as inscrições?")});
        QCOMPARE(c.enrolments("B"), 0);

        // All at once into "Natacao": A stays enrolled once.
        script.clear();
        // The script was cleared, so the comparison below sees only this click's prompt.
        script.answer(mbYes);
        click(w, "btnAddAll");
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Deseja inserir todas as inscrições?")});
        for (const char *who : {"A", "B", "C"})
            QCOMPARE(c.enrolments(QString::fromLatin1(who)), 1);
        QCOMPARE(c.f->ztModalidade_Socio->rowCount(), 3);
        // The bulk add shows a progress window and closes it again when done.
        QVERIFY(!c.f->progress()); // the progress window is gone

        // Once more: every member is enrolled, nothing is added.
        script.answer(mbYes);
        // The texts are not cleared and are not checked here; only the count matters. With all
        // three already enrolled, a second add-all adds no duplicate row.
        click(w, "btnAddAll");
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=%1").arg(c.activity)),
                 3);

        // The rows stored by the two ways are the same.
        const QStringList bulk = enrolmentRows(c.f, c.activity);
        // Three rows, read in member order, so the comparison with "Remo" lines up member by
        // member, the association and amounts included.
        QCOMPARE(bulk.size(), 3);
        // A's enrolment made by the fixture carries today's date too.
        QCOMPARE(bulk, enrolmentRows(c.f, rowing));
    }

    // Each member has two dues in "Natacao" and one in the general activity. Removing A and C must
    // take only their "Natacao" enrolments and dues, leaving B whole and every general due in
    // place.
    void removeSelectedTakesExactlyTheirDues()
    {
        Club c;
        for (const char *who : {"A", "B", "C"})
            c.enrolWithDues(QString::fromLatin1(who));
        const qint64 general = c.generalActivity();
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        prompt::Script script;
        chooseActivity(w, QStringLiteral("Natacao"));
        selectRows(w, "dbgridInsc", "socio_nome", {"A", "C"});

        // Not confirmed: nothing.
        script.answer(mbCancel);
        // Cancelling the dues warning leaves A enrolled.
        click(w, "btnRemove");
        QCOMPARE(c.enrolments("A"), 1);

        script.clear();
        // The rows are selected again, so the confirmed attempt acts on A and C whatever the
        // cancelled attempt did to the selection.
        selectRows(w, "dbgridInsc", "socio_nome", {"A", "C"});
        script.answer(mbYes);
        click(w, "btnRemove");
        // With the selection confirmed, the dues warning is the only prompt shown.
        QCOMPARE(script.texts(), QStringList{DuesGo});
        QCOMPARE(c.enrolments("A"), 0);
        QCOMPARE(c.enrolments("B"), 1);
        QCOMPARE(c.enrolments("C"), 0);
        QCOMPARE(c.dues("A", c.activity), 0);
        QCOMPARE(c.dues("B", c.activity), 2);
        QCOMPARE(c.dues("C", c.activity), 0);
        // The general-activity due of every member survives, including the members that were
        // removed from "Natacao".
        for (const char *who : {"A", "B", "C"})
            QCOMPARE(c.dues(QString::fromLatin1(who), general), 1);
        // Only B is left in the enrolled-members table.
        QCOMPARE(c.f->ztModalidade_Socio->rowCount(), 1);
    }

    // Remove-all asks two questions in a fixed order, and only Yes to both removes anything.
    void removeAllAsksTwiceAndLeavesOtherActivities()
    {
        Club c;
        for (const char *who : {"A", "B", "C"})
            c.enrolWithDues(QString::fromLatin1(who));
        const qint64 general = c.generalActivity();
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        prompt::Script script;
        chooseActivity(w, QStringLiteral("Natacao"));

        // Yes to the first question and Cancel to the dues warning must remove nothing.
        script.answer(mbYes);
        script.answer(mbCancel);
        click(w, "btnDeleteAll");
        QCOMPARE(c.enrolments("A"), 1);

        script.clear();
        script.answer(mbYes);
        script.answer(mbYes);
        click(w, "btnDeleteAll");
        QCOMPARE(script.texts(), (QStringList{QStringLiteral("Deseja remover todas as inscrições?"), DuesGo}));
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=%1").arg(c.activity)),
                 0);
        // These counts cover the whole activity, not one member: no "Natacao" dues remain, while
        // the three general dues and the three general enrolments stay.
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM quotas_socios WHERE id_modalidade=%1").arg(c.activity)), 0);
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM quotas_socios WHERE id_modalidade=%1").arg(general)), 3);
        QCOMPARE(c.count(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=%1").arg(general)), 3);
        // The enrolled table is empty and the progress window is closed.
        QVERIFY(c.f->ztModalidade_Socio->isEmpty());
        QVERIFY(!c.f->progress());
    }

    // With dues deletion blocked, both removal paths fail. Nothing of either member is removed,
    // and an error prompt follows the questions.
    void failedDuesRemovalLeavesEverythingAndSaysSo()
    {
        Club c;
        for (const char *who : {"A", "B"})
            c.enrolWithDues(QString::fromLatin1(who));
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        prompt::Script script;
        chooseActivity(w, QStringLiteral("Natacao"));
        // The guard is installed after the window has loaded its lists, and the trigger is dropped
        // when the test function returns.
        FailingDuesDelete failing(c.f.dm());

        selectRows(w, "dbgridInsc", "socio_nome", {"A"});
        script.answer(mbYes);
        click(w, "btnRemove");
        // Two prompts are expected: the dues warning, then the error, whose text names the member
        // in quotes.
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.shown().last().kind, MsgKind::Error);
        QVERIFY(script.texts().last().contains(QStringLiteral("\"A\"")));
        // A's enrolment and dues both remain, so the failed dues deletion did not leave the
        // enrolment removed either.
        QCOMPARE(c.enrolments("A"), 1);
        QCOMPARE(c.dues("A", c.activity), 2);
        QCOMPARE(c.f->ztModalidade_Socio->rowCount(), 2);

        script.clear();
        script.answer(mbYes);
        script.answer(mbYes);
        click(w, "btnDeleteAll");
        // Three prompts are expected: two questions and the error. B is untouched as well, so the
        // bulk removal leaves no member half removed.
        QCOMPARE(script.texts().size(), 3);
        QCOMPARE(script.shown().last().kind, MsgKind::Error);
        QCOMPARE(c.enrolments("A"), 1);
        QCOMPARE(c.enrolments("B"), 1);
        QCOMPARE(c.dues("B", c.activity), 2);
        QCOMPARE(c.f->ztModalidade_Socio->rowCount(), 2);
        QVERIFY(!c.f->progress());
    }

    // Each search button moves its own list to the member chosen in the search window.
    void searchesMoveBothLists()
    {
        Club c;
        c.f.addEnrolment(c.activity, c.member["A"]);
        c.f.addEnrolment(c.activity, c.member["C"]);
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        chooseActivity(w, QStringLiteral("Natacao"));
        QString wanted;
        // Dialogs are handed to this callback instead of running. For the search window it types
        // the wanted text, searches and picks the result; any other dialog returns 0.
        prompt::SetDialogRunner([&](QDialog &d) {
            auto *search = qobject_cast<TfmSearch *>(&d);
            if (!search)
                return 0;
            search->searchEdit()->setText(wanted);
            search->search();
            search->choose();
            return d.result();
        });
        // wanted is captured by reference, so setting it before each click decides what the next
        // search looks for.
        wanted = QStringLiteral("C");
        w.findChild<QPushButton *>("btnSearchSmall1")->click();
        QCOMPARE(w.memberQuery()->value("id").toLongLong(), c.member["C"]);
        w.findChild<QPushButton *>("btnSearchSmall2")->click();
        QCOMPARE(c.f->ztModalidade_Socio->value("id_socio").toLongLong(), c.member["C"]);
        // A member not enrolled: the enrolled list stays where it was.
        wanted = QStringLiteral("B");
        // B is not enrolled, so the enrolled list's search has no row to move to and stays on C.
        w.findChild<QPushButton *>("btnSearchSmall2")->click();
        QCOMPARE(c.f->ztModalidade_Socio->value("id_socio").toLongLong(), c.member["C"]);
        // An empty runner restores normal dialog running for the tests that follow.
        prompt::SetDialogRunner({});
    }

    // Two members of the same name: both lists show each one's number and
    // NIF beside the name, the NIF whole in the selected row's bold; the
    // two search buttons are named for their lists and cover nothing.
    void namesakesAreToldApart()
    {
        Club c;
        const qint64 first = c.f.addMember(QStringLiteral("Maria Silva"));
        const qint64 second = c.f.addMember(QStringLiteral("Maria Silva"));
        // Each member gets an internal number of id plus 100 and a nine-digit NIF made of '2' and
        // the id padded to eight digits; for id 7 that gives 107 and 200000007. The expected
        // strings below are built the same way.
        c.f->_db.exec(QStringLiteral("UPDATE socio SET codigo_interno=id+100, nif=CONCAT('2', LPAD(id, 8, '0'))"));
        // The update went straight to the database, so the member dataset is refreshed to see it.
        c.f->ztSocio->refresh();
        c.f.addEnrolment(c.activity, first);
        c.f.addEnrolment(c.activity, second);
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        chooseActivity(w, QStringLiteral("Natacao"));
        // Both grids, the not-enrolled and the enrolled one, must pass the same checks.
        for (const char *name : {"dbgridNonInsc", "dbgridInsc"}) {
            auto *grid = w.findChild<DataGrid *>(QString::fromLatin1(name));
            QStringList titles, shown;
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                titles << grid->model()->headerData(i, Qt::Horizontal).toString();
            QCOMPARE(titles, (QStringList{"Nº Sócio", "Sócio Nome", "N.I.F"}));
            // Only the two namesake rows are collected, as number|NIF. They are sorted so the
            // order the grid shows them in does not matter.
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 1).data().toString() == QStringLiteral("Maria Silva"))
                    shown << grid->model()->index(row, 0).data().toString() + QLatin1Char('|') +
                                 grid->model()->index(row, 2).data().toString();
            shown.sort();
            QCOMPARE(shown, (QStringList{QString("%1|2%2").arg(first + 100).arg(first, 8, 10, QChar('0')),
                                         QString("%1|2%2").arg(second + 100).arg(second, 8, 10, QChar('0'))}));
            QFont bold = grid->font();
            bold.setBold(true);
            // The NIF column must be wider than a nine-digit NIF drawn in the bold font plus 4
            // pixels, so the selected row's bold NIF is not cut off.
            QVERIFY(grid->columnWidth(2) > QFontMetrics(bold).horizontalAdvance(QStringLiteral("299999999")) + 4);
        }
        auto *searchFree = w.findChild<QPushButton *>("btnSearchSmall1");
        auto *searchEnrolled = w.findChild<QPushButton *>("btnSearchSmall2");
        QCOMPARE(searchFree->text(), QStringLiteral("Procurar Não Inscrito"));
        QCOMPARE(searchEnrolled->text(), QStringLiteral("Procurar Inscrito"));
        QCOMPARE(searchFree->toolTip(), QStringLiteral("Procurar um Sócio na Lista de Sócios (não inscritos)"));
        // Every visible direct sibling of each search button is checked for overlap; a failure
        // message names the button and the widget it covers.
        for (QPushButton *b : {searchFree, searchEnrolled})
            for (QWidget *other : b->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (other != b && other->isVisible())
                    QVERIFY2(!b->geometry().intersects(other->geometry()),
                             qPrintable(b->text() + " / " + other->objectName()));
    }

    // A second activity named "Natacao" is added, and each combo entry must select its own
    // activity's id rather than whichever activity has that name first.
    void eachEntryOfTwoNamesakesStandsForItsOwnActivity()
    {
        Club c;
        const qint64 second = c.f.addActivity(QStringLiteral("Natacao"));
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        auto *list = w.findChild<QComboBox *>("cbxModalidades");
        // Three entries: the general activity plus the two "Natacao" ones. Indexes are used
        // because chooseActivity would always land on the first namesake.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("MODALIDADE GERAL"));
        list->setCurrentIndex(2);
        QCOMPARE(c.f->ztModalidade->value("id").toLongLong(), second);
        list->setCurrentIndex(1);
        QCOMPARE(c.f->ztModalidade->value("id").toLongLong(), c.activity);
    }

    // 20000 members are enrolled and removed, both directly and through the window. The elapsed
    // times are only logged, never compared.
    void bulkWorkAtClubSize()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 activity = f.addActivity(QStringLiteral("Natacao"));
        // Cross-joins five digit tables, four of 0 to 9 and one of 0 and 1, and sums them by place
        // value, so each n from 0 to 19999 appears once. For digits 3, 0, 2, 0, 1 that is 3 + 200
        // + 10000 = 10203, inserted as "Socio 10203".
        f->_db.exec("INSERT INTO socio (nome, enabled, divida) SELECT CONCAT('Socio ', n), 0, 0 FROM "
                    "(SELECT a.d + 10*b.d + 100*c.d + 1000*d.d + 10000*e.d AS n FROM "
                    "(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
                    "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) a, "
                    "(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
                    "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) b, "
                    "(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
                    "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) c, "
                    "(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
                    "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9) d, "
                    "(SELECT 0 d UNION ALL SELECT 1) e) n WHERE n < 20000");
        // The association id is read from the fixture's association dataset, which addAssociation
        // filled.
        const qint64 assoc = f->ztAssociacao->value("id").toLongLong();
        QList<int> steps;
        int added = 0;
        QElapsedTimer clock;
        clock.start();
        // RunInTransaction must report success; the callback records every progress count that
        // EnrolAllMembers reports.
        QVERIFY(f->RunInTransaction([&]() { added = EnrolAllMembers(f.dm(), assoc, activity, [&](int d) { steps << d; }); },
                                    QStringLiteral("falhou")));
        qInfo("20000 members enrolled in %lld ms", clock.elapsed());
        QCOMPARE(added, 20000);
        // Progress is reported several times, and the last report equals the total.
        QVERIFY(steps.size() > 1); // the progress counts in steps
        QCOMPARE(steps.last(), 20000);
        // COUNT DISTINCT also shows that no member was enrolled twice.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(DISTINCT id_socio) FROM modalidade_socio WHERE id_modalidade=%1")
                              .arg(activity))
                     .toInt(),
                 20000);
        clock.restart();
        int removed = 0;
        // RemoveAllEnrolments undoes the bulk enrolment and returns the number of rows it removed.
        QVERIFY(f->RunInTransaction([&]() { removed = RemoveAllEnrolments(f.dm(), assoc, activity); },
                                    QStringLiteral("falhou")));
        qInfo("20000 enrolments removed in %lld ms", clock.elapsed());
        QCOMPARE(removed, 20000);

        // The same through the window, with its progress and re-reads.
        f->ztSocio->refresh();
        // The members were inserted by SQL, so the member dataset was refreshed before the window
        // reads it.
        TfmMain main(f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        prompt::Script script;
        chooseActivity(w, QStringLiteral("Natacao"));
        // What the progress window shows while it counts.
        prompt::ProgressScript progress;
        script.answer(mbYes);
        clock.restart();
        click(w, "btnAddAll");
        qInfo("window: 20000 members enrolled in %lld ms", clock.elapsed());
        QCOMPARE(f->ztModalidade_Socio->rowCount(), 20000);
        // The window reports progress at 2500, not only at the end; on failure all the texts shown
        // are printed.
        QVERIFY2(progress.texts().contains(QStringLiteral("Inscrevendo Sócios na Modalidade... (2500 / 20000)")),
                 qPrintable(progress.texts().join('\n')));
        QVERIFY(progress.texts().contains(QStringLiteral("Inscrevendo Sócios na Modalidade... (20000 / 20000)")));
        QVERIFY(progress.captions().contains(QStringLiteral("Inscrição de Sócios")));
        // Two Yes answers: one for the remove-all question and one for the dues warning.
        script.answer(mbYes);
        script.answer(mbYes);
        clock.restart();
        click(w, "btnDeleteAll");
        qInfo("window: 20000 enrolments removed in %lld ms", clock.elapsed());
        QVERIFY2(progress.texts().contains(QStringLiteral("Removendo inscrição dos Sócios... "
                                                          "(20000 / 20000)")),
                 qPrintable(progress.texts().join('\n')));
        QVERIFY(f->ztModalidade_Socio->isEmpty());
    }

    // Saving the enrolment record stores the typed discount and recomputes the debt from the
    // member's dues, replacing the 0 written directly.
    void enrolmentRecordSavesThenRecomputesDebts()
    {
        Club c;
        const qint64 a = c.member["A"];
        c.f.addEnrolment(c.activity, a);
        c.f.addDue(2020, 1, 10);
        // The stored debt is set to 0 so a recomputed value can be told apart from the old one.
        c.f->_db.exec("UPDATE modalidade_socio SET divida=0");
        // The record window works on the current member and enrolment rows, so both datasets are
        // positioned and the enrolment is put in edit before the window opens.
        c.f->ztSocio->locate("id", a);
        QVERIFY(c.f->ztSocio_Mod->locate("id_modalidade", c.activity));
        c.f->ztSocio_Mod->edit();
        TfmMain main(c.f.dm());
        TfmFichaInscriModalidade w(&main);
        w.show();
        prompt::Script script;
        auto *discount = w.findChild<DBEdit *>("dbedtPromocao");
        // Selecting all first makes the typed 5 replace the field's contents.
        discount->selectAll();
        QTest::keyClicks(discount, "5");
        click(w, "btnSave");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const QString of = QStringLiteral(" FROM modalidade_socio WHERE id_modalidade=%1 AND id_socio=%2")
                               .arg(c.activity)
                               .arg(a);
        QCOMPARE(c.f.scalar("SELECT promocao" + of).toDouble(), 5.0);
        // The debt comes back as 10, the due added above, not the 0 written directly.
        QCOMPARE(c.f.scalar("SELECT divida" + of).toDouble(), 10.0);
    }

    // Cancelling, or saving with no activity chosen, must leave modalidade_socio as it was.
    void enrolmentRecordCancelOrNoActivityStoresNothing()
    {
        Club c;
        // B is made the current member before enrolment rows are appended to it.
        c.f->ztSocio->locate("id", c.member["B"]);
        const int before = c.count("SELECT COUNT(*) FROM modalidade_socio");
        TfmMain main(c.f.dm());
        prompt::Script script;
        {
            // A new row is appended with the activity set and then cancelled. The window is
            // rejected, and the pending row is no longer being edited.
            c.f->ztSocio_Mod->append();
            c.f->ztSocio_Mod->setValue("id_modalidade", c.activity);
            TfmFichaInscriModalidade w(&main);
            w.show();
            click(w, "btnCancel");
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QVERIFY(!c.f->ztSocio_Mod->isEditing());
        }
        {
            // Without an activity the user is told, and the window stays.
            c.f->ztSocio_Mod->append();
            // This appended row has no activity, so the save is refused with a message.
            TfmFichaInscriModalidade w(&main);
            w.show();
            click(w, "btnSave");
            QCOMPARE(script.texts(),
                     QStringList{QStringLiteral("Impossível guardar!\r\nO campo: \"Modalidade\" encontra-se vazio!")});
            QVERIFY(w.isVisible());
            // Closing the window also cancels the pending row.
            w.close();
            QVERIFY(!c.f->ztSocio_Mod->isEditing());
        }
        // Neither attempt wrote a row.
        QCOMPARE(c.count("SELECT COUNT(*) FROM modalidade_socio"), before);
    }

    void everyControlHasAName()
    {
        Club c;
        TfmMain main(c.f.dm());
        TfmFormularioInscSocios w(&main);
        w.show();
        QCOMPARE(UnnamedControls(&w), QStringList());
        // The record window is opened on the first enrolment row.
        c.f->ztSocio_Mod->first();
        TfmFichaInscriModalidade record(&main);
        record.show();
        QCOMPARE(UnnamedControls(&record), QStringList());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEnrolmentWindow)
#include "tst_enrolment_window.moc"
