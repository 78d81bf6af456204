// The dues window on a real server: the activity list and the enrolment
// grid, the member search, "Criar Quotas para todos" through the prompt with
// its progress window, the title sort undone on closing.
#include "app/window_classes.h"
#include "data/data_module.h"
#include "forms/dues/dues_board.h"
#include "forms/dues/dues_window.h"
#include "forms/dues/message_quotas.h"
#include "forms/members/member_search_window.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/pictures.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Dues counts and the expected debt depend on today's date, so the tests read the year and month
// at run time.
int thisYear() { return QDate::currentDate().year(); }

// An association with "Natacao" (Ana, enrolled today, and Bruno, enrolled
// years ago), "Remo" (Bruno) and "Vela" (nobody); Carla is in no activity
// but the general one.
// A check inside a function that answers a value.
#define QVERIFY_RETURN(cond, value)                                                                                    \
    do {                                                                                                               \
        if (!QTest::qVerify(static_cast<bool>(cond), #cond, "", __FILE__, __LINE__))                                   \
            return value;                                                                                              \
    } while (false)

struct Club {
    ModuleFixture f;
    qint64 natacao = 0, remo = 0, vela = 0;
    // Member ids by name, filled in the constructor, used by dues() and by the tests to find a
    // member's rows.
    QHash<QString, qint64> member;

    Club()
    {
        f.addAssociation();
        natacao = f.addActivity(QStringLiteral("Natacao"));
        remo = f.addActivity(QStringLiteral("Remo"));
        vela = f.addActivity(QStringLiteral("Vela"));
        for (const char *name : {"Ana", "Bruno", "Carla"})
            member[QString::fromLatin1(name)] = f.addMember(QString::fromLatin1(name));
        f.addEnrolment(natacao, member["Ana"]);
        const qint64 bruno = f.addEnrolment(natacao, member["Bruno"]);
        // Bruno's Natacao enrolment is backdated to 2001, so dues created for this year cover all
        // 12 months for him. Ana, enrolled today, gets only this month's.
        f->_db.exec(QStringLiteral("UPDATE modalidade_socio SET data_adesao='2001-02-03' WHERE id=%1").arg(bruno));
        // Bruno is also in Remo, to show that creating dues for one activity leaves his other
        // enrolment alone.
        f.addEnrolment(remo, member["Bruno"]);
        // The activities start on the general one, which the window's list also shows first.
        f->ztModalidade->first();
    }
    int dues(const QString &who, qint64 activity)
    {
        // Counts the dues rows of one member in one activity. An unknown name yields the hash's
        // default id of 0.
        return f.scalar(QStringLiteral("SELECT COUNT(*) FROM quotas_socios WHERE id_modalidade=%1 AND id_socio=%2")
                            .arg(activity)
                            .arg(member[who]))
            .toInt();
    }
};

void chooseActivity(TfmQuadroPag &w, const QString &name)
{
    // findText answers -1 for a name not in the list, which clears the selection instead of
    // failing.
    w.activityList()->setCurrentIndex(w.activityList()->findText(name));
}

// Reads one field from every row of the grid's dataset, in its current filter and order.
QStringList listed(DataGrid *grid, const QString &field)
{
    QStringList out;
    for (int row = 0; row < grid->dataSet()->rowCount(); ++row)
        out << grid->dataSet()->value(row, field).toString();
    return out;
}

// Answers the dues prompt with these values, or cancels it.
struct DuesAnswer {
    QString year, amount;
    // kind and split are the indexes set in the prompt's two lists.
    int kind = 1, split = 1;
    bool accept = true;
    // asked counts every prompt seen, cancelled ones too. presetAmount keeps the amount the prompt
    // showed before it is overwritten.
    int asked = 0;
    QString presetAmount;
};

void answerDuesPrompt(DuesAnswer &a)
{
    // The answer is captured by reference, so it must outlive every click made while this runner
    // is set. Any other dialog is rejected.
    prompt::SetDialogRunner([&a](QDialog &d) {
        auto *p = qobject_cast<TfmMessageQuotas *>(&d);
        if (!p)
            return int(QDialog::Rejected);
        ++a.asked;
        a.presetAmount = p->amountEdit()->text();
        if (!a.accept)
            return int(QDialog::Rejected);
        p->yearEdit()->setText(a.year);
        p->amountEdit()->setText(a.amount);
        p->kindList()->setCurrentIndex(a.kind);
        p->splitList()->setCurrentIndex(a.split);
        p->confirm();
        // result() passes on what confirm() decided rather than forcing Accepted.
        return p->result();
    });
}

} // namespace

class TestDuesWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        LoadButtonGlyphs();
    }
    // Only the dialog runner is reset here, since these tests set no message handler.
    void cleanup() { prompt::SetDialogRunner({}); }

    void layoutAndActivities()
    {
        Club c;
        TfmMain main(c.f.dm());
        TfmQuadroPag w;
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Receitas - Pagamento de Quotas"));
        QCOMPARE(w.activityList()->objectName(), QStringLiteral("cbxModalidades"));
        QVERIFY(!w.activityList()->isEditable());
        QStringList names;
        for (int i = 0; i < w.activityList()->count(); ++i)
            names << w.activityList()->itemText(i);
        QCOMPARE(names, (QStringList{"MODALIDADE GERAL", "Natacao", "Remo", "Vela"}));
        // The first is chosen: every member is in the general activity.
        QCOMPARE(w.activityList()->currentIndex(), 0);
        QCOMPARE(c.f->ztModalidade->value(QStringLiteral("nome")).toString(), QStringLiteral("MODALIDADE GERAL"));
        // In the general activity the grid lists all three members.
        QCOMPARE(w.grid()->dataSet()->rowCount(), 3);

        chooseActivity(w, QStringLiteral("Natacao"));
        QCOMPARE(c.f->ztModalidade->value(QStringLiteral("id")).toLongLong(), c.natacao);
        QCOMPARE(listed(w.grid(), QStringLiteral("socio_nome")), (QStringList{"Ana", "Bruno"}));

        QStringList titles;
        for (int i = 0; i < w.grid()->model()->columnCount(); ++i)
            titles << w.grid()->model()->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Nº Sócio", "Nome", "N.I.F", "Data Adesão", "Data Saída", "Promoção", "T. Dívida",
                                      "T. Pago"}));
        // Fitted: the name takes the room, the others at most 100.
        QTRY_VERIFY(w.grid()->columnWidth(1) > 250);
        for (int i : {0, 2, 3, 4, 5, 6, 7})
            QVERIFY2(w.grid()->columnWidth(i) >= 80 && w.grid()->columnWidth(i) <= 100, qPrintable(QString::number(i)));
        QCOMPARE(w.searchButton()->toolTip(), QStringLiteral("Procurar Sócio"));
        QCOMPARE(w.createButton()->text(), QStringLiteral("Criar Quotas para todos"));
        QCOMPARE(w.createButton()->toolTip(), QStringLiteral("Adicionar Meses"));
        QVERIFY(w.board());
        QCOMPARE(w.board()->height(), 330);
        QVERIFY(UnnamedControls(&w).isEmpty());
        if (!qEnvironmentVariableIsEmpty("TESSELMAR_PICTURES"))
            w.grab().save(qEnvironmentVariable("TESSELMAR_PICTURES") + QStringLiteral("/dues_window.png"));
    }

    void searchMemberMovesToTheEnrolment()
    {
        Club c;
        TfmMain main(c.f.dm());
        TfmQuadroPag w(&main);
        w.show();
        chooseActivity(w, QStringLiteral("Natacao"));
        // Starting on Ana makes a move to Bruno visible.
        c.f->ztModalidade_Socio->first();
        QString wanted;
        // The runner shows the search, types the wanted name and runs the search, then accepts
        // without choosing a row. The window moves the enrolment grid according to what the search
        // found.
        prompt::SetDialogRunner([&wanted](QDialog &d) {
            auto *s = qobject_cast<TfmSearchSocio *>(&d);
            if (!s)
                return int(QDialog::Rejected);
            d.show();
            s->searchEdit()->setText(wanted);
            s->search();
            return int(QDialog::Accepted);
        });
        wanted = QStringLiteral("Bruno");
        w.searchButton()->click();
        QCOMPARE(c.f->ztModalidade_Socio->value(QStringLiteral("socio_nome")).toString(), QStringLiteral("Bruno"));
        // Carla is not in the activity: the grid stays where it was.
        wanted = QStringLiteral("Carla");
        w.searchButton()->click();
        QCOMPARE(c.f->ztModalidade_Socio->value(QStringLiteral("socio_nome")).toString(), QStringLiteral("Bruno"));
        // Cancelled: no move.
        c.f->ztModalidade_Socio->first();
        // A rejected search leaves the grid on Ana.
        prompt::SetDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
        w.searchButton()->click();
        QCOMPARE(c.f->ztModalidade_Socio->value(QStringLiteral("socio_nome")).toString(), QStringLiteral("Ana"));
    }

    void createForAll()
    {
        Club c;
        TfmMain main(c.f.dm());
        TfmQuadroPag w(&main);
        w.show();
        prompt::Script script;
        DuesAnswer answer;
        answer.year = QString::number(thisYear());
        // The amount is typed with a comma, and the debt check below reads it as 12.5.
        answer.amount = QStringLiteral("12,5");
        answerDuesPrompt(answer);

        // No enrolment: no prompt.
        chooseActivity(w, QStringLiteral("Vela"));
        w.createButton()->click();
        QCOMPARE(answer.asked, 0);

        // Cancelled: nothing.
        chooseActivity(w, QStringLiteral("Natacao"));
        answer.accept = false;
        w.createButton()->click();
        QCOMPARE(answer.asked, 1);
        // The prompt opens with an amount of 0 and two decimals, using the DecimalSep separator.
        QCOMPARE(answer.presetAmount, QStringLiteral("0") + DecimalSep + QStringLiteral("00"));
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT COUNT(*) FROM quotas_socios")).toInt(), 0);

        // Accepted: the progress window counts the enrolments.
        answer.accept = true;
        // ProgressScript records the captions and texts the progress window shows during the run.
        prompt::ProgressScript progress;
        w.createButton()->click();
        // No message is shown on success.
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(c.dues("Ana", c.natacao), 1); // joined this month
        QCOMPARE(c.dues("Bruno", c.natacao), 12);
        // Only the chosen activity gets dues, so Bruno's Remo enrolment has none.
        QCOMPARE(c.dues("Bruno", c.remo), 0);
        QVERIFY(progress.captions().contains(QStringLiteral("Inserção de Quotas")));
        // The count reaches 2 / 2, one step for each Natacao enrolment.
        QVERIFY(progress.texts().contains(QStringLiteral("Inserindo Quotas para Todos os Sócios... (2 / 2)")));
        QVERIFY(!c.f->progress());
        // The debts are recomputed: Bruno owes this year up to this month.
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT divida FROM socio WHERE id=%1").arg(c.member["Bruno"])).toDouble(),
                 12.5 * QDate::currentDate().month());
        // The list is refilled with the chosen activity kept, the board's
        // year list holds the new year.
        QCOMPARE(w.activityList()->currentText(), QStringLiteral("Natacao"));
        // The refilled list still holds all four activities.
        QCOMPARE(w.activityList()->count(), 4);
        QVERIFY(w.board()->yearList()->findText(QString::number(thisYear())) >= 0);

        // Again for the same year: nothing more.
        chooseActivity(w, QStringLiteral("Natacao"));
        w.createButton()->click();
        // The second run adds nothing, so the total stays at Ana's 1 plus Bruno's 12.
        QCOMPARE(c.f.scalar(QStringLiteral("SELECT COUNT(*) FROM quotas_socios")).toInt(), 13);
    }

    // After "Criar Quotas para todos" the window stays on its activity and
    // the board shows the year just created, even with a newer year stored.
    void theBoardShowsTheYearJustCreated()
    {
        Club c;
        TfmMain main(c.f.dm());
        // A Remo due three years ahead is stored, so the newest year on record is not the one
        // created below.
        c.f.selectEnrolment(c.remo, c.member["Bruno"]);
        c.f.addDue(thisYear() + 3, 1, 10);
        TfmQuadroPag w(&main);
        w.show();
        chooseActivity(w, QStringLiteral("Natacao"));
        prompt::Script script;
        DuesAnswer answer;
        answer.year = QString::number(thisYear() - 1);
        answer.amount = QStringLiteral("10");
        answerDuesPrompt(answer);
        w.createButton()->click();
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(w.activityList()->currentText(), QStringLiteral("Natacao"));
        QCOMPARE(c.f->ztModalidade->value(QStringLiteral("nome")).toString(), QStringLiteral("Natacao"));
        QCOMPARE(w.board()->yearList()->currentText(), QString::number(thisYear() - 1));
        // The board's grid is filtered to that year, in the "ano =<year>" form.
        QCOMPARE(w.board()->grid()->dataSet()->filter(), QStringLiteral("ano =%1").arg(thisYear() - 1));
    }

    void theYearGoesToTheActivityTheWindowNames()
    {
        // A search left on the activities list, and the shared activities
        // table object moved by another window while the prompt is open,
        // change nothing: the year goes to the activity the window shows.
        Club c;
        // Narrowing the shared activities dataset to Remo must not narrow the window's list.
        c.f->ztModalidade->setFilter(QStringLiteral("nome = 'Remo'"));
        c.f->ztModalidade->setFiltered(true);
        TfmMain main(c.f.dm());
        TfmQuadroPag w(&main);
        QCOMPARE(w.activityList()->count(), 4);
        chooseActivity(w, QStringLiteral("Natacao"));
        QCOMPARE(listed(w.grid(), QStringLiteral("socio_nome")), (QStringList{"Ana", "Bruno"}));
        prompt::Script script;
        prompt::SetDialogRunner([&](QDialog &d) {
            auto *p = qobject_cast<TfmMessageQuotas *>(&d);
            if (!p)
                return int(QDialog::Rejected);
            // Inside the prompt the shared dataset is moved to Remo. If locate fails, the prompt
            // is rejected and the test fails.
            QVERIFY_RETURN(c.f->ztModalidade->locate(QStringLiteral("id"), c.remo), int(QDialog::Rejected));
            p->yearEdit()->setText(QString::number(thisYear()));
            p->amountEdit()->setText(QStringLiteral("10"));
            // A fresh DuesAnswer gives the same kind and split indexes that answerDuesPrompt uses.
            p->kindList()->setCurrentIndex(DuesAnswer{}.kind);
            p->splitList()->setCurrentIndex(DuesAnswer{}.split);
            p->confirm();
            return p->result();
        });
        w.createButton()->click();
        QCOMPARE(script.texts().join("|"), QString());
        // Natacao gets the dues despite the move: 12 for Bruno, 1 for Ana, none in Remo.
        QCOMPARE(c.dues("Bruno", c.natacao), 12);
        QCOMPARE(c.dues("Ana", c.natacao), 1);
        QCOMPARE(c.dues("Bruno", c.remo), 0);
        // Cleared here as well, since this runner captures the local Club by reference.
        prompt::SetDialogRunner({});
    }

    void sortUndoneOnClosing()
    {
        Club c;
        TfmMain main(c.f.dm());
        ds::DataSet &enrolments = *c.f->ztModalidade_Socio;
        {
            TfmQuadroPag w(&main);
            w.show();
            chooseActivity(w, QStringLiteral("Natacao"));
            // The header click is emitted directly. The first click on the name column sorts by
            // socio_nome, and the second reverses it.
            emit w.grid()->horizontalHeader()->sectionClicked(1);
            QCOMPARE(enrolments.sortField(), QStringLiteral("socio_nome"));
            emit w.grid()->horizontalHeader()->sectionClicked(1);
            QCOMPARE(listed(w.grid(), QStringLiteral("socio_nome")), (QStringList{"Bruno", "Ana"}));
            // The cursor is left on the last row, so the return to record 0 on closing can be
            // seen.
            enrolments.last();
        }
        // Destroying the window drops the sort from the shared enrolments dataset and puts the
        // cursor back on record 0.
        QVERIFY(enrolments.sortOrder() == ds::DataSet::Order::None);
        QCOMPARE(enrolments.recNo(), 0);
    }

    // "Fechar Aba" reached while the page's work lets events through (its
    // progress window, the board's receipt): the tab goes at once, the page
    // itself only when the work has ended, and the work is done whole.
    void closingTheTabWhileItWorks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Criar Quotas para todos") << "btnCriarQuotas";
        QTest::newRow("Apagar Ano") << "btnApagarAno";
        QTest::newRow("Criar Recibo") << "btnPrintRecibo";
    }
    void closingTheTabWhileItWorks()
    {
        QFETCH(QString, button);
        Club c;
        c.f.selectEnrolment(c.natacao, c.member["Bruno"]);
        // Bruno's Natacao enrolment gets one unpaid due in 2020, which the board selects below for
        // "Apagar Ano" and "Criar Recibo".
        c.f.addDue(2020, 1, 10);
        TfmMain main(c.f.dm());
        main.openWindow(QStringLiteral("TfmQuadroPag"), false);
        QPointer<TfmQuadroPag> w = qobject_cast<TfmQuadroPag *>(main.windowInSlot(QStringLiteral("TfmQuadroPag")));
        QVERIFY(w);
        chooseActivity(*w, QStringLiteral("Natacao"));
        QVERIFY(c.f->ztModalidade_Socio->locate(QStringLiteral("id_socio"), c.member["Bruno"]));
        // The board shows 2020 with its first row selected, so the delete and receipt buttons have
        // a due to act on.
        w->board()->selectYear(2020);
        w->board()->grid()->selectRow(0);
        prompt::Script script;
        script.answer(mbYes); // "Deseja remover os dados referentes ao ano ..."
        DuesAnswer answer;
        answer.year = QString::number(thisYear());
        answer.amount = QStringLiteral("10");
        answerDuesPrompt(answer);

        // Closed from inside the first events the work lets through.
        int closes = 0;
        bool pageKeptMeanwhile = false;
        // A zero-delay timer fires on the first pass of the event loop. The test runs none itself,
        // so the close happens inside the work, and the QPointer tells whether the page was still
        // alive at that moment.
        QTimer::singleShot(0, &main, [&]() {
            ++closes;
            main.closeActivePage();
            pageKeptMeanwhile = !w.isNull();
        });
        w->findChild<QPushButton *>(button)->click();
        QCOMPARE(closes, 1);
        QVERIFY(pageKeptMeanwhile);
        // The tab and the slot are gone as soon as click() returns.
        QCOMPARE(main.tabArea()->count(), 0);
        QVERIFY(!main.windowInSlot(QStringLiteral("TfmQuadroPag")));
        // Delivering the posted DeferredDelete events runs the page's pending deletion, after
        // which the QPointer is null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        if (button == QLatin1String("btnCriarQuotas"))
            QCOMPARE(c.dues("Bruno", c.natacao), 1 + 12);
        else if (button == QLatin1String("btnApagarAno"))
            QCOMPARE(c.dues("Bruno", c.natacao), 0);
        else
            QCOMPARE(c.f.scalar(QStringLiteral("SELECT COUNT(*) FROM recibo_header")).toInt(), 0); // an unpaid due

        // The dues window opens again as a new page.
        main.openWindow(QStringLiteral("TfmQuadroPag"), false);
        // A fresh page opens in place of the closed one.
        QCOMPARE(main.tabArea()->count(), 1);
    }

    void openedAsTabPage()
    {
        Club c;
        TfmMain main(c.f.dm());
        main.openWindow(QStringLiteral("TfmQuadroPag"), false);
        // Opened through TfmMain, the window is found by class name in its slot.
        auto *w = qobject_cast<TfmQuadroPag *>(main.windowInSlot(QStringLiteral("TfmQuadroPag")));
        QVERIFY(w);
        QVERIFY(UnnamedControls(w).isEmpty());
    }
};

QTEST_MAIN(TestDuesWindow)
#include "tst_dues_window.moc"
