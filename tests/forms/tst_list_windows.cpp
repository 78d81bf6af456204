// The list windows of the registers: opened from the main tree as tab pages
// followed by their form on a new row, searching by a literal prefix that
// lasts on the shared table object, deleting with each register's question
// (in one transaction with what the rules delete along), and printing.
#include "app/window_classes.h"
#include "forms/members/list_window.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/main/main_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Returns the list window in the main window's slot for that class, or null when the slot holds
// nothing or another type.
ListWindow *listOf(TfmMain &main, const QString &className)
{
    return qobject_cast<ListWindow *>(main.windowInSlot(className));
}

// Reads every horizontal header of the grid's model, from left to right.
QStringList columnTitles(DataGrid *grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Reads one field from every row the dataset currently holds, so a filter shows up as fewer
// values.
QStringList values(ds::DataSet *t, const QString &field)
{
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->value(r, field).toString();
    return out;
}

// Chooses the search field by its visible text, fills the search edit and clicks tool button 5,
// the button the tests use to run a search.
void searchFor(ListWindow *list, const QString &option, const QString &text)
{
    list->searchOptions()->setCurrentText(option);
    list->searchEdit()->setText(text);
    list->toolButton(5)->click();
}

} // namespace

class TestListWindows : public QObject {
    Q_OBJECT

    QStringList modal;                     // dialogs run, in order
    // Filled by the answer callback in treeOpensListThenFormOnNewRow, one entry per dialog run.
    QList<ds::DataSet::State> stateInForm; // the table's state while its form ran
    // The current test's answer for dialogs; while it is empty, every dialog is rejected.
    std::function<int(QDialog &)> answer;

private slots:
    // One runner serves the whole class. Each dialog's object name is recorded in order, then the
    // test's answer, if there is one, decides the result.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        prompt::SetDialogRunner([this](QDialog &d) {
            modal << d.objectName();
            return answer ? answer(d) : int(QDialog::Rejected);
        });
    }
    // Restores normal dialog running after the last test.
    void cleanupTestCase() { prompt::SetDialogRunner({}); }
    // Runs before each test, so recorded dialogs and answers never carry over from one test to the
    // next.
    void init()
    {
        modal.clear();
        answer = {};
    }

    // The tree item opens the list as a tab page, then the register's form
    // on a new row; the pending row is gone when the form closes.
    void treeOpensListThenFormOnNewRow_data()
    {
        // Each row pairs a tree item with the title its list tab gets and the object name of the
        // form that runs next.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("form");
        QTest::newRow("types of member") << 104 << "Listagem - Tipo de Sócio" << "fmFormularioTipoSocio";
        QTest::newRow("payment methods") << 106 << "Listagem - Forma de Pagamento" << "fmFormularioPagamentoTipo";
        QTest::newRow("payment options") << 107 << "Listagem - Opção de Pagamento" << "fmFormularioPagamentoOpcao";
        QTest::newRow("entities") << 110 << "Lista de Entidades" << "fmFormularioEntidade";
        QTest::newRow("revenue types") << 111 << "Listagem - Tipo de Receita" << "fmFormularioTipoReceita";
        QTest::newRow("expenses") << 303 << "Despesas" << "fmFormularioEntidadeDocs";
        QTest::newRow("revenues") << 305 << "Listagem de Receitas" << "fmFormularioReceita";
    }

    void treeOpensListThenFormOnNewRow()
    {
        QFETCH(int, item);
        QFETCH(QString, tab);
        QFETCH(QString, form);
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        ds::DataSet *table = nullptr;
        // While the form runs, the callback finds the list window and records its table's state;
        // Insert shows the form was opened on a new row.
        answer = [&](QDialog &) {
            if (auto *list = main.findChild<ListWindow *>())
                table = list->table();
            stateInForm << (table ? table->state() : ds::DataSet::State::Inactive);
            return int(QDialog::Rejected);
        };
        stateInForm.clear();
        // One tree item must give exactly one tab and one form.
        main.runTreeItem(item);
        QCOMPARE(main.tabArea()->count(), 1);
        QCOMPARE(main.tabArea()->tabText(0), tab);
        QCOMPARE(modal, QStringList{form});
        QCOMPARE(stateInForm, QList<ds::DataSet::State>{ds::DataSet::State::Insert});
        QVERIFY(table);
        // After the rejected form the table is back in Browse and holds no rows, so the pending
        // row was discarded.
        QCOMPARE(table->state(), ds::DataSet::State::Browse);
        QCOMPARE(table->rowCount(), 0);
    }

    // Checks the member list's headers, search options and print button, then widens the window
    // for the name check and narrows it for the width check.
    void memberListLooksAsDescribed()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        main.openWindow("TfmListaSocios", false);
        ListWindow *list = listOf(main, "TfmListaSocios");
        QVERIFY(list);
        QCOMPARE(main.tabArea()->tabText(0), "Listagem de Sócios");
        const QStringList titles = columnTitles(list->grid());
        QCOMPARE(titles.size(), 17);
        QCOMPARE(titles.first(), "Código");
        QCOMPARE(titles[3], "Nome Sócio");
        QCOMPARE(titles.last(), "Data Entrada");
        QCOMPARE(list->searchOptions()->currentText(), "Código");
        QCOMPARE(list->searchOptions()->count(), 13);
        QCOMPARE(list->toolButton(4)->toolTip(), "Relatório de Impressão");
        list->resize(1200, 500);
        list->show();
        // The names of any unnamed controls are printed on failure.
        QVERIFY2(UnnamedControls(list).isEmpty(), qPrintable(UnnamedControls(list).join(", ")));
        // Namesakes are told apart by the number and the NIF; a NIF shows
        // whole in the selected row's bold, even in a narrow window.
        QCOMPARE(titles[1], "Nº Sócio");
        QCOMPARE(titles[4], "N.I.F");
        list->resize(600, 400);
        QFont bold = list->grid()->font();
        bold.setBold(true);
        // Even at 600 pixels wide, the NIF column fits nine digits in bold plus 4 pixels.
        QVERIFY(list->grid()->columnWidth(4) > QFontMetrics(bold).horizontalAdvance("999999999") + 4);
    }

    // A prefix search in each family of lists, literal whatever it holds;
    // the filter stays on the shared table object until an empty search.
    void searchFiltersSharedTableByLiteralPrefix()
    {
        ModuleFixture f;
        f.addAssociation();
        // The names contain a quote, SQL wildcards, an asterisk and a backslash, to show that the
        // prefix is matched as plain text. "ONeil" is a near miss that none of these searches may
        // match.
        for (const char *n : {"Maria", "Mário", "Ana", "O'Neil *%_\\ x", "O'Neil *%_\\", "ONeil"})
            f.addMember(QString::fromUtf8(n));
        f->ztSocio->locate("nome", "Ana");
        f->ztSocio->setValue("codigo_interno", "A12");
        f->ztSocio->post();
        TfmMain main(f.dm());
        main.openWindow("TfmListaSocios", false);
        ListWindow *list = listOf(main, "TfmListaSocios");
        ds::DataSet *members = f->ztSocio;

        // Leading and trailing spaces are cut, and the edit shows the cut text. The match ignores
        // case, and "Mário" is not matched by "ma".
        searchFor(list, "Nome", "  ma ");
        QCOMPARE(list->searchEdit()->text(), "ma");
        QCOMPARE(values(members, "nome"), QStringList({"Maria"}));

        // The trailing space was cut, so both names that begin with the remaining text match.
        searchFor(list, "Nome", "O'Neil *%_\\ ");
        QCOMPARE(values(members, "nome"), QStringList({"O'Neil *%_\\ x", "O'Neil *%_\\"}));
        searchFor(list, "Nome", "O'Neil *");
        QCOMPARE(values(members, "nome").size(), 2);
        // "%" is taken literally, so it matches no name.
        searchFor(list, "Nome", "O%");
        QCOMPARE(values(members, "nome"), QStringList());

        // The number search finds "A12" from "a1", ignoring case.
        searchFor(list, "Nº Sócio", "a1");
        QCOMPARE(values(members, "nome"), QStringList({"Ana"}));
        // Other windows see the same rows until a blank search clears it.
        main.closeActivePage();
        // Closing the page leaves the filter on the shared dataset in place.
        QCOMPARE(members->rowCount(), 1);
        main.openWindow("TfmListaSocios", false);
        // A search made only of spaces is cut to empty and removes the filter.
        searchFor(listOf(main, "TfmListaSocios"), "Nome", "   ");
        QCOMPARE(listOf(main, "TfmListaSocios")->searchEdit()->text(), "");
        QCOMPARE(members->rowCount(), 6);
        QVERIFY(!members->filtered());
    }

    void searchOtherRegisters()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        ds::DataSet &types = *f->ztReceitaTipo;
        types.append();
        types.setValue("nome", "Bar");
        types.post();
        ds::DataSet &revenues = *f->ztReceitaDetalhes;
        for (const QDate &d : {QDate(2024, 3, 9), QDate(2025, 3, 9), QDate(2025, 11, 30)}) {
            revenues.append();
            revenues.setValue("id_receita_tipo", types.value("id"));
            revenues.setValue("descricao", "Venda " + d.toString("yyyy-MM"));
            revenues.setValue("montante", 10.0);
            revenues.setValue("data", d);
            revenues.post();
        }
        main.openWindow("TfmListaReceitas", false);
        ListWindow *list = listOf(main, "TfmListaReceitas");
        // The year, month and day of a revenue come from its date.
        searchFor(list, "Ano", "2025");
        // Only the two 2025 revenues remain.
        QCOMPARE(revenues.rowCount(), 2);
        // A new search replaces the year filter rather than narrowing it, so March of both years
        // is found.
        searchFor(list, "Mês", "3");
        QCOMPARE(values(&revenues, "descricao"), QStringList({"Venda 2024-03", "Venda 2025-03"}));
        // The prefix ignores case and matches November's description but not "Venda 2025-03".
        searchFor(list, "Descrição", "venda 2025-1");
        QCOMPARE(values(&revenues, "descricao"), QStringList({"Venda 2025-11"}));
        // Empty searches leave the shared datasets unfiltered for the rest of the test.
        searchFor(list, "Descrição", "");

        ds::DataSet &entities = *f->ztEntidade;
        for (const char *nif : {"123456789", "223456780"}) {
            entities.append();
            entities.setValue("nome", QString("Entidade ") + nif);
            entities.setValue("nif", nif);
            entities.post();
        }
        main.openWindow("TfmListaEntidade", false);
        searchFor(listOf(main, "TfmListaEntidade"), "N.I.F", "12");
        QCOMPARE(values(&entities, "nif"), QStringList({"123456789"}));
        searchFor(listOf(main, "TfmListaEntidade"), "N.I.F", "");
    }

    void deleteAsksEachRegistersQuestion()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addActivity("Vela");
        TfmMain main(f.dm());
        prompt::Script script;

        main.openWindow("TfmListaModalidades", false);
        ListWindow *activities = listOf(main, "TfmListaModalidades");
        // The general activity is protected: the user gets an explanation, nothing is deleted, and
        // "Vela" is still there beside it.
        f->ztModalidade->locate("nome", "MODALIDADE GERAL");
        activities->toolButton(2)->click();
        QCOMPARE(script.texts(), QStringList{"Não é possível Apagar esta Modalidade!\r\nEsta Modalidade encontra-se "
                                             "protegida pelo programa."});
        QCOMPARE(f->ztModalidade->rowCount(), 2);

        script.clear();
        f->ztModalidade->locate("nome", "Vela");
        // Two answers are queued, but only the first question's text is checked.
        script.answer(mbYes);
        script.answer(mbYes);
        activities->toolButton(2)->click();
        QCOMPARE(script.texts().first(), "Deseja realmente Apagar o Registo \"Vela\" da Base de Dados?");
        QCOMPARE(f->ztModalidade->rowCount(), 1);

        // An empty register, or a row being inserted: nothing is asked.
        script.clear();
        // Deleting from an empty register, and again while a row is being appended, shows no
        // prompt.
        main.openWindow("TfmListaPagamentoTipo", false);
        listOf(main, "TfmListaPagamentoTipo")->toolButton(2)->click();
        f->ztPagTipo->append();
        listOf(main, "TfmListaPagamentoTipo")->toolButton(2)->click();
        f->ztPagTipo->cancel();
        QCOMPARE(script.texts(), QStringList());

        f->ztPagTipo->append();
        f->ztPagTipo->setValue("nome", "Numerário");
        f->ztPagTipo->post();
        // Cancel keeps the row. This register's question adds a sentence about fields that use the
        // record.
        script.answer(mbCancel);
        listOf(main, "TfmListaPagamentoTipo")->toolButton(2)->click();
        QCOMPARE(script.texts(), QStringList{"Deseja realmente Apagar o Registo \"Numerário\" da Base de Dados?\r\n"
                                             "Depois de removido, campos que usem este Registo, aparecerão vazios."});
        QCOMPARE(f->ztPagTipo->rowCount(), 1);
    }

    // Yes to both cascade questions removes the member's enrolments, dues
    // and receipts with the member; a failure on the way leaves all of it.
    void memberDeletionIsOneTransaction()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 activity = f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana");
        f.addEnrolment(activity, ana);
        f.addDue(2025, 1, 10);
        f->_db.exec(QString("INSERT INTO recibo_header (id_assoc, id_socio, montante) VALUES (%1, %2, 10)")
                        .arg(f->ztAssociacao->value("id").toLongLong())
                        .arg(ana));
        // Counts the member, its enrolments, its dues and its receipts. Before deletion two
        // enrolments are expected, though only one is added here.
        auto counts = [&] {
            return QList<int>{f.scalar(QString("SELECT COUNT(*) FROM socio WHERE id=%1").arg(ana)).toInt(),
                              f.scalar(QString("SELECT COUNT(*) FROM modalidade_socio WHERE id_socio=%1").arg(ana)).toInt(),
                              f.scalar(QString("SELECT COUNT(*) FROM quotas_socios WHERE id_socio=%1").arg(ana)).toInt(),
                              f.scalar(QString("SELECT COUNT(*) FROM recibo_header WHERE id_socio=%1").arg(ana)).toInt()};
        };
        const QList<int> before = counts();
        QCOMPARE(before, QList<int>({1, 2, 1, 1}));
        TfmMain main(f.dm());
        main.openWindow("TfmListaSocios", false);
        ListWindow *list = listOf(main, "TfmListaSocios");
        prompt::Script script;

        // A trigger refusing the member's deletion makes the last step fail after all three
        // questions have been answered.
        f->_db.exec("CREATE TRIGGER refuse_member_delete BEFORE DELETE ON socio FOR EACH ROW "
                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'apagar recusado'");
        f->ztSocio->locate("id", ana);
        for (int i = 0; i < 3; ++i)
            script.answer(mbYes);
        list->toolButton(2)->click();
        // The trigger is dropped before any check, so a failing comparison cannot leave it behind.
        f->_db.exec("DROP TRIGGER refuse_member_delete");
        // All four counts are unchanged, so nothing of the cascade stays deleted when the member's
        // own deletion fails.
        QCOMPARE(counts(), before);
        QCOMPARE(script.shown().last().kind, MsgKind::Error);
        QVERIFY2(script.texts().last().contains("apagar recusado"), qPrintable(script.texts().last()));
        // The member row and both of its enrolments are still shown by the datasets.
        QVERIFY(f->ztSocio->locate("id", ana));
        QCOMPARE(f->ztSocio_Mod->rowCount(), 2);

        script.clear();
        for (int i = 0; i < 3; ++i)
            script.answer(mbYes);
        list->toolButton(2)->click();
        // The three questions come in this order, each answered Yes.
        QCOMPARE(script.texts(), QStringList({"Deseja realmente Apagar o Registo \"Ana\" da Base de Dados?",
                                              "Deseja Apagar todas as Quotas associadas a este Sócio?",
                                              "Deseja Apagar todos os Recibos associados a este Sócio?"}));
        QCOMPARE(counts(), QList<int>({0, 0, 0, 0}));
        QVERIFY(!f->ztSocio->locate("id", ana));
    }

    void printButtons()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        prompt::Script script;
        // Eight list windows have no report, and printing from each shows the same message.
        for (const char *name : {"TfmListaTipoSocio", "TfmListaPagamentoTipo", "TfmListaPagamentoOpcao",
                                 "TfmListaGmails", "TfmListaEntidade", "TfmListaEntidadeDocs", "TfmListaTipoReceita",
                                 "TfmListaReceitas"}) {
            main.openWindow(name, false);
            listOf(main, name)->toolButton(4)->click();
        }
        QCOMPARE(script.texts(), QStringList(8, "Relatório de Impressão inexistente."));

        // The member list offers its three reports; the first choice
        // previews the member sheet.
        script.clear();
        QStringList offered, previews;
        // The report choice is made with choose() on the radio dialog, and any preview dialog is
        // recorded by its title and rejected.
        answer = [&](QDialog &d) {
            if (qobject_cast<QPrintPreviewDialog *>(&d)) {
                previews << d.windowTitle();
                return int(QDialog::Rejected);
            }
            auto *radio = qobject_cast<TfmMessageRadio *>(&d);
            offered = radio ? radio->options : QStringList();
            if (radio) {
                radio->show();
                radio->choose();
            }
            return d.result();
        };
        main.openWindow("TfmListaSocios", false);
        listOf(main, "TfmListaSocios")->toolButton(4)->click();
        QCOMPARE(offered, QStringList({"Ficha de Sócio", "Lista Sócio Simples", "Lista Ficha de Sócios"}));
        // No message box appears, only the choice dialog and the preview.
        QCOMPARE(script.shown().size(), 0);
        QCOMPARE(previews, QStringList{"Ficha de Impressão - Ficha de Sócio"});
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestListWindows)
#include "tst_list_windows.moc"
