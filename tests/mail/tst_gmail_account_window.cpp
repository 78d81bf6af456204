// The mail account form on a real server: the checks before a save in their
// order (and where they leave the focus), an address of only the service's
// suffix, not an address or not the service's refused, the account's name completed with the
// suffix, the continuous entry on empty rows, the password shown on
// request, deleting, the search, and the form reached from the list of
// accounts; the names assistive technology reads.
#include "app/window_classes.h"
#include "forms/members/list_window.h"
#include "mail/gmail_account_window.h"
#include "mail/mail_delivery.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/search_window.h"
#include "ui/main/main_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

QString emptyField(const QString &label)
{
    return "Impossível guardar!\r\nO campo: \"" + label + "\" encontra-se vazio!";
}

// Replaces the edit's text as typed by the user.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    QCOMPARE(edit->text(), text);
}

// The form shown and active on a new row, as the main window opens it.
struct Form {
    ModuleFixture f;
    ds::DataSet *t;
    std::unique_ptr<TfmFormularioGmail> w;

    Form() : t(f->ztGmailAccount)
    {
        t->append();
        w = std::make_unique<TfmFormularioGmail>();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("the form did not become active");
        QCoreApplication::processEvents();
    }
    qint64 add(const QString &gmail, const QString &password)
    {
        f->_db.exec(QStringLiteral("INSERT INTO gmail_account (gmail, password, enabled) VALUES (?, ?, 0)"),
                    {gmail, password});
        const qint64 id = f.scalar(QStringLiteral("SELECT MAX(id) FROM gmail_account")).toLongLong();
        if (t->isEditing())
            t->cancel(); // a re-read would store the row begun
        t->refresh();
        return id;
    }
    int count() { return f.scalar(QStringLiteral("SELECT COUNT(*) FROM gmail_account")).toInt(); }
    void click(const char *name) { w->button(QString::fromLatin1(name))->click(); }
};

} // namespace

class TestGmailAccountWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }
    void cleanup() { prompt::SetDialogRunner({}); }

    void looksAsDescribed()
    {
        Form form;
        TfmFormularioGmail &w = *form.w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Ficha de Contas Gmail"));
        QCOMPARE(UnnamedControls(&w), QStringList());
        QCOMPARE(w.gmailEdit()->text(), QString());
        QVERIFY(w.gmailEdit()->placeholderText().contains(MailServiceSuffix()));
        QCOMPARE(w.focusWidget(), w.gmailEdit());
        QVERIFY(!w.button("btnPrint")->isEnabled());
        QVERIFY(!w.button("btnHelp")->isEnabled());
        for (const char *name : {"btnSave", "btnCancel", "btnDelete", "btnClose"})
            QVERIFY(w.button(QString::fromLatin1(name))->isEnabled());
        QVERIFY(w.findChild<QToolButton *>("btnSearch"));
        QCOMPARE(w.findChild<QToolButton *>("btnSearch")->toolTip(), QStringLiteral("Procurar Registo"));
        QVERIFY(w.findChild<QLabel *>("lblRequired"));
        QCOMPARE(w.findChild<QLabel *>("lblRequired")->text(), QStringLiteral("(*) Campos de preenchimento Obrigatório."));
        if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES")) {
            type(w.passwordEdit(), "segredo");
            w.grab().save(QStringLiteral("/tmp/gmail_account_form.png"));
        }
    }

    // "Ver password." shows the password in clear while ticked; it is
    // masked with stars otherwise.
    void showPasswordToggles()
    {
        Form form;
        TfmFormularioGmail &w = *form.w;
        QCOMPARE(w.passwordEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(w.passwordEdit()->styleSheet().contains("lineedit-password-character: 42"));
        QVERIFY(!w.showPasswordBox()->isChecked());
        w.showPasswordBox()->click();
        QCOMPARE(w.passwordEdit()->echoMode(), QLineEdit::Normal);
        w.showPasswordBox()->click();
        QCOMPARE(w.passwordEdit()->echoMode(), QLineEdit::Password);
    }

    // The checks in order: the address, the password, an address that is
    // only the service's suffix, one that is not an address. Nothing is
    // stored and the row stays as typed; the focus is on the field to
    // correct.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("gmail");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focusOnPassword");
        const QString suffix = MailServiceSuffix();
        const QString onlySuffix = QStringLiteral("Deve introduzir o nome da sua conta Gmail!");
        QTest::newRow("no address") << "" << "segredo" << emptyField("Login") << false;
        QTest::newRow("blank address") << "   " << "segredo" << emptyField("Login") << false;
        QTest::newRow("no address, no password") << "" << "" << emptyField("Login") << false;
        QTest::newRow("no password") << "ana" + suffix << "" << emptyField("Password") << true;
        QTest::newRow("blank password") << "ana" + suffix << "   " << emptyField("Password") << true;
        QTest::newRow("only the suffix") << suffix << "segredo" << onlySuffix << false;
        QTest::newRow("suffix in capitals, blanks around") << "  " + suffix.toUpper() + " " << "segredo" << onlySuffix
                                                           << false;
        auto malformed = [&](const QString &address) {
            return "O endereço \"" + address +
                   "\" não é válido!\r\nEscreva só o nome da conta (por exemplo clube) ou o endereço completo (por "
                   "exemplo clube" +
                   suffix + ").";
        };
        QTest::newRow("blank inside the name") << "ana maria" << "segredo" << malformed("ana maria" + suffix) << false;
        QTest::newRow("suffix typed twice") << "ana" + suffix + suffix << "segredo"
                                            << malformed("ana" + suffix + suffix) << false;
        QTest::newRow("nothing after @") << "ana@" << "segredo" << malformed("ana@") << false;
        QTest::newRow("no dot in the domain") << "ana@clube" << "segredo" << malformed("ana@clube") << false;
        QTest::newRow("forbidden character") << "ana;rui" << "segredo" << malformed("ana;rui" + suffix) << false;
        QTest::newRow("another service") << "ana@clube.pt" << "segredo"
                                         << "Só pode utilizar contas " + suffix +
                                                "!\r\nEscreva só o nome da conta (por exemplo clube)."
                                         << false;
    }
    void refusedSaves()
    {
        QFETCH(QString, gmail);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, focusOnPassword);
        Form form;
        TfmFormularioGmail &w = *form.w;
        prompt::Script script;
        type(w.gmailEdit(), gmail);
        type(w.passwordEdit(), password);
        form.click("btnSave");
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(form.count(), 0);
        QCOMPARE(w.gmailEdit()->text(), gmail.trimmed()); // as typed, trimmed, no suffix added
        QCOMPARE(form.t->state(), ds::DataSet::State::Insert);
        QCOMPARE(w.focusWidget(), focusOnPassword ? static_cast<QWidget *>(w.passwordEdit()) : w.gmailEdit());
    }

    // A save stores the address and password trimmed, says so, and starts a
    // new, empty row; the focus is on the address.
    void saveStoresTrimmedAndStartsNew()
    {
        Form form;
        TfmFormularioGmail &w = *form.w;
        prompt::Script script;
        type(w.gmailEdit(), "  clube.naval" + MailServiceSuffix() + "  ");
        type(w.passwordEdit(), " pass word ");
        form.click("btnSave");
        QCOMPARE(script.texts(), QStringList{"Registo Guardado com sucesso!"});
        QCOMPARE(form.count(), 1);
        QCOMPARE(form.f.scalar("SELECT gmail FROM gmail_account").toString(), "clube.naval" + MailServiceSuffix());
        QCOMPARE(form.f.scalar("SELECT password FROM gmail_account").toString(), QStringLiteral("pass word"));
        QCOMPARE(form.f.scalar("SELECT enabled FROM gmail_account").toInt(), 0);
        QCOMPARE(form.t->state(), ds::DataSet::State::Insert);
        QVERIFY(form.t->isBlank("gmail"));
        QVERIFY(form.t->isBlank("password"));
        QCOMPARE(w.gmailEdit()->text(), QString());
        QCOMPARE(w.focusWidget(), w.gmailEdit());

        // Guardar on a stored row shown unchanged starts a new row too.
        form.t->cancel();
        form.t->first();
        script.clear();
        form.click("btnSave");
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(form.t->state(), ds::DataSet::State::Insert);
        QCOMPARE(form.count(), 1);
    }

    // Typed as a user does, into the edit that has the focus: the account's
    // name alone is stored with the service's suffix after it, a whole
    // address of the service as it is.
    void accountNameGetsTheSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("name") << "clube.teste" << "clube.teste" + MailServiceSuffix();
        QTest::newRow("whole address") << "clube.teste" + MailServiceSuffix() << "clube.teste" + MailServiceSuffix();
        QTest::newRow("whole address, suffix in capitals") << "Clube.Teste" + MailServiceSuffix().toUpper()
                                                           << "Clube.Teste" + MailServiceSuffix().toUpper();
    }
    void accountNameGetsTheSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Form form;
        TfmFormularioGmail &w = *form.w;
        prompt::Script script;
        QCOMPARE(w.focusWidget(), w.gmailEdit());
        QTest::keyClicks(w.gmailEdit(), typed);
        type(w.passwordEdit(), "segredo");
        form.click("btnSave");
        QCOMPARE(script.texts(), QStringList{"Registo Guardado com sucesso!"});
        QCOMPARE(form.f.scalar("SELECT gmail FROM gmail_account").toString(), stored);
    }

    // Cancelar drops what was typed and starts a new, empty row; an edit
    // of a stored row is undone. Fechar drops it too.
    void cancelAndCloseDiscard()
    {
        Form form;
        TfmFormularioGmail &w = *form.w;
        const qint64 id = form.add("ana" + MailServiceSuffix(), "x");
        type(w.gmailEdit(), "por.guardar" + MailServiceSuffix());
        form.click("btnCancel");
        QCOMPARE(form.t->state(), ds::DataSet::State::Insert);
        QCOMPARE(w.gmailEdit()->text(), QString());
        QCOMPARE(w.focusWidget(), w.gmailEdit());
        form.t->cancel();
        QVERIFY(form.t->locate("id", id));
        type(w.gmailEdit(), "outro" + MailServiceSuffix());
        QCOMPARE(form.t->state(), ds::DataSet::State::Edit);
        form.click("btnCancel");
        QCOMPARE(form.f.scalar("SELECT gmail FROM gmail_account").toString(), "ana" + MailServiceSuffix());
        type(w.gmailEdit(), "tambem.nao" + MailServiceSuffix());
        prompt::Script script;
        script.answer(mbNo);
        form.click("btnClose");
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Guardar as alterações?")});
        QVERIFY(!w.isVisible());
        QVERIFY(!form.t->isEditing());
        QCOMPARE(form.count(), 1);
        QCOMPARE(form.t->rowCount(), 1);
    }

    // Apagar asks by the address; Cancel keeps the account, Yes deletes it
    // at once. A new row is not deleted and nothing is asked.
    void deleteAccount()
    {
        Form form;
        TfmFormularioGmail &w = *form.w;
        prompt::Script script;
        form.click("btnDelete");
        QCOMPARE(script.texts(), QStringList());
        const QString address = "ana" + MailServiceSuffix();
        form.add(address, "x");
        form.t->cancel();
        QVERIFY(form.t->locate("gmail", address));
        script.answer(mbCancel);
        form.click("btnDelete");
        QCOMPARE(form.count(), 1);
        script.answer(mbYes);
        form.click("btnDelete");
        const QString question = "Deseja realmente Apagar o Registo \"" + address + "\" da Base de Dados?";
        QCOMPARE(script.texts(), (QStringList{question, question}));
        QCOMPARE(form.count(), 0);
        QCOMPARE(form.t->rowCount(), 0);
        QCOMPARE(w.focusWidget(), w.gmailEdit());
    }

    // Procurar Registo lists the accounts by address and moves to the one
    // chosen; what was half typed is dropped, not stored unchecked.
    void searchMovesToChosen()
    {
        Form form;
        TfmFormularioGmail &w = *form.w;
        form.add("ana" + MailServiceSuffix(), "a");
        const qint64 rui = form.add("rui" + MailServiceSuffix(), "r");
        form.t->append();
        type(w.gmailEdit(), MailServiceSuffix()); // half typed
        QString caption;
        prompt::SetDialogRunner([&](QDialog &d) {
            auto &search = dynamic_cast<TfmSearch &>(d);
            d.show();
            caption = search.grid()->model()->headerData(0, Qt::Horizontal).toString();
            search.searchEdit()->setText("rui");
            search.search();
            search.grid()->selectRow(0);
            search.choose();
            return d.result();
        });
        w.findChild<QToolButton *>("btnSearch")->click();
        QCOMPARE(caption, QStringLiteral("Gmail"));
        QCOMPARE(form.t->value("id").toLongLong(), rui);
        QCOMPARE(w.gmailEdit()->text(), "rui" + MailServiceSuffix());
        QCOMPARE(form.count(), 2);
        QCOMPARE(w.focusWidget(), w.gmailEdit());
    }

    // The list of accounts opens the form by its class name: "Novo" on a new,
    // empty row where the account's name is typed and saved, "Editar" on the
    // current account.
    void openedFromTheList()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        main.openWindow("TfmListaGmails", false);
        auto *list = qobject_cast<ListWindow *>(main.windowInSlot("TfmListaGmails"));
        QVERIFY(list);
        QStringList shown, unnamed;
        prompt::Script script;
        prompt::SetDialogRunner([&](QDialog &d) {
            auto *w = qobject_cast<TfmFormularioGmail *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            d.show();
            shown << w->gmailEdit()->text();
            unnamed << UnnamedControls(w);
            if (w->gmailEdit()->text().isEmpty()) {
                w->gmailEdit()->setFocus();
                QTest::keyClicks(w->gmailEdit(), "clube");
                w->passwordEdit()->setFocus();
                QTest::keyClicks(w->passwordEdit(), "segredo");
                w->button("btnSave")->click();
            }
            w->button("btnClose")->click();
            return d.result();
        });
        list->toolButton(1)->click();
        QCOMPARE(script.texts(), QStringList{"Registo Guardado com sucesso!"});
        QCOMPARE(f.scalar("SELECT gmail FROM gmail_account").toString(), "clube" + MailServiceSuffix());
        QCOMPARE(list->table()->rowCount(), 1);
        list->table()->first();
        list->toolButton(3)->click();
        QCOMPARE(shown, (QStringList{QString(), "clube" + MailServiceSuffix()}));
        QCOMPARE(unnamed, QStringList());
        QVERIFY(!list->table()->isEditing());
    }
};

QTEST_MAIN(TestGmailAccountWindow)
#include "tst_gmail_account_window.moc"
