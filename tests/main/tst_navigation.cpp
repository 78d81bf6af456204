// The main window's services: the navigation tree, windows and reports by
// class name with their slots and tab pages, help files, the mouse wheel in
// grids, the first-use checks and the error report.
#include "app/window_classes.h"
#include "mail/error_report_window.h"
#include "maintenance/live_update_window.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/report_window.h"
#include "ui/common/search_window.h"
#include "ui/common/window_registry.h"
#include "ui/common/window_services.h"
#include "ui/main/main_window.h"
#include "ui/main/report_exception.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>

namespace {

// Counts TestDialog and TestList constructions; init() resets it, and
// tabPagesOnePerClassAndClosing uses it to tell a reused page from a newly made one.
int created = 0;

// Windows and a report of the test's own, registered under the names the
// tree uses.
class TestDialog : public QDialog {
public:
    // The object name is what the dialog runner records in modal. The help button starts disabled
    // so a slot can see whether opening the window modally enables it.
    explicit TestDialog(const QString &name, QWidget *parent) : QDialog(parent)
    {
        setObjectName(name);
        setWindowTitle(name);
        ++created;
        auto *help = new QToolButton(this);
        help->setObjectName("btnHelp");
        help->setEnabled(false);
    }
};

class TestList : public QWidget {
public:
    explicit TestList(const QString &caption, QWidget *parent) : QWidget(parent)
    {
        setWindowTitle(caption);
        ++created;
    }
};

// Filled by TestReport's overrides and reset in init(): data is the dataset the report ran on, and
// dataFrozen tells whether its controls were disabled while the preview was up.
struct ReportLog {
    int previews = 0;
    bool dataFrozen = false;
    QString pageText;
    ds::DataSet *data = nullptr;
} reportLog;

// Prepares a fixed 3 pages, so the page count text it receives reads " / 3".
class TestReport : public ReportWindow {
public:
    using ReportWindow::ReportWindow;
    bool hasPageCountLabel() const override { return true; }
    int preparePages() override { return 3; }
    void setPageCountText(const QString &text) override { reportLog.pageText = text; }
    void showPreview() override
    {
        ++reportLog.previews;
        reportLog.data = data();
        // Taken during the preview: the dataset's controls must be disabled at this point, and
        // printReportChecksItsTable checks that they are enabled again afterwards.
        reportLog.dataFrozen = data() && data()->controlsDisabled();
    }
};

void registerDialog(const QString &name)
{
    // mid(3) drops the first three characters of the class name, so "TfmFormularioSocio" makes a
    // dialog named "fmFormularioSocio".
    RegisterWindowClass(name, [name](QWidget *p) { return new TestDialog("fm" + name.mid(3), p); });
}

void registerList(const QString &name, const QString &caption)
{
    // The caption becomes the window title, and the tab page shows that title as its text.
    RegisterWindowClass(name, [caption](QWidget *p) { return new TestList(caption, p); });
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

    QStringList modal; // class names of the dialogs run, in order
    // Gives the result of each modal dialog the runner gets; when it is empty the dialog counts as
    // Rejected.
    std::function<int(QDialog &)> answer;

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        // The program's own windows are registered first, and the test's classes follow under the
        // names that the tree and the slots use.
        RegisterAllWindows();
        for (const char *n : {"TfmFormularioSocio", "TfmFormularioAssoc", "TfmFormularioModalidade", "TfmTesteAjuda"})
            registerDialog(n);
        registerList("TfmListaSocios", "Lista de Sócios");
        registerList("TfmListaModalidades", "Lista de Modalidades");
        RegisterReportClass("TfmQRFichaSocio", [](QWidget *p) { return new TestReport(p); });
        // Modal dialogs go through this runner, so they return at once: each one's object name is
        // appended to modal and answer decides its result.
        prompt::SetDialogRunner([this](QDialog &d) {
            modal << d.objectName();
            return answer ? answer(d) : int(QDialog::Rejected);
        });
    }
    // The runner is reset to empty so that nothing calls into this test object after it is gone.
    void cleanupTestCase() { prompt::SetDialogRunner({}); }
    // Per-slot reset of the recorded dialogs, the answer, the creation count and the report log.
    void init()
    {
        modal.clear();
        answer = {};
        created = 0;
        reportLog = {};
    }

    void treeHasFourGroupsInOrder()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        QTreeWidget *tree = main.tree();
        QCOMPARE(tree->topLevelItemCount(), 4);
        QStringList groups;
        for (int i = 0; i < 4; ++i)
            groups << tree->topLevelItem(i)->text(0);
        QCOMPARE(groups, QStringList({"Formulários", "Contabilidade", "Relatórios Impressão", "Configurações"}));
        // Group 0 holds 11 items. The UserRole value of an item is the id that runTreeItem takes,
        // so "Sócios" is 103.
        QCOMPARE(tree->topLevelItem(0)->childCount(), 11);
        QCOMPARE(tree->topLevelItem(0)->child(2)->text(0), "Sócios");
        QCOMPARE(tree->topLevelItem(0)->child(2)->data(0, Qt::UserRole).toInt(), 103);
        QCOMPARE(tree->topLevelItem(2)->child(7)->data(0, Qt::UserRole).toInt(), 208);
        // Each board's item is named like the board it opens: the set-up
        // window's monthly and annual boards, the blank "(Simples)" board.
        QCOMPARE(tree->topLevelItem(2)->child(6)->text(0), "Quadro Pag. Quotas (Normal)");
        QCOMPARE(tree->topLevelItem(2)->child(7)->text(0), "Quadro Pag. Quotas (Simples)");
        QCOMPARE(tree->topLevelItem(3)->child(5)->text(0), "Donativos");
        QVERIFY(tree->topLevelItem(1)->isExpanded());
        QVERIFY(main.action("actSair"));
        QCOMPARE(main.action("actUtilizador")->text(), "Mudar Login/Password");
    }

    // At the default font and at a larger one, every item shows whole.
    void everyItemShowsWhole_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("default font") << 0;
        QTest::newRow("large font") << 13;
    }

    void everyItemShowsWhole()
    {
        QFETCH(int, pointSize);
        const QFont before = QApplication::font();
        // A size of 0 keeps the application's default font.
        if (pointSize > 0) {
            QFont larger = before;
            larger.setPointSize(pointSize);
            QApplication::setFont(larger);
        }
        ModuleFixture f;
        {
            TfmMain main(f.dm());
            main.show();
            QTreeWidget *tree = main.tree();
            QVERIFY(tree->width() >= 220);
            QStringList cut;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QRect row = tree->visualItemRect(*it);
                // An item's text ends at its left edge plus the icon width plus 6 pixels of
                // padding plus the text's advance. Example: 20 + 16 + 6 + 150 = 192, which fits a
                // viewport 200 wide; 210 would be cut.
                const int textEnd = row.left() + tree->iconSize().width() + 6 +
                                    QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0));
                if (textEnd > tree->viewport()->width())
                    cut << (*it)->text(0);
            }
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        }
        // The font is restored so that later rows and slots use the default.
        QApplication::setFont(before);
    }

    void modalWindowIsFreedWhenItCloses()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        prompt::Script script;
        // A window opened modally goes through the runner and is not kept in a slot afterwards.
        main.openWindow("TfmTesteAjuda", true);
        QCOMPARE(modal, QStringList{"fmTesteAjuda"});
        QVERIFY(!main.windowInSlot("TfmTesteAjuda"));

        // Opened modally, a window has its help button enabled: the manual
        // built into the program has a section for every window.
        bool helpEnabled = false;
        answer = [&](QDialog &d) {
            helpEnabled = d.findChild<QAbstractButton *>("btnHelp")->isEnabled();
            return 0;
        };
        main.openWindow("TfmTesteAjuda", true);
        QVERIFY(helpEnabled);

        // A class name that was never registered opens nothing and shows one prompt naming that
        // class.
        main.openWindow("TfmNadaDisto", true);
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().first().text.contains("TfmNadaDisto"));
    }

    void tabPagesOnePerClassAndClosing()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        QTabWidget *tabs = main.tabArea();
        // A non-modal window becomes a tab page and is kept in the slot for its class name; the
        // first page makes the tab area visible.
        main.openWindow("TfmListaSocios", false);
        QWidget *first = main.windowInSlot("TfmListaSocios");
        QVERIFY(first);
        QVERIFY(!tabs->isHidden());
        main.openWindow("TfmListaModalidades", false);
        QCOMPARE(tabs->count(), 2);
        // Opening a class that is already open switches to its page: there are still 2 pages, and
        // only 2 windows have been created.
        main.openWindow("TfmListaSocios", false);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), "Lista de Sócios");
        QCOMPARE(created, 2);

        // Closing the active page, the members list made current above, also clears its slot;
        // closing the last page hides the tab area again.
        main.closeActivePage();
        QCOMPARE(tabs->count(), 1);
        QVERIFY(!main.windowInSlot("TfmListaSocios"));
        main.closeActivePage();
        QVERIFY(tabs->isHidden());
        main.openWindow("TfmListaSocios", false);
        QCOMPARE(created, 3); // a fresh list window
    }

    void treeItemOpensListAndFormOnANewRow()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        ds::DataSet::State seen = ds::DataSet::State::Inactive;
        // Records the member table's state while the form is up, then cancels the new row so that
        // the table is left as it was.
        answer = [&](QDialog &) {
            seen = f->ztSocio->state();
            f->ztSocio->cancel();
            return 0;
        };
        // Item 103 opens the members list as a page, then the member form on an inserted row.
        main.runTreeItem(103);
        QCOMPARE(seen, ds::DataSet::State::Insert);
        QCOMPARE(modal, QStringList{"fmFormularioSocio"});
        QVERIFY(main.windowInSlot("TfmListaSocios"));
        // Again with the list already open: the page is activated and the form
        // still opens on a new record.
        main.runTreeItem(103);
        QCOMPARE(main.tabArea()->count(), 1);
        QCOMPARE(modal.size(), 2);
    }

    void printReportChecksItsTable()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        prompt::Script script;
        // With an empty member table the report prompts that there is nothing to print and shows
        // no preview.
        main.printReport("TfmQRFichaSocio", f->ztSocio, nullptr);
        QCOMPARE(script.texts(), QStringList{"Não existem Registos a Imprimir!"});
        f.addAssociation();
        f.addMember("Ana");
        f.addMember("Rui");
        // The edited field leaves the current row with unsaved changes, so printing asks for the
        // row to be saved first.
        f->ztSocio->setValue("localidade", "Porto");
        main.printReport("TfmQRFichaSocio", f->ztSocio, nullptr);
        QCOMPARE(script.texts().last(), "Guarde primeiro os dados do Registo!");
        f->ztSocio->cancel();
        QCOMPARE(reportLog.previews, 0);

        // "Ficha de Sócio (Lista)": every member, the data frozen meanwhile.
        main.runTreeItem(205);
        QCOMPARE(reportLog.previews, 1);
        QCOMPARE(reportLog.pageText, " / 3");
        QCOMPARE(reportLog.data, f->ztSocio);
        QVERIFY(reportLog.dataFrozen);
        QVERIFY(!f->ztSocio->controlsDisabled());
        // After the preview the table's controls are enabled again and the table is back on its
        // first row.
        QCOMPARE(f->ztSocio->recNo(), 0);

        f->ztSocio->close();
        // On a closed table nothing is previewed, and one more prompt is shown, 2 in total.
        main.printReport("TfmQRFichaSocio", f->ztSocio, nullptr);
        QCOMPARE(reportLog.previews, 1);
        QCOMPARE(script.shown().size(), 2);
    }

    void cancelledSearchPrintsNothing()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        // The default answer is Rejected, so the search window counts as cancelled and no report
        // follows; with Accepted the report runs.
        main.runTreeItem(204); // the runner cancels the search window
        QCOMPARE(modal.size(), 1);
        QCOMPARE(reportLog.previews, 0);
        answer = [](QDialog &) { return int(QDialog::Accepted); };
        main.runTreeItem(204);
        QCOMPARE(reportLog.previews, 1);
    }

    void wheelMovesAFocusedGridOneRowPerNotch()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        main.show();
        QStandardItemModel model(5, 1);
        QTableView grid;
        grid.setModel(&model);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        grid.activateWindow();
        // The wheel handling applies to a focused grid, so the test waits until the focus has
        // actually arrived.
        QTRY_VERIFY(grid.hasFocus());
        grid.setCurrentIndex(model.index(1, 0));
        auto wheel = [&](int delta) {
            // A vertical angle delta of 120 is one notch, and a negative delta moves down.
            QWheelEvent e(QPointF(5, 5), grid.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid.viewport(), &e);
        };
        // From row 1, -120 moves to row 2; -240 is two notches, which gives row 4; +120 then goes
        // back to row 3.
        wheel(-120);
        QCOMPARE(grid.currentIndex().row(), 2);
        wheel(-240);
        QCOMPARE(grid.currentIndex().row(), 4);
        wheel(120);
        QCOMPARE(grid.currentIndex().row(), 3);
    }

    void firstRunOpensAssociationThenActivityThenTellsAboutMembers()
    {
        ModuleFixture f;
        // With FirstActivation set, showing the window opens the association form and then the
        // activity form, shows one message about members and clears the flag.
        f->FirstActivation = true;
        prompt::Script script;
        TfmMain main(f.dm());
        main.show();
        // The first-use sequence runs after show(), through the event loop, so the test waits for
        // its prompt.
        QTRY_COMPARE(script.shown().size(), 1);
        QCOMPARE(modal, QStringList({"fmFormularioAssoc", "fmFormularioModalidade"}));
        QCOMPARE(script.texts().first(),
                 "Introduza os Sócios, utilizando o \"Menu Principal\": \r\n\"Formulários\" e a opção: \"Sócios\".");
        QVERIFY(!f->FirstActivation);
    }

    void errorReportComposesItsText()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        // The stored place and detail fill the program's section of the report, and they are
        // cleared once the report has been made.
        SetLastError("LigarServidor", "Impossível ligar servidor MySQL!");
        // The decimal separator is reported as it stands.
        DecimalSep = ',';
        QString text;
        QStringList attachments;
        answer = [&](QDialog &d) {
            // The runner receives the report window itself, so it can be cast to read the message
            // and the attachments.
            auto &report = static_cast<TfmMessageErrorReport &>(d);
            text = report.message()->toPlainText();
            attachments = report.attachments;
            return 0;
        };
        ReportException(ds::DbError("Table 'x' doesn't exist", 1146));
        QCOMPARE(modal, QStringList{"fmMessageErrorReport"});
        const QStringList expected{"Versão Software: 0.1.2.7",
                                   "Separador Decimal: ,",
                                   "",
                                   "[INFORMAÇÕES DO ERRO - TESSELMAR]",
                                   "Procedure Pointer: LigarServidor",
                                   "Detail Message: Impossível ligar servidor MySQL!",
                                   "",
                                   "[INFORMAÇÕES DO ERRO - DEBUGGER]",
                                   "Exception (ClassName): EDatabaseError",
                                   "Exception (Message): Table 'x' doesn't exist",
                                   "",
                                   "[INFORMAÇÕES DO ERRO - UTILIZADOR]",
                                   "[b]Descreva o que estava a fazer:[b] "};
        QCOMPARE(text.split('\n'), expected);
        // The attachment is the log file in the AppData folder under the program folder.
        QCOMPARE(attachments, QStringList{AppDir() + "AppData/mysql_log.log"});
        QVERIFY(LastErrorPlace.isEmpty() && LastErrorDetail.isEmpty());
        ReportException(std::invalid_argument("bad"));
        QCOMPARE(text.split('\n')[8], "Exception (ClassName): std::invalid_argument");
    }

    void aboutBoxAndDonations()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        QString version;
        answer = [&](QDialog &d) {
            if (auto *label = d.findChild<QLabel *>("lblVersao"))
                version = label->text();
            return 0;
        };
        // Action 5 opens the about box, which shows the version label; tree item 906 opens the
        // donation form.
        main.runAction(5);
        QCOMPARE(modal, QStringList{"fmAboutBox"});
        QCOMPARE(version, "0.1.2.7");
        main.runTreeItem(906);
        QCOMPARE(modal.last(), "fmFormularioDonativo");
    }

    // An installed package never offers to replace its own files.
    void anInstalledPackageIsUpdatedByThePackageManager()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        // The packaged flag is set only for this call and unset right after it, so other slots see
        // a normal install.
        SetPackagedProgram(true);
        prompt::Script script;
        main.runAction(4);
        SetPackagedProgram(false);
        QVERIFY(modal.isEmpty());
        QCOMPARE(script.texts(), QStringList{PackagedUpdateText()});
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
