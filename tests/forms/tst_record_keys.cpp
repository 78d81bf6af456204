// The keys record windows, lists and the main window answer alike: Enter
// and Ctrl+S save, Ctrl+P prints, Ctrl+F searches, Esc closes, F5 reads a
// list again, Ctrl+W closes the tab page, Alt+letter and F10 reach the
// menus; closing with typing that is not stored asks first.
#include "app/window_classes.h"
#include "forms/members/association_window.h"
#include "forms/members/list_window.h"
#include "forms/members/member_form.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

const QString Saved = QStringLiteral("Registo Guardado com sucesso!");
const QString Question = QStringLiteral("Guardar as alterações?");

DBEdit *typeInto(QWidget *w, const char *name, const QString &text)
{
    auto *edit = w->findChild<DBEdit *>(QString::fromLatin1(name));
    if (!edit)
        return nullptr;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    return edit;
}

void showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    (void)QTest::qWaitForWindowActive(&w);
}

} // namespace

class TestRecordKeys : public QObject {
    Q_OBJECT

    QStringList dialogs;

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        prompt::SetDialogRunner([this](QDialog &d) {
            dialogs << d.objectName();
            return int(QDialog::Rejected);
        });
    }
    void cleanupTestCase() { prompt::SetDialogRunner({}); }
    void init() { dialogs.clear(); }

    // Enter in a field and Ctrl+S run "Guardar" (no push button of the form,
    // such as "Logotipo", is the default one).
    void enterAndCtrlSSave_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier);
    }
    void enterAndCtrlSSave()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ModuleFixture f;
        TfmMain main(f.dm());
        prompt::Script script;
        TfmFormularioAssoc w(&main);
        showActive(w);
        for (QPushButton *b : w.findChildren<QPushButton *>())
            QVERIFY2(!b->isDefault(), qPrintable(b->objectName()));
        DBEdit *name = typeInto(&w, "dbedtNome", QStringLiteral("Clube Naval"));
        QVERIFY(name);
        QTest::keyClick(name, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(script.texts(), QStringList{Saved});
        QCOMPARE(f.scalar("SELECT nome FROM associacao").toString(), QStringLiteral("Clube Naval"));
        QVERIFY(w.isVisible());
    }

    // Esc, "Fechar" and the title bar's close with typing not stored ask
    // "Guardar as alterações?": Sim stores and closes (a refused save keeps
    // the window and the typing), Não drops the typing, Cancelar stays.
    void closingWithTypingAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("messages");
        const QString refused = QStringLiteral("Impossível guardar!\r\nO campo: \"Nome\" encontra-se vazio!");
        for (const QString how : {"Esc", "Fechar", "title bar"}) {
            QTest::addRow("%s, Sim", qPrintable(how))
                << how << "Clube" << int(mbYes) << true << "Clube" << QStringList{Question, Saved};
            QTest::addRow("%s, Sim refused", qPrintable(how))
                << how << "   " << int(mbYes) << false << "" << QStringList{Question, refused};
            QTest::addRow("%s, Não", qPrintable(how))
                << how << "Clube" << int(mbNo) << true << "" << QStringList{Question};
            QTest::addRow("%s, Cancelar", qPrintable(how))
                << how << "Clube" << int(mbCancel) << false << "" << QStringList{Question};
        }
    }
    void closingWithTypingAsks()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        QFETCH(QStringList, messages);
        ModuleFixture f;
        f.addAssociation(QStringLiteral("Antigo"));
        TfmMain main(f.dm());
        prompt::Script script;
        script.answer(MsgButton(answer));
        TfmFormularioAssoc w(&main);
        showActive(w);
        DBEdit *name = typeInto(&w, "dbedtNome", typed);
        QVERIFY(name);
        if (how == QLatin1String("Esc"))
            QTest::keyClick(name, Qt::Key_Escape);
        else if (how == QLatin1String("Fechar"))
            w.button(QStringLiteral("btnClose"))->click();
        else
            w.close();
        // Only the association's own window messages count here.
        QStringList shown = script.texts();
        shown.removeAll(
            QStringLiteral("Antes de utilizar qualquer função do \"Tesselmar\",\r\ndeve introduzir os dados "
                           "da Associação, e selecionar \"Guardar\"!"));
        QCOMPARE(shown, messages);
        QCOMPARE(w.isVisible(), !closed);
        QCOMPARE(f.scalar("SELECT nome FROM associacao").toString(), stored.isEmpty() ? "Antigo" : stored);
        if (!closed) {
            // The typing is still there.
            QVERIFY(f->ztAssociacao->isEditing());
            QCOMPARE(name->text(), typed.trimmed()); // the save trimmed it
        } else {
            QVERIFY(!f->ztAssociacao->isEditing());
        }
    }

    // Nothing typed: Esc closes at once, without a question.
    void closingWithoutTypingDoesNotAsk()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        prompt::Script script;
        TfmFormularioAssoc w(&main);
        showActive(w);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(script.texts(), QStringList());
    }

    // Ctrl+F runs the form's search, Ctrl+P its print button.
    void ctrlFSearchesAndCtrlPPrints()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        prompt::Script script;
        TfmFormularioSocio w(&main);
        showActive(w);
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(dialogs, QStringList{QStringLiteral("fmSearchSocio")});
        dialogs.clear();
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(dialogs, QStringList{QStringLiteral("fmPreview")});
    }

    // A list: Ctrl+F goes to the search box, F5 reads the register again,
    // Ctrl+P prints.
    void listKeys()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        std::unique_ptr<QWidget> window(CreateWindowOfClass(QStringLiteral("TfmListaSocios"), nullptr));
        auto *list = qobject_cast<ListWindow *>(window.get());
        QVERIFY(list);
        list->resize(1000, 500);
        showActive(*list);
        list->grid()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list->grid(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), list->searchEdit());

        const int before = list->table()->rowCount();
        f.addMember("Bruno");
        QTest::keyClick(list->searchEdit(), Qt::Key_F5);
        QCOMPARE(list->table()->rowCount(), before + 1);

        // The members' print asks which report first.
        QTest::keyClick(list->grid(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(dialogs, QStringList{QStringLiteral("fmMessageRadio")});
    }

    // A list window made narrow: every tool of its bar stays on it, none
    // behind the overflow button, and Ctrl+F still reaches the search box;
    // in a main window too narrow for it, its page scrolls to the box.
    void narrowListKeepsItsSearchBox_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("members") << "TfmListaSocios";
        QTest::newRow("receipts, with dates and Activar") << "TfmListaRecibo";
        QTest::newRow("mail log") << "TfmListaEmails";
    }
    void narrowListKeepsItsSearchBox()
    {
        QFETCH(QString, windowClass);
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        std::unique_ptr<QWidget> window(CreateWindowOfClass(windowClass, nullptr));
        QVERIFY(window);
        window->resize(420, 400);
        showActive(*window);
        QVERIFY(window->width() < 580);
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        QVERIFY(bar);
        for (QToolButton *overflow : bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            QVERIFY(!overflow->isVisible());
        auto *search = bar->findChild<QLineEdit *>(QStringLiteral("edtSearchValue"));
        QVERIFY(search && search->isVisible());
        QVERIFY(bar->rect().contains(QRect(search->mapTo(bar, QPoint(0, 0)), search->size())));
        QVERIFY(window->rect().contains(QRect(search->mapTo(window.get(), QPoint(0, 0)), search->size())));
        auto *grid = window->findChild<DataGrid *>();
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), search);
        window.reset();

        main.resize(500, 420);
        showActive(main);
        main.openWindow(windowClass, false);
        search = main.tabArea()->findChild<QLineEdit *>(QStringLiteral("edtSearchValue"));
        QVERIFY(search);
        grid = main.tabArea()->findChild<DataGrid *>();
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), search);
        QWidget *page = main.tabArea()->currentWidget();
        const QRect shown = QRect(search->mapTo(page, QPoint(0, 0)), search->size()) & page->rect();
        QCOMPARE(shown.size(), search->size());
        main.closeWithoutQuestion();
    }

    // Ctrl+W closes the tab page at hand.
    void ctrlWClosesTheTabPage()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        showActive(main);
        main.openWindow(QStringLiteral("TfmListaSocios"), false);
        main.openWindow(QStringLiteral("TfmListaModalidades"), false);
        QCOMPARE(main.tabArea()->count(), 2);
        QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(main.tabArea()->count(), 1);
        QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(main.tabArea()->count(), 0);
        QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier); // no page: nothing happens
        QVERIFY(main.isVisible());
    }

    // The menus carry their letters (Alt+F, Alt+J); F10 opens the menu bar.
    void menusAnswerAltLettersAndF10()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        showActive(main);
        QStringList titles;
        for (QAction *a : main.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("&Ficheiro"), QStringLiteral("A&juda")}));
        QVERIFY(!main.menuBar()->activeAction());
        QTest::keyClick(&main, Qt::Key_F10);
        QCOMPARE(main.menuBar()->activeAction(), main.menuBar()->actions().first());
        QTest::keyClick(main.menuBar(), Qt::Key_Escape);
    }
};

QTEST_MAIN(TestRecordKeys)
#include "tst_record_keys.moc"
