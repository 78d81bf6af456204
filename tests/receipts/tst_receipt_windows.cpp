// The receipt list and the receipt form on a real server: the list's look,
// the issue-date filter, the search replacing it, deactivating and
// reactivating, deleting, and the form's saving and deleting; the names
// assistive technology reads.
#include "app/window_classes.h"
#include "platform/prompt/prompt.h"
#include "receipts/receipt_form.h"
#include "receipts/receipt_list_window.h"
#include "support/accessibility.h"
#include "support/dialog_steps.h"
#include "support/module_fixture.h"
#include "support/row_ids.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/main/main_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// An association with two members, receipts stored directly, and the main
// window with the receipt list open as a tab page.
struct Receipts : DialogSteps {
    // The database fixture the windows run on. main is declared after it, so the main window is
    // destroyed before the fixture.
    ModuleFixture f;
    // Ids of the two members the constructor adds.
    qint64 ana = 0, mario = 0;
    std::unique_ptr<TfmMain> main;

    // Adds the association before the members, and creates the main window only after both exist,
    // on the fixture's data module.
    Receipts()
    {
        f.addAssociation();
        ana = f.addMember(QStringLiteral("Ana"));
        mario = f.addMember(QStringLiteral("Mário"));
        main = std::make_unique<TfmMain>(f.dm());
    }

    // Inserts a receipt straight into recibo_header, bypassing the form. Total equals the amount,
    // discount is 0, the words are a fixed placeholder, and year, month and day are split from the
    // date. enabled 0 is an active receipt; 1 is the mark Desactivar sets. Returns the new row's
    // id as the highest id, which holds while rows are added one at a time.
    qint64 add(qint64 member, const QString &name, const QDate &date, double amount, int enabled = 0)
    {
        f->_db.exec(QStringLiteral("INSERT INTO recibo_header (id_assoc, id_socio, nome_socio, data_emisao, montante, "
                                   "total_desconto, total_total, montante_extenso, ano, mes, dia, enabled) "
                                   "VALUES (?, ?, ?, ?, ?, 0, ?, 'texto', ?, ?, ?, ?)"),
                    {f->ztAssociacao->value(QStringLiteral("id")), member, name, date, amount, amount, date.year(),
                     date.month(), date.day(), enabled});
        return f.scalar(QStringLiteral("SELECT MAX(id) FROM recibo_header")).toLongLong();
    }
    // Opens the receipt list through the main window by class name and returns the window in its
    // slot, or null if that is not a TfmListaRecibo.
    TfmListaRecibo *list()
    {
        main->openWindow(QStringLiteral("TfmListaRecibo"), false);
        return qobject_cast<TfmListaRecibo *>(main->windowInSlot(QStringLiteral("TfmListaRecibo")));
    }
    // Reads one column of one receipt from the database, not from the window. The column name goes
    // into the SQL as given, so callers pass literal column names only.
    QVariant stored(qint64 id, const char *field)
    {
        return f.scalar(QStringLiteral("SELECT %1 FROM recibo_header WHERE id=%2").arg(QString::fromLatin1(field)).arg(id));
    }
    // Number of receipts stored, which tells a deactivation (count unchanged) from a deletion.
    int count() { return f.scalar(QStringLiteral("SELECT COUNT(*) FROM recibo_header")).toInt(); }
};

// Makes the receipt with that id the current row of the list's table, which the buttons then act
// on; a failed locate is reported through QVERIFY.
void locate(ds::DataSet *t, qint64 id) { QVERIFY(t->locate(QStringLiteral("id"), id)); }

} // namespace

class TestReceiptWindows : public QObject {
    Q_OBJECT

private slots:
    // Starts the shared installation and registers the window classes, which openWindow needs to
    // build a window from its class name.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }

    // Both receipts are listed although both date fields start at today: the dates do not filter
    // until asked to.
    void listLooksAsDescribed()
    {
        Receipts r;
        r.add(r.ana, QStringLiteral("Ana"), QDate(2025, 2, 15), 35.5);
        r.add(r.mario, QStringLiteral("Mário"), QDate(2025, 3, 1), 10, 1);
        TfmListaRecibo *list = r.list();
        QVERIFY(list);
        QCOMPARE(r.main->tabArea()->tabText(0), QStringLiteral("Lista de Recibos Emitidos"));
        QStringList titles;
        for (int c = 0; c < list->grid()->model()->columnCount(); ++c)
            titles << list->grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Código", "Nº Sócio", "Nome Sócio", "N.I.F", "Data Emissão", "Montante",
                                      "Total Desconto", "Total"}));
        // The member's number and NIF beside the name tell namesakes apart.
        r.f->_db.exec(QStringLiteral("UPDATE socio SET codigo_interno=7, nif='123456789' WHERE id=%1").arg(r.ana));
        // ztSocio is refreshed after the direct UPDATE so the list's member number and NIF columns
        // show the new values.
        r.f->ztSocio->refresh();
        QVERIFY(list->table()->locate("id_socio", r.ana));
        // The table's record number serves as the grid row, so columns 1 (Nº Sócio) and 3 (N.I.F)
        // of that row belong to the located receipt.
        const int row = list->table()->recNo();
        QCOMPARE(list->grid()->model()->index(row, 1).data().toString(), QStringLiteral("7"));
        QCOMPARE(list->grid()->model()->index(row, 3).data().toString(), QStringLiteral("123456789"));
        QStringList options;
        for (int i = 0; i < list->searchOptions()->count(); ++i)
            options << list->searchOptions()->itemText(i);
        // Only five of the eight columns can be searched: the member number, NIF and issue date
        // are not offered.
        QCOMPARE(options, (QStringList{"Código", "Nome de Sócio", "Montante", "Total Desconto", "Total"}));
        QCOMPARE(list->fromDate()->date(), QDate::currentDate());
        QCOMPARE(list->toDate()->date(), QDate::currentDate());
        QCOMPARE(list->table()->rowCount(), 2);
        // Every control of the list has a name that assistive technology can read.
        QCOMPARE(UnnamedControls(list), QStringList());
        // A picture is saved only when the environment variable is set; no check depends on it.
        if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES")) {
            r.main->resize(1100, 600);
            r.main->show();
            QTest::qWait(50);
            list->grab().save(QStringLiteral("/tmp/receipt_list.png"));
        }
        // Closing the tab page closes the table object and removes its filter.
        list->filterByDate();
        // Sets a date filter on the shared ztRecibo first, so its removal when the window goes is
        // visible.
        QVERIFY(r.f->ztRecibo->filtered());
        delete list;
        QVERIFY(!r.f->ztRecibo->isActive());
        QVERIFY(!r.f->ztRecibo->filtered());
        QCOMPARE(r.f->ztRecibo->filter(), QString());
    }

    // "Filtrar" keeps the receipts issued between the two dates, both days
    // included.
    void dateFilter_data()
    {
        // Receipts are added at positions 0 to 3, issued in January, February and March of one
        // year and February of the year before. Each row lists the positions expected to remain.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("kept"); // positions among the receipts added
        QTest::newRow("20 January to 10 March") << QDate(2025, 1, 20) << QDate(2025, 3, 10) << QList<int>{1};
        QTest::newRow("both ends included") << QDate(2025, 1, 5) << QDate(2025, 3, 20) << QList<int>{0, 1, 2};
        QTest::newRow("one day") << QDate(2025, 2, 15) << QDate(2025, 2, 15) << QList<int>{1};
        // Both ends fall exactly on a receipt's day, so positions 0 and 3 stay. The range spans
        // the change of year and includes both end days.
        QTest::newRow("across a year") << QDate(2024, 2, 15) << QDate(2025, 1, 5) << QList<int>{0, 3};
        QTest::newRow("no receipt") << QDate(2025, 4, 1) << QDate(2025, 12, 31) << QList<int>{};
        // An end before the start keeps nothing; the dates are not swapped.
        QTest::newRow("end before start") << QDate(2025, 3, 20) << QDate(2025, 1, 5) << QList<int>{};
    }
    void dateFilter()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, kept);
        Receipts r;
        const QList<qint64> added{r.add(r.ana, "Ana", QDate(2025, 1, 5), 10), r.add(r.ana, "Ana", QDate(2025, 2, 15), 10),
                                  r.add(r.mario, "Mário", QDate(2025, 3, 20), 10),
                                  r.add(r.mario, "Mário", QDate(2024, 2, 15), 10)};
        TfmListaRecibo *list = r.list();
        list->fromDate()->setDate(from);
        list->toDate()->setDate(to);
        list->filterButton()->click();
        QList<qint64> expected;
        for (int i : kept)
            expected << added[i];
        // SortedIds lists the kept ids in ascending order. Ids grow in the order add was called,
        // and kept lists positions in that order, so the two lists match.
        QCOMPARE(SortedIds(list->table()), expected);
    }

    // A search replaces the date filter; an empty search shows every receipt.
    void searchReplacesDateFilter()
    {
        Receipts r;
        const qint64 a = r.add(r.ana, "Ana", QDate(2025, 1, 5), 10);
        const qint64 m = r.add(r.mario, "Mário", QDate(2025, 3, 20), 12.5);
        TfmListaRecibo *list = r.list();
        list->fromDate()->setDate(QDate(2025, 1, 1));
        list->toDate()->setDate(QDate(2025, 1, 31));
        list->filterButton()->click();
        // The date range alone keeps the January receipt.
        QCOMPARE(SortedIds(list->table()), QList<qint64>{a});
        list->searchOptions()->setCurrentText(QStringLiteral("Nome de Sócio"));
        // Spaces around the search text are dropped, and the field then shows the trimmed text.
        // The name search finds the member whose name matches it.
        list->searchEdit()->setText(QStringLiteral("  Má "));
        // Return runs the search, and the result ignores the date range set before.
        QTest::keyClick(list->searchEdit(), Qt::Key_Return);
        QCOMPARE(list->searchEdit()->text(), QStringLiteral("Má"));
        QCOMPARE(SortedIds(list->table()), QList<qint64>{m});
        list->searchOptions()->setCurrentText(QStringLiteral("Montante"));
        list->searchEdit()->setText(QStringLiteral("12"));
        // The tool button at index 5 runs the same search as Return; searching the amount for 12
        // finds 12.5 and not 10.
        list->toolButton(5)->click();
        QCOMPARE(SortedIds(list->table()), QList<qint64>{m});
        // Text of spaces only counts as empty: every receipt comes back and the earlier date range
        // is not restored.
        list->searchEdit()->setText(QStringLiteral("   "));
        list->toolButton(5)->click();
        QCOMPARE(SortedIds(list->table()), (QList<qint64>{a, m}));
    }

    // "Apagar" → "Desactivar": the receipt is kept, marked, and "Activar
    // Registo" offered for it only; "Activar Registo" undoes it.
    void deactivateAndReactivate()
    {
        Receipts r;
        const qint64 a = r.add(r.ana, "Ana", QDate(2025, 1, 5), 10);
        const qint64 m = r.add(r.mario, "Mário", QDate(2025, 3, 20), 10);
        TfmListaRecibo *list = r.list();
        locate(list->table(), a);
        // Activar Registo stays disabled on an active receipt.
        QVERIFY(!list->activateButton()->isEnabled());
        // choose(1) answers the next option dialog with its second choice, Desactivar; the tool
        // button at index 2 is Apagar.
        r.choose(1);
        list->toolButton(2)->click();
        // Only the option dialog is shown; no confirmation follows it.
        QCOMPARE(r.dialogs, QStringList{QStringLiteral("fmMessageRadio")});
        QCOMPARE(r.stored(a, "enabled").toInt(), 1);
        QCOMPARE(r.count(), 2);
        // The button follows the current row: enabled on the marked receipt, disabled on the
        // other, active one.
        QVERIFY(list->activateButton()->isEnabled());
        locate(list->table(), m);
        QVERIFY(!list->activateButton()->isEnabled());
        locate(list->table(), a);
        QVERIFY(list->activateButton()->isEnabled());
        list->activateButton()->click();
        QCOMPARE(r.stored(a, "enabled").toInt(), 0);
        QVERIFY(!list->activateButton()->isEnabled());
        // Activating leaves the table out of edit mode, so the change is stored, not pending.
        QVERIFY(!list->table()->isEditing());
    }

    // "Apagar" → "Apagar Recibo": asked by number; Cancel keeps it, Yes
    // deletes it; the choice cancelled does nothing.
    void deleteFromList()
    {
        Receipts r;
        const qint64 a = r.add(r.ana, "Ana", QDate(2025, 1, 5), 10);
        TfmListaRecibo *list = r.list();
        locate(list->table(), a);
        // script records the texts of the questions asked and answers them with the answers queued
        // on it, in order.
        prompt::Script script;
        list->toolButton(2)->click(); // the option prompt cancelled
        // Choice 0 is Apagar Recibo. Its confirmation gets Cancel here, and the row stays.
        r.choose(0);
        script.answer(mbCancel);
        list->toolButton(2)->click();
        QCOMPARE(r.count(), 1);
        r.choose(0);
        script.answer(mbYes);
        list->toolButton(2)->click();
        // The list asks by the receipt's id with "RECIBO" in capitals, and both confirmations ask
        // the same text.
        const QString question = QStringLiteral("Deseja realmente Apagar o Registo \"RECIBO Nº: ") +
                                 QString::number(a) + QStringLiteral("\" da Base de Dados?");
        QCOMPARE(script.texts(), (QStringList{question, question}));
        QCOMPARE(r.count(), 0);
        QCOMPARE(list->table()->rowCount(), 0);
        // An empty list asks nothing.
        r.dialogs.clear();
        // With no row left, Apagar opens no dialog at all.
        list->toolButton(2)->click();
        QCOMPARE(r.dialogs, QStringList());
    }

    // "Novo" opens the form on a new row: without a member nothing is
    // stored; with one the receipt is stored and a new row begins. Also
    // while the list keeps a date range the new receipt falls outside of.
    void formSavesWithMember_data()
    {
        // With dateRange, the list keeps a range over a whole earlier year, which the saved
        // receipt's issue date falls outside.
        QTest::addColumn<bool>("dateRange");
        QTest::newRow("every receipt") << false;
        QTest::newRow("a date range") << true;
    }
    void formSavesWithMember()
    {
        QFETCH(bool, dateRange);
        Receipts r;
        TfmListaRecibo *list = r.list();
        if (dateRange) {
            list->fromDate()->setDate(QDate(2020, 1, 1));
            list->toDate()->setDate(QDate(2020, 12, 31));
            list->filterByDate();
        }
        QStringList unnamed;
        prompt::Script script;
        // Runs when the form's dialog opens. The form is either a child of the dialog or the
        // dialog itself, and a dialog without one is rejected.
        r.steps << [&](QDialog &d) {
            auto *form = d.findChild<TfmFormularioRecibo *>();
            if (!form)
                form = qobject_cast<TfmFormularioRecibo *>(&d);
            if (!form)
                return int(QDialog::Rejected);
            unnamed = UnnamedControls(form);
            if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES")) {
                form->show();
                form->grab().save(QStringLiteral("/tmp/receipt_form.png"));
            }
            // The first save comes before a member is chosen and is refused with the empty-Sócio
            // message.
            form->button(QStringLiteral("btnSave"))->click();
            const int at = form->memberList()->findText(QStringLiteral("Mário"));
            form->memberList()->setCurrentIndex(at);
            // setCurrentIndex does not emit activated, which Qt sends only for the user's choices,
            // so it is emitted here to make the form take the member.
            emit form->memberList()->activated(at); // as the user's choice
            // Date and amount are set on ztRecibo directly, not through the form's editors.
            r.f->ztRecibo->setValue(QStringLiteral("data_emisao"), QDate(2025, 2, 15));
            r.f->ztRecibo->setValue(QStringLiteral("montante"), 12.5);
            // This save stores the receipt and begins a new row, which closing the form must drop.
            form->button(QStringLiteral("btnSave"))->click();
            form->button(QStringLiteral("btnClose"))->click();
            return form->result();
        };
        // Index 1 is Novo; the form is the only dialog it opens.
        list->toolButton(1)->click();
        QCOMPARE(r.dialogs, QStringList{QStringLiteral("fmFormularioRecibo")});
        QCOMPARE(unnamed, QStringList());
        QCOMPARE(script.texts(),
                 (QStringList{QStringLiteral("Impossível guardar!\r\nO campo: \"Sócio\" encontra-se vazio!"),
                              QStringLiteral("Registo Guardado com sucesso!")}));
        QCOMPARE(r.count(), 1);
        const qint64 id = r.f.scalar(QStringLiteral("SELECT id FROM recibo_header")).toLongLong();
        QCOMPARE(r.stored(id, "id_socio").toLongLong(), r.mario);
        QCOMPARE(r.stored(id, "nome_socio").toString(), QStringLiteral("Mário"));
        QCOMPARE(r.stored(id, "montante").toDouble(), 12.5);
        // Year, month and day are stored apart from the issue date: 2025, 2 and 15.
        QCOMPARE(r.stored(id, "ano").toInt(), 2025);
        QCOMPARE(r.stored(id, "mes").toInt(), 2);
        QCOMPARE(r.stored(id, "dia").toInt(), 15);
        // The new row begun after saving was dropped with the window.
        QCOMPARE(list->table()->state(), ds::DataSet::State::Browse);
        // The saved receipt appears in the list only without the range, since its issue date lies
        // outside it.
        QCOMPARE(list->table()->rowCount(), dateRange ? 0 : 1);
    }

    // "Editar" then "Apagar" in the form: asked with number and date.
    void formDeletes()
    {
        Receipts r;
        const qint64 a = r.add(r.ana, "Ana", QDate(2025, 1, 5), 10);
        TfmListaRecibo *list = r.list();
        prompt::Script script;
        script.answer(mbYes);
        r.steps << [&](QDialog &d) {
            auto *form = d.findChild<TfmFormularioRecibo *>();
            if (!form)
                form = qobject_cast<TfmFormularioRecibo *>(&d);
            if (!form)
                return int(QDialog::Rejected);
            form->button(QStringLiteral("btnDelete"))->click();
            return int(QDialog::Accepted);
        };
        // Index 3 is Editar on the current row; the form's Apagar is answered Yes through the
        // queued script.
        list->toolButton(3)->click();
        // Unlike the list, the form writes "Recibo" in mixed case and adds the issue date, as
        // day/month/year, after a CRLF.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Deseja realmente Apagar o Registo \"Recibo Nº: ") +
                                             QString::number(a) +
                                             QStringLiteral("\r\nData Emissão: 05/01/2025\" da Base de Dados?")});
        QCOMPARE(r.count(), 0);
    }
};

// The windows need a full application object.
QTEST_MAIN(TestReceiptWindows)
#include "tst_receipt_windows.moc"
