// The dues reminders' window on a real server: who the list reaches and
// how, and who it leaves out and why, as the choices change; the level
// texts and the interval stored; a run of letters recorded per member; the
// reminder history on the member form and the dues board, with the payment
// that followed; the ways to the window.
#include "app/window_classes.h"
#include "data/reminder_register.h"
#include "forms/dues/dues_board.h"
#include "forms/dues/dues_list_window.h"
#include "forms/members/member_form.h"
#include "platform/accessible_combo.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "reminders/reminder_history.h"
#include "reminders/reminders_window.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/smtps_test_server.h"
#include "support/test_installation.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Computed once when the test program starts, so every due dated in this year is in the past
// whatever day the run is on; Ivo's due uses today's year and month instead, to stay recent.
const int LastYear = QDate::currentDate().year() - 1;

// Ana (an address) and Rui (none) owe sailing dues of last year; Eva, whose
// address is no address, owes rowing; Lia owes but is disabled; Zé owes
// and had a letter 10 days ago; Ivo owes only this month; Paula owes
// nothing.
struct Club {
    // Used directly for set-up calls and for `dm()`, and through `->` for the raw database and the
    // datasets (`_db`, `ztSocio`, `ztQuotasSocios`).
    ModuleFixture f;
    // Only the ids the tests need later are kept; Rui's, Ivo's and Paula's are dropped, and Lia's
    // lives only inside the constructor.
    qint64 sailing = 0, rowing = 0, ana = 0, eva = 0, ze = 0;

    // Order matters: the association comes first, then the activities members enrol in, then
    // members with their dues, then the raw SQL and the reminder, and last the refresh.
    Club()
    {
        f.addAssociation();
        sailing = f.addActivity(QStringLiteral("Vela"));
        rowing = f.addActivity(QStringLiteral("Remo"));
        const QDate today = QDate::currentDate();
        // `addDue` is given no member or activity, so the `selectEnrolment` just before it is what
        // ties the dues to this enrolment. Each tuple is year, month, amount and amount paid; a
        // due paid in full, as Paula's 10 of 10, is not owed.
        const auto member = [&](const QString &name, qint64 activity,
                                QList<std::tuple<int, int, double, double>> dues) {
            const qint64 id = f.addMember(name);
            f.addEnrolment(activity, id);
            f.selectEnrolment(activity, id);
            for (const auto &[year, month, amount, paid] : dues)
                f.addDue(year, month, amount, paid);
            return id;
        };
        // Two dues of 12.5 make Ana's 25,00 € over 2 months, as the row test checks.
        ana = member(QStringLiteral("Ana"), sailing, {{LastYear, 10, 12.5, 0}, {LastYear, 11, 12.5, 0}});
        member(QStringLiteral("Rui"), sailing, {{LastYear, 12, 10, 0}});
        eva = member(QStringLiteral("Eva"), rowing, {{LastYear, 3, 30, 0}});
        const qint64 lia = member(QStringLiteral("Lia"), sailing, {{LastYear, 6, 7.3, 0}});
        ze = member(QStringLiteral("Zé"), sailing, {{LastYear, 5, 10, 0}});
        member(QStringLiteral("Ivo"), sailing, {{today.year(), today.month(), 10, 0}});
        member(QStringLiteral("Paula"), sailing, {{LastYear, 1, 10, 10}});
        // One statement sets every address: the ELSE NULL clears all members but Ana and Eva,
        // which is why Rui, Ivo, Lia and Zé can only go by letter.
        f->_db.exec("UPDATE socio SET email = CASE nome WHEN 'Ana' THEN 'ana@clube.pt' WHEN 'Eva' THEN "
                    "'eva.clube.pt' ELSE NULL END");
        f->_db.exec("UPDATE socio SET enabled = 1 WHERE id = ?", {lia}); // deactivated
        // A letter at level 1 for 1000 cents, Zé's 10 € due, dated 10 days back and linked to no
        // dues (the empty list). It is what leaves Zé out under the default interval, while an
        // interval of 5 brings Zé back.
        RecordReminder(f.dm(), {0, ze, today.addDays(-10), 1, ChannelLetter, {}, 1000, 1, {}, ReminderPrinted, {}, {}},
                       {});
        // The member dataset is refreshed so it sees rows changed by the raw SQL above.
        f->ztSocio->refresh();
    }
};

// "Nome: envio" for each row of the list, as shown.
QStringList shownLines(TfmAvisosQuotas &w)
{
    // Column 1 holds the name and column 2 the way or the reason for leaving out.
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("lvAvisos"));
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << grid->item(row, 1)->text() + QStringLiteral(": ") + grid->item(row, 2)->text();
    return out;
}

// Every column of one row, in order; every cell of that row must have an item.
QStringList rowOf(QTableWidget *grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << grid->item(row, c)->text();
    return out;
}

// Aborts the whole run with the missing name rather than returning null and crashing later in a
// less telling place.
template <class W>
W *child(QWidget &w, const char *name)
{
    W *found = w.findChild<W *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Types into a spin box and ends with Enter, as a user does.
void typeNumber(QSpinBox *spin, int value)
{
    // The value is selected first so typed digits replace it: with 30 shown, typing 60 gives 60
    // and not 3060. Return is what commits the value.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    QTest::keyClick(spin, Qt::Key_Return);
}

} // namespace

// Each test builds its own `Club` on the test installation, so no data carries from one to the
// next; only the certificate folder is shared, made once and used by the mail server test.
class TestRemindersWindow : public QObject {
    Q_OBJECT

    QTemporaryDir certificates_;

private slots:
    // Windows are registered and combo boxes named before any window is built, since the tests
    // find children by object name; the certificate must exist before `SmtpsServer` starts.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        NameComboBoxesByTheirLabels(); // as the program does at start
        QVERIFY(certificates_.isValid());
        QVERIFY(MakeTestCertificate(certificates_.path()));
    }
    // Runs after every test: the dialog runners capture the test's locals by reference, so leaving
    // one set would call into a finished test's stack.
    void cleanup()
    {
        prompt::SetDialogRunner({});
        prompt::SetMessageHandler({});
    }

    // Each row gives a choice to apply, the list expected in order (members reached sorted by
    // name, then those left out) and the count label. Paula owes nothing and never shows.
    void listByChoice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("counts");
        // Default choices: 1 + 3 + 2 makes the six members who owe.
        QTest::newRow("every member who owes")
            << "todos" << QStringList{"Ana: e-mail", "Eva: carta (e-mail inválido)", "Ivo: carta",
                                      "Rui: carta",  "Lia: não: sócio desactivado",  "Zé: não: avisado há 10 dias"}
            << "1 por e-mail, 3 por carta, 2 deixados de fora";
        QTest::newRow("disabled members included")
            << "desactivados" << QStringList{"Ana: e-mail", "Eva: carta (e-mail inválido)", "Ivo: carta", "Lia: carta",
                                             "Rui: carta",  "Zé: não: avisado há 10 dias"}
            << "1 por e-mail, 4 por carta, 1 deixado de fora";
        // Ivo's due is from this month, well under 60 days old, so he drops to "dívida recente".
        QTest::newRow("owing at least 60 days") << "60 dias"
                                                << QStringList{"Ana: e-mail",
                                                               "Eva: carta (e-mail inválido)",
                                                               "Rui: carta",
                                                               "Ivo: não: dívida recente",
                                                               "Lia: não: sócio desactivado",
                                                               "Zé: não: avisado há 10 dias"}
                                                << "1 por e-mail, 2 por carta, 3 deixados de fora";
        // Only Eva is enrolled in rowing, so the list keeps her alone and nobody is left out.
        QTest::newRow("one activity") << "Remo" << QStringList{"Eva: carta (e-mail inválido)"}
                                      << "0 por e-mail, 1 por carta, 0 deixados de fora";
        // Zé's letter was 10 days ago, more than 5, so he comes back by letter, having no address.
        QTest::newRow("a shorter interval")
            << "intervalo 5" << QStringList{"Ana: e-mail", "Eva: carta (e-mail inválido)", "Ivo: carta", "Rui: carta",
                                            "Zé: carta",   "Lia: não: sócio desactivado"}
            << "1 por e-mail, 4 por carta, 1 deixado de fora";
    }

    // Each row starts from a fresh club and a fresh window, applies one choice, and checks the
    // list, the counts and that F5 changes nothing.
    void listByChoice()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, lines);
        QFETCH(QString, counts);
        Club c;
        TfmMain main(c.f.dm());
        TfmAvisosQuotas w(&main);
        // Shown and made active so that `setFocus` and the key clicks in `typeNumber` reach the
        // spin box.
        w.show();
        QApplication::setActiveWindow(&w);
        if (choice == "desactivados")
            child<QCheckBox>(w, "chkDesactivados")->click();
        else if (choice == "60 dias") {
            // The radio button is clicked before the days are typed.
            child<QRadioButton>(w, "rbAntigos")->click();
            typeNumber(child<QSpinBox>(w, "sedDias"), 60);
        } else if (choice == "Remo") {
            auto *activities = child<QComboBox>(w, "cbxModalidade");
            // Chosen by its text rather than a fixed index, so the test does not depend on where
            // "Remo" sits in the combo.
            activities->setCurrentIndex(activities->findText("Remo"));
        } else if (choice == "intervalo 5") {
            typeNumber(child<QSpinBox>(w, "sedIntervalo"), 5);
        }
        QCOMPARE(shownLines(w), lines);
        QCOMPARE(child<QLabel>(w, "lblContagem")->text(), counts);
        // F5 reads the register again, and the list stays as it was.
        QTest::keyClick(child<QTableWidget>(w, "lvAvisos"), Qt::Key_F5);
        QCOMPARE(shownLines(w), lines);
    }

    // What each row tells beside the way: the number, the amount to the
    // cent, the months owed and the last reminder.
    void rowsTellAmountMonthsAndLastReminder()
    {
        Club c;
        // Ana is row 0 as first by name, so her number 17 shows in column 0.
        c.f->_db.exec("UPDATE socio SET codigo_interno = '17' WHERE id = ?", {c.ana});
        TfmMain main(c.f.dm());
        TfmAvisosQuotas w(&main);
        auto *grid = child<QTableWidget>(w, "lvAvisos");
        // 12,5 + 12,5 = "25,00 €" to the cent, "2" months, and an empty last reminder since Ana
        // has none.
        QCOMPARE(rowOf(grid, 0), (QStringList{"17", "Ana", "e-mail", "25,00 €", "2", ""}));
        // The way column carries the address itself as its tooltip.
        QCOMPARE(grid->item(0, 2)->toolTip(), "ana@clube.pt");
        // Zé is the last row, being left out; `mid(1)` skips his number, which the test never
        // sets.
        QCOMPARE(rowOf(grid, 5).mid(1), (QStringList{"Zé", "não: avisado há 10 dias", "10,00 €", "1",
                                                     QDate::currentDate().addDays(-10).toString("dd/MM/yyyy")}));
        // Checked on the window as built, without showing it.
        const QStringList faults = AccessibilityFaults(&w);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void levelTextAndIntervalAreStored()
    {
        Club c;
        TfmMain main(c.f.dm());
        TfmAvisosQuotas w(&main);
        w.show();
        QApplication::setActiveWindow(&w);
        // Combo index n shows level n + 1, while `DefaultReminderText` and `ReminderLevelText`
        // take the level number itself: index 2 is level 3.
        auto *level = child<QComboBox>(w, "cbxNivel");
        auto *subject = child<QLineEdit>(w, "edtAssunto");
        auto *opening = child<QPlainTextEdit>(w, "mmTexto");
        auto *save = child<QPushButton>(w, "btnGuardarTexto");
        QCOMPARE(subject->text(), DefaultReminderText(1).subject);
        // Saving stays off until the text differs from what is stored.
        QVERIFY(!save->isEnabled());

        level->setCurrentIndex(2);
        QCOMPARE(level->currentText(), "Último aviso");
        QCOMPARE(subject->text(), DefaultReminderText(3).subject);
        subject->setText("Último aviso antes da suspensão");
        opening->setPlainText("Caro sócio,\nas quotas abaixo continuam por pagar.");
        QVERIFY(save->isEnabled());
        save->click();
        const ReminderText stored = ReminderLevelText(c.f.dm(), 3);
        QCOMPARE(stored.subject, "Último aviso antes da suspensão");
        QCOMPARE(stored.opening, "Caro sócio,\nas quotas abaixo continuam por pagar.");
        // Storing level 3 leaves level 1 at its default, so texts are kept per level.
        QCOMPARE(ReminderLevelText(c.f.dm(), 1).subject, DefaultReminderText(1).subject);
        // After saving, the shown text matches the stored one again, so the button turns off.
        QVERIFY(!save->isEnabled());

        // Another level shows its own text; the one stored comes back.
        level->setCurrentIndex(0);
        QCOMPARE(subject->text(), DefaultReminderText(1).subject);
        level->setCurrentIndex(2);
        QCOMPARE(subject->text(), "Último aviso antes da suspensão");

        // The interval has no save button: Enter alone stores it, and a new window reads 45 back.
        typeNumber(child<QSpinBox>(w, "sedIntervalo"), 45);
        QCOMPARE(ReminderIntervalDays(c.f.dm()), 45);
        TfmAvisosQuotas again(&main);
        QCOMPARE(child<QSpinBox>(again, "sedIntervalo")->value(), 45);
    }

    // Text typed and not stored is asked about when the window closes or
    // another level is chosen: Sim stores it, Não drops it, Cancelar stays.
    void unsavedTextIsAskedAbout_data()
    {
        // `stored` is whether level 1's text was saved; `left` is whether the window closed or the
        // level changed.
        QTest::addColumn<bool>("byLevel"); // leaving the level rather than the window
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("left");
        QTest::newRow("closing, Sim") << false << int(mbYes) << true << true;
        QTest::newRow("closing, Não") << false << int(mbNo) << false << true;
        QTest::newRow("closing, Cancelar") << false << int(mbCancel) << false << false;
        QTest::newRow("another level, Sim") << true << int(mbYes) << true << true;
        QTest::newRow("another level, Cancelar") << true << int(mbCancel) << false << false;
    }

    // The window starts on level 1, so the typed subject belongs to level 1, which is what
    // `stored` is checked against.
    void unsavedTextIsAskedAbout()
    {
        QFETCH(bool, byLevel);
        QFETCH(int, answer);
        QFETCH(bool, stored);
        QFETCH(bool, left);
        Club c;
        TfmMain main(c.f.dm());
        TfmAvisosQuotas w(&main);
        w.show();
        auto *subject = child<QLineEdit>(w, "edtAssunto");
        subject->setText("Quotas por pagar");
        // `Script` answers the next message box with the given button and records what was shown.
        prompt::Script script;
        script.answer(MsgButton(answer));
        auto *level = child<QComboBox>(w, "cbxNivel");
        if (byLevel)
            level->setCurrentIndex(1);
        else
            w.reject();
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown()[0].text.contains("Guardar as alterações?"));
        // Cancelar is the default, so pressing Enter neither stores nor drops the text.
        QCOMPARE(script.shown()[0].defaultButton, mbCancel);
        QCOMPARE(ReminderLevelText(c.f.dm(), 1).subject,
                 stored ? QString("Quotas por pagar") : DefaultReminderText(1).subject);
        if (byLevel) {
            // On Cancelar the combo goes back to index 0 and the typed text is kept; on Sim it
            // moves to level 2 and shows that level's default.
            QCOMPARE(level->currentIndex(), left ? 1 : 0);
            QCOMPARE(subject->text(), left ? DefaultReminderText(2).subject : QString("Quotas por pagar"));
        } else {
            QCOMPARE(w.isVisible(), !left);
        }
    }

    // Letters only: the run asks first with the counts, writes the letters,
    // records each member as printed, tells where the letters are, and the
    // list then leaves the member out as reminded today. Without a mail
    // account, a list with e-mails is refused before anything is done.
    void lettersAreSentAndRecorded()
    {
        // The fixture adds no mail account while Ana has an address, so the first send with the
        // default choices is refused and nothing is recorded.
        Club c;
        TfmMain main(c.f.dm());
        TfmAvisosQuotas w(&main);
        w.show();
        prompt::Script script;
        child<QPushButton>(w, "btnEnviar")->click();
        QCOMPARE(script.shown().size(), 1);
        QVERIFY2(script.texts()[0].contains("nenhuma conta de correio"), qPrintable(script.texts()[0]));
        QVERIFY(MemberReminders(c.f.dm(), c.ana).isEmpty());

        auto *activities = child<QComboBox>(w, "cbxModalidade");
        // Narrowing to rowing leaves only Eva, by letter, so no mail account is needed.
        activities->setCurrentIndex(activities->findText("Remo"));
        // Index 1 is level 2, the level checked in the history below.
        child<QComboBox>(w, "cbxNivel")->setCurrentIndex(1);
        script.clear();
        script.answer(mbYes);
        QString report;
        bool canOpen = false;
        QStringList dialogs, faults;
        // Stands in for running each dialog: it records the dialog's name, keeps the report text
        // and whether "Abrir" was enabled, shows the dialog so the accessibility check sees it
        // laid out, and accepts it.
        prompt::SetDialogRunner([&](QDialog &d) {
            dialogs << d.objectName();
            if (auto *text = d.findChild<QPlainTextEdit *>("mmResultado"))
                report = text->toPlainText();
            if (auto *open = d.findChild<QPushButton *>("btnAbrir"))
                canOpen = open->isEnabled();
            d.show();
            faults << AccessibilityFaults(&d);
            return int(QDialog::Accepted);
        });
        {
            // "Cancelar" before the first member: nothing done, and said so.
            prompt::ProgressScript cancelling;
            // Cancelling at step 0 stops before the first member, so no letter is written and
            // nothing can be opened.
            cancelling.cancelAt(0);
            child<QPushButton>(w, "btnEnviar")->click();
            QVERIFY(cancelling.cancelOffered());
            QVERIFY2(report.contains("O envio parou antes do fim: Cancelado"), qPrintable(report));
            QVERIFY(!canOpen);
            QVERIFY(MemberReminders(c.f.dm(), c.eva).isEmpty());
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
            // The confirmation answer was used up by the cancelled run and must be set again for
            // the next one.
            script.clear();
            script.answer(mbYes);
            dialogs.clear();
        }
        prompt::ProgressScript progress;
        child<QPushButton>(w, "btnEnviar")->click();
        QCOMPARE(script.shown().size(), 1);
        // Counts for Eva alone: 0 e-mails, 1 letter, 0 left out; the two lines are joined by
        // "\r\n", and Não is the default, so Enter does not start a run.
        QCOMPARE(script.texts()[0], "2.º aviso: enviar 0 avisos por e-mail e preparar 1 carta para imprimir?\r\n"
                                    "0 sócios ficam de fora.");
        QCOMPARE(script.shown()[0].defaultButton, mbNo);
        QVERIFY(progress.captions().contains("Avisos de Quotas"));
        QCOMPARE(dialogs, QStringList{"fmAvisosResultado"});
        QVERIFY2(report.contains("Cartas para imprimir: 1"), qPrintable(report));
        QVERIFY(canOpen);
        // Takes the text after the label up to the end of its line as the path to the letters
        // file.
        const QString letters = report.section("Ficheiro das cartas: ", 1).section('\n', 0, 0);
        QVERIFY2(letters.startsWith(AppDir()) && QFile::exists(letters), qPrintable(letters));

        const QList<ReminderRecord> history = MemberReminders(c.f.dm(), c.eva);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].level, 2);
        QCOMPARE(history[0].channel, ChannelLetter);
        QCOMPARE(history[0].outcome, ReminderPrinted);
        // 3000 cents is Eva's 30 € due.
        QCOMPARE(history[0].owedCents, 3000);
        // Eva, reminded today, is now left out, and with nobody left to reach Enviar turns off.
        QCOMPARE(shownLines(w), QStringList{"Eva: não: avisado hoje"});
        QVERIFY(!child<QPushButton>(w, "btnEnviar")->isEnabled());

        // Nobody failed: nothing to repeat.
        script.clear();
        // With no failed reminder the repeat only says so and records nothing more.
        child<QPushButton>(w, "btnRepetir")->click();
        QCOMPARE(script.texts(), QStringList{"Não há avisos falhados a repetir com estas escolhas."});
        QCOMPARE(MemberReminders(c.f.dm(), c.eva).size(), 1);

        // "Ver extrato": the member's statement in the print preview.
        dialogs.clear();
        // Eva's is the only row; with it selected, the statement's print preview runs through the
        // dialog runner and is counted once.
        child<QTableWidget>(w, "lvAvisos")->selectRow(0);
        child<QPushButton>(w, "btnExtrato")->click();
        QCOMPARE(dialogs.size(), 1);
    }

    // Through a real mail server: a refused address fails alone and is told
    // with the server's words; "Repetir falhados" then reaches that member
    // only, once the address is put right.
    void failedEmailsAreToldAndRepeated()
    {
        Club c;
        // Eva's address is set to the one the run expects to fail, while Ana keeps hers.
        c.f->_db.exec("UPDATE socio SET email = 'recusado.eva@clube.pt' WHERE id = ?", {c.eva});
        // The account row uses the test server's credentials, so e-mails go through it.
        c.f->_db.exec("INSERT INTO gmail_account (gmail, password, enabled) VALUES (?, ?, 0)",
                      {kSmtpUser, kSmtpPassword});
        QTemporaryDir received;
        // The server writes the recipients of each message it accepts to numbered `.rcpt` files in
        // `received`.
        SmtpsServer server(certificates_.path(), received.path());
        QVERIFY(server.port() > 0);
        server.useForSending(certificates_.path());
        TfmMain main(c.f.dm());
        TfmAvisosQuotas w(&main);
        w.show();
        QString report;
        prompt::SetDialogRunner([&](QDialog &d) {
            if (auto *text = d.findChild<QPlainTextEdit *>("mmResultado"))
                report = text->toPlainText();
            return int(QDialog::Accepted);
        });
        prompt::Script script;
        script.answer(mbYes);
        child<QPushButton>(w, "btnEnviar")->click();
        // Default choices at level 1: e-mail to Ana and Eva, now with a well-formed address (2);
        // letters to Ivo and Rui (2); Lia and Zé left out (2).
        QCOMPARE(script.texts(), QStringList{"1.º aviso: enviar 2 avisos por e-mail e preparar 2 cartas para "
                                             "imprimir?\r\n2 sócios ficam de fora."});
        QVERIFY2(report.contains("Avisos enviados por e-mail: 1\nCartas para imprimir: 2"), qPrintable(report));
        QVERIFY2(report.contains("Falhados: 1\n  - Eva <recusado.eva@clube.pt>"), qPrintable(report));
        QVERIFY2(report.contains("\"Repetir falhados\""), qPrintable(report));
        // A failed reminder is recorded as failed and does not count as reminded, so Eva is still
        // offered by e-mail.
        QCOMPARE(MemberReminders(c.f.dm(), c.eva).first().outcome, ReminderFailed);
        QVERIFY(shownLines(w).contains("Eva: e-mail"));

        // The address is put right directly in the database before the repeat.
        c.f->_db.exec("UPDATE socio SET email = 'eva@clube.pt' WHERE id = ?", {c.eva});
        script.clear();
        script.answer(mbYes);
        child<QPushButton>(w, "btnRepetir")->click();
        // Only the failed member is reached: 1 e-mail, no letters, and the other 5 who owe (Ana,
        // Ivo and Rui reminded today, Lia and Zé) left out.
        QCOMPARE(script.texts(), QStringList{"1.º aviso: enviar 1 aviso por e-mail e preparar 0 cartas para "
                                             "imprimir?\r\n5 sócios ficam de fora."});
        QVERIFY2(report.contains("Avisos enviados por e-mail: 1\nCartas para imprimir: 0"), qPrintable(report));
        QVERIFY2(report.contains("Falhados: 0"), qPrintable(report));
        QCOMPARE(MemberReminders(c.f.dm(), c.eva).first().outcome, ReminderSent);
        // Ana still has one reminder: the repeat did not send to her again.
        QCOMPARE(MemberReminders(c.f.dm(), c.ana).size(), 1);
        // Files are numbered by accepted message: Ana's first, Eva's repeat second, and no third,
        // as Eva's refused attempt left no file.
        QCOMPARE(ReadAll(received.filePath("1.rcpt")).trimmed(), "ana@clube.pt");
        QCOMPARE(ReadAll(received.filePath("2.rcpt")).trimmed(), "eva@clube.pt");
        QVERIFY(!QFile::exists(received.filePath("3.rcpt")));
    }

    // The member form and the dues board list the member's reminders, and
    // once the dues a reminder covered are paid, when.
    void historyShowsThePaymentThatFollowed()
    {
        Club c;
        QList<qint64> dues;
        // Eva's owed dues are linked to the reminder, so its outcome can follow their payment.
        for (const OwedDue &d : MemberOwedDues(c.f.dm(), c.eva))
            dues << d.id;
        const QDate sent = QDate::currentDate().addDays(-3);
        // Level 1 by letter for 3000 cents over 1 month, with the months text "03/" and last year,
        // recorded as printed; these fields come back as the form's row texts.
        RecordReminder(c.f.dm(),
                       {0,
                        c.eva,
                        sent,
                        1,
                        ChannelLetter,
                        {},
                        3000,
                        1,
                        QStringLiteral("03/%1").arg(LastYear),
                        ReminderPrinted,
                        {},
                        {}},
                       dues);
        TfmMain main(c.f.dm());
        TfmFormularioSocio form(&main);
        form.show();
        // The form follows the member dataset's current row, so showing Eva's row fills her
        // history.
        QVERIFY(TDMDB::ShowRow(*c.f->ztSocio, c.eva));
        auto *pages = child<QTabWidget>(form, "PageControl1");
        // The reminders page is tab 3, as the next line checks by its title.
        pages->setCurrentIndex(3);
        QCOMPARE(pages->tabText(3), "Avisos de Quotas");
        auto *history = child<ReminderHistoryGrid>(form, "gridAvisos");
        const QString date = sent.toString("dd/MM/yyyy");
        QCOMPARE(history->rowTexts(0), (QStringList{date, "1.º aviso", "carta", "30,00 €",
                                                    QStringLiteral("03/%1").arg(LastYear), "impresso"}));
        QVERIFY(TDMDB::ShowRow(*c.f->ztSocio, c.ana));
        // Moving to Ana empties the grid, so it follows the current member.
        QCOMPARE(history->rowCount(), 0);

        // Eva pays on the board.
        const QDate paid = QDate::currentDate().addDays(-1);
        // Selecting Eva's rowing enrolment puts her single due in the dues dataset; `first()` is
        // that due.
        c.f.selectEnrolment(c.rowing, c.eva);
        ds::DataSet &q = *c.f->ztQuotasSocios;
        q.first();
        q.edit();
        // Paying 30 of 30 settles the due the reminder was linked to.
        q.setValue("total_pago", 30);
        q.setValue("data_pagamento", paid);
        QVERIFY(q.post());

        // The member row is shown again so the form reads the history after the payment.
        QVERIFY(TDMDB::ShowRow(*c.f->ztSocio, c.eva));
        // The outcome gains the payment date only once the linked dues are paid.
        QCOMPARE(history->rowTexts(0).last(), "impresso; pago em " + paid.toString("dd/MM/yyyy"));

        // The board follows the selected enrolment: Ana's shows no reminders, Eva's shows hers
        // with the same payment.
        TfmQuadroPagDetails board;
        c.f.selectEnrolment(c.sailing, c.ana);
        board.pages()->setCurrentWidget(board.reminderGrid());
        QCOMPARE(board.reminderGrid()->rowCount(), 0);
        c.f.selectEnrolment(c.rowing, c.eva);
        QCOMPARE(board.reminderGrid()->rowCount(), 1);
        QCOMPARE(board.reminderGrid()->rowTexts(0).last(), "impresso; pago em " + paid.toString("dd/MM/yyyy"));
    }

    // From the main window's tree, right after the dues list, and from the
    // dues list's "Avisos…".
    void reachedFromTheTreeAndTheDuesList()
    {
        Club c;
        TfmMain main(c.f.dm());
        QStringList entries;
        // Second-level entries of every top-level branch, flattened in tree order.
        for (int i = 0; i < main.tree()->topLevelItemCount(); ++i)
            for (int j = 0; j < main.tree()->topLevelItem(i)->childCount(); ++j)
                entries << main.tree()->topLevelItem(i)->child(j)->text(0);
        QCOMPARE(entries.indexOf("Avisos de Quotas"), entries.indexOf("Quotas Vencidas/Débito") + 1);
        int opened = 0;
        // Rejecting closes the window at once; it counts whether it was opened as the dialog
        // itself or inside one.
        prompt::SetDialogRunner([&](QDialog &d) {
            if (d.findChild<TfmAvisosQuotas *>() || qobject_cast<TfmAvisosQuotas *>(&d))
                ++opened;
            return int(QDialog::Rejected);
        });
        // Only the second top-level branch is searched; the entry is run by the id kept in its
        // `UserRole` data.
        for (int j = 0; j < main.tree()->topLevelItem(1)->childCount(); ++j)
            if (main.tree()->topLevelItem(1)->child(j)->text(0) == "Avisos de Quotas")
                main.runTreeItem(main.tree()->topLevelItem(1)->child(j)->data(0, Qt::UserRole).toInt());
        QCOMPARE(opened, 1);
        TfmListaDeQuotas list(&main);
        // The dues list's seventh button, counted from 0, opens the reminders window.
        QCOMPARE(list.button(6)->text(), "Avisos…");
        list.button(6)->click();
        QCOMPARE(opened, 2);
    }
};

// `QTEST_MAIN` builds the `QApplication` the widgets need and runs every private slot in order.
QTEST_MAIN(TestRemindersWindow)
#include "tst_reminders_window.moc"
