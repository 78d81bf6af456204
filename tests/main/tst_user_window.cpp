// Changing one's own login and password: log in again, then the user record
// window on that user.
#include "app/window_classes.h"
#include "domain/password_hash.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/db_edit.h"
#include "ui/main/login_window.h"
#include "ui/main/main_window.h"
#include "ui/main/user_window.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Every dialog the main window starts goes through the runner set in initTestCase, so each test
// only sets inRecord and then starts the record window from the main window; the runner logs in
// and then hands the record window to inRecord.
class TestUserWindow : public QObject {
    Q_OBJECT

    // What the user does in the record window, after logging in as rui/x.
    std::function<void(TfmFormularioUtilizador &)> inRecord;
    // The login field's text as the record window first showed it, read before inRecord changes
    // anything.
    QString shownLogin;

private slots:
    // The runner and the window registration are set once here and hold for every test that
    // follows.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        prompt::SetDialogRunner([this](QDialog &d) {
            // The login dialog is answered as rui with password x, and its own result is passed
            // on, so whatever that dialog decides on this login decides what follows.
            if (auto *login = qobject_cast<TfmLogin *>(&d)) {
                login->loginEdit()->setText("rui");
                login->passwordEdit()->setText("x");
                login->enter();
                return login->result();
            }
            // The login is read into shownLogin before inRecord runs, so the check sees what the
            // window loaded, not what the test typed.
            if (auto *user = qobject_cast<TfmFormularioUtilizador *>(&d)) {
                shownLogin = user->findChild<DBEdit *>("dbedtLogin")->text();
                if (inRecord)
                    inRecord(*user);
            }
            // Every other dialog, and the record window once inRecord has finished, ends with 0,
            // the value of QDialog::Rejected.
            return 0;
        });
    }
    // An empty function takes the runner away once the last test has run.
    void cleanupTestCase() { prompt::SetDialogRunner({}); }

    // Three runs of the record window on one register, each with its own inRecord; script records
    // the messages shown and gives the answers queued for questions.
    void savingKeepsAccessLevelOneAndClosingDiscards()
    {
        ModuleFixture f;
        // rui is stored at access level 3 with the hash of x, so the runner's login succeeds;
        // refresh lets the table object see the row inserted behind it.
        f->_db.exec("INSERT INTO utilizadores (login, password, nivel_acesso) VALUES ('rui', ?, 3)",
                    {HashPassword("x", 10)});
        f->ztUtilizadores->refresh();
        // The hash before any run, compared after the runs that must leave the password as it was.
        const QString storedX = f.scalar("SELECT password FROM utilizadores WHERE login='rui'").toString();
        TfmMain main(f.dm());
        prompt::Script script;

        // The stored hash is never shown; "Fechar" after typing a new
        // password asks; "Não" leaves the stored one.
        QString shownPassword = "?";
        inRecord = [&shownPassword](TfmFormularioUtilizador &w) {
            auto *password = w.findChild<QLineEdit *>("dbedtPassword");
            shownPassword = password->text();
            password->setFocus();
            QTest::keyClicks(password, "novo");
            w.button("btnClose")->click();
        };
        // The answer is queued before the window runs, for the question that closing with a typed
        // password raises.
        script.answer(mbNo);
        // Tree item 901 leads through the login to the record window, whose login field then reads
        // rui.
        main.runTreeItem(901);
        QCOMPARE(shownLogin, "rui");
        QCOMPARE(shownPassword, QString());
        QCOMPARE(f.scalar("SELECT password FROM utilizadores WHERE login='rui'").toString(), storedX);
        QCOMPARE(script.texts(), QStringList{"Guardar as alterações?"});
        // Clearing the recorded texts, so the next step's check sees only its own messages.
        script.clear();

        // A new login saved with the password field left empty keeps the
        // password; typed and then emptied keeps it too.
        inRecord = [](TfmFormularioUtilizador &w) {
            auto *login = w.findChild<DBEdit *>("dbedtLogin");
            login->setFocus();
            QTest::keyClick(login, Qt::Key_End);
            QTest::keyClicks(login, "2");
            auto *password = w.findChild<QLineEdit *>("dbedtPassword");
            password->setFocus();
            QTest::keyClicks(password, "zz");
            QTest::keyClick(password, Qt::Key_Backspace);
            QTest::keyClick(password, Qt::Key_Backspace);
            w.button("btnSave")->click();
        };
        // Action 8 takes the same path through the login to the record window.
        main.runAction(8);
        QCOMPARE(script.texts(), QStringList{"Registo Guardado com sucesso!"});
        QCOMPARE(f.scalar("SELECT password FROM utilizadores WHERE login='rui2'").toString(), storedX);
        // The login goes back to rui, so the next run's login as rui with x finds the row again.
        f->_db.exec("UPDATE utilizadores SET login='rui' WHERE login='rui2'");
        f->ztUtilizadores->refresh();
        script.clear();

        // "Guardar" stores its hash with access level 1; the field is empty
        // again.
        inRecord = [&shownPassword](TfmFormularioUtilizador &w) {
            auto *password = w.findChild<QLineEdit *>("dbedtPassword");
            QTest::keyClicks(password, "y2");
            w.button("btnSave")->click();
            // Read after the save, so the check shows that saving empties the password field.
            shownPassword = password->text();
        };
        main.runAction(8);
        const QString stored = f.scalar("SELECT password FROM utilizadores WHERE login='rui'").toString();
        QVERIFY(VerifyPassword("y2", stored));
        QCOMPARE(shownPassword, QString());
        QCOMPARE(f.scalar("SELECT nivel_acesso FROM utilizadores WHERE login='rui'").toInt(), 1);
        QCOMPARE(script.texts(), QStringList{"Registo Guardado com sucesso!"});
    }

    // The user is already at access level 1, so only the empty login can stop the save.
    void emptyLoginIsRefused()
    {
        ModuleFixture f;
        f->_db.exec("INSERT INTO utilizadores (login, password, nivel_acesso) VALUES ('rui', ?, 1)",
                    {HashPassword("x", 10)});
        f->ztUtilizadores->refresh();
        TfmMain main(f.dm());
        prompt::Script script;
        inRecord = [](TfmFormularioUtilizador &w) {
            auto *login = w.findChild<DBEdit *>("dbedtLogin");
            login->setFocus();
            login->selectAll();
            QTest::keyClick(login, Qt::Key_Delete);
            w.button("btnSave")->click();
        };
        main.runTreeItem(901);
        // The refusal names the field, with a line break of \r\n before it, and leaves the one row
        // called rui in place.
        QCOMPARE(script.texts(), QStringList{"Impossível guardar!\r\nO campo: \"Login\" encontra-se vazio!"});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM utilizadores WHERE login='rui'").toInt(), 1);
        QVERIFY(!f->ztUtilizadores->isEditing()); // discarded when the window went
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestUserWindow)
#include "tst_user_window.moc"
