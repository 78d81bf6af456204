// The association window on a real server: the first save on an empty
// database (with the general activity), the name check and its colour, the
// accounts (IBAN, BIC, SEPA creditor identifier) checked and stored
// compact, the officers page and the office dialog, the logo.
#include "app/window_classes.h"
#include "forms/members/association_window.h"
#include "forms/members/office_window.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/picture_import.h"
#include "ui/main/main_window.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Expected text of the refusal for a blank name; the creditor refusals checked in
// creditorDataIsChecked use another form, without the colon after "campo".
const QString NameEmpty = QStringLiteral("Impossível guardar!\r\nO campo: \"Nome\" encontra-se vazio!");
const QString Saved = QStringLiteral("Registo Guardado com sucesso!");
// Compared exactly with one grabbed pixel, so it must match the colour the window paints on a
// refused name edit.
const QColor LightRed(255, 234, 234);

// Select-all followed by key clicks replaces whatever the edit held, and the typing goes through
// the keyboard so the edit reacts as to a user. On an empty database that typing puts the
// association into Insert state. If the edit is not found, QVERIFY2 records the failure and
// returns from this helper only.
void typeInto(QWidget *w, const char *name, const QString &text)
{
    auto *edit = w->findChild<DBEdit *>(QString::fromLatin1(name));
    QVERIFY2(edit, name);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The colour inside the edit, away from its text.
QColor editColour(QWidget *w, const char *name)
{
    // The window must be shown so the grab paints the real background. The pixel is taken 5 from
    // the right edge at half height; for an edit 120 × 24 that is (115, 12).
    auto *edit = w->findChild<DBEdit *>(QString::fromLatin1(name));
    const QImage shot = edit->grab().toImage();
    return shot.pixelColor(shot.width() - 5, shot.height() / 2);
}

// The click runs synchronously, so any message or dialog it raises has gone through the prompt
// hooks before this returns.
void click(RecordWindow &w, const char *button) { w.button(QString::fromLatin1(button))->click(); }

} // namespace

// One dialog runner, installed in initTestCase, serves every test; the fields below steer it and
// record what it saw, so a test that changes them resets them for the tests that follow.
class TestAssociationWindow : public QObject {
    Q_OBJECT

    // What the test does with the office dialog, and with the option
    // choices (the options shown are kept).
    std::function<int(TfmFichaCargos &)> inOffice;
    // Index into the radio buttons of the option dialog; an index past the last button checks
    // none.
    int optionToChoose = 0;
    // Overwritten each time an option dialog runs.
    QStringList optionsShown;
    // Counts every dialog handed to the runner, whatever its kind.
    int dialogsRun = 0;

private slots:
    // The runner stands in for running a dialog modally, and its return value is taken as the
    // dialog's result.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        prompt::SetDialogRunner([this](QDialog &d) {
            ++dialogsRun;
            // Office dialogs are driven by inOffice; with none set they return 0, i.e. rejected,
            // without being touched.
            if (auto *office = qobject_cast<TfmFichaCargos *>(&d))
                return inOffice ? inOffice(*office) : 0;
            if (auto *radio = qobject_cast<TfmMessageRadio *>(&d)) {
                // The dialog is never shown here, so prepareOptions is called before its options
                // and radio buttons are read.
                radio->prepareOptions();
                optionsShown = radio->options;
                const auto buttons = radio->findChildren<QRadioButton *>();
                if (optionToChoose < buttons.size())
                    buttons[optionToChoose]->setChecked(true);
                // Choosing happens even when no button was checked.
                radio->choose();
                return int(QDialog::Accepted);
            }
            // Any other dialog is rejected without being shown.
            return 0;
        });
    }
    void cleanupTestCase()
    {
        // Clears both hooks that these tests install.
        prompt::SetDialogRunner({});
        prompt::SetFileChooser({});
    }

    void firstRunSavesAssociationAndGeneralActivityOnce()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        prompt::Script script;

        // Nothing typed: "Guardar" does nothing.
        click(w, "btnSave");
        // No name and no typing means no record is being edited, so no message at all.
        QVERIFY(script.texts().isEmpty());

        // A name of blanks is refused, and the name edit turns light red.
        typeInto(&w, "dbedtNome", QStringLiteral("   "));
        // Typing into an empty association table starts a new record rather than an edit.
        QVERIFY(f->ztAssociacao->state() == ds::DataSet::State::Insert);
        click(w, "btnSave");
        // Blanks alone count as an empty name.
        QCOMPARE(script.texts(), QStringList{NameEmpty});
        QCOMPARE(editColour(&w, "dbedtNome"), LightRed);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM associacao").toInt(), 0);
        // The refused save keeps the insert open, so the user's typing is not lost.
        QVERIFY(f->ztAssociacao->isEditing());
        // It stays light red while the user goes on typing elsewhere.
        typeInto(&w, "dbedtLocalidade", QStringLiteral("Aveiro"));
        QCOMPARE(editColour(&w, "dbedtNome"), LightRed);

        script.clear();
        // Surrounding blanks are trimmed before storing, as the query below shows.
        typeInto(&w, "dbedtNome", QStringLiteral("  Clube Naval  "));
        click(w, "btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});
        QVERIFY(editColour(&w, "dbedtNome") != LightRed);
        QCOMPARE(f.scalar("SELECT nome FROM associacao").toString(), QStringLiteral("Clube Naval"));
        QCOMPARE(f.scalar("SELECT localidade FROM associacao").toString(), QStringLiteral("Aveiro"));
        // Ties the general activity to the new association through the id read from the dataset
        // after the save.
        const QString generalCount =
            QStringLiteral("SELECT COUNT(*) FROM modalidade WHERE nome='MODALIDADE GERAL' AND "
                           "nome_responsavel='DESCONHECIDO' AND id_assoc=") +
            QString::number(f->ztAssociacao->value("id").toLongLong());
        QCOMPARE(f.scalar(generalCount).toInt(), 1);

        // Saved again later: still one general activity, the window stays on
        // the association.
        script.clear();
        typeInto(&w, "dbedtEmail", QStringLiteral("geral@clube.pt"));
        click(w, "btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});
        QCOMPARE(f.scalar(generalCount).toInt(), 1);
        // Counting all activities, not only the general one, shows that the second save added
        // nothing at all.
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade").toInt(), 1);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM associacao").toInt(), 1);
        // The dataset is still on the saved association after the second save.
        QCOMPARE(f->ztAssociacao->value("nome").toString(), QStringLiteral("Clube Naval"));
    }

    // A wrong IBAN is refused with what is wrong and nothing is stored; a
    // right one is stored without spaces, in capitals; none clears it.
    void ibanIsCheckedAndStoredCompact()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        prompt::Script script;
        // COALESCE turns a NULL column into "-", so "nothing stored" compares as a plain string.
        const QString stored = QStringLiteral("SELECT COALESCE(iban, '-') FROM associacao");

        // Each case gives the typed text, a fragment of the one message expected, and the column
        // afterwards. The cases run in order on one window: both refusals come while the column is
        // still NULL, then the third stores a value and the fourth overwrites it. The first case
        // differs from the third only in its last digit, the second lacks that digit, the third is
        // in small letters, and the fourth shows that a 22-character IBAN from another country is
        // accepted.
        const struct {
            const char *typed, *said, *kept;
        } cases[] = {
            {"PT50 0002 0123 1234 5678 9015 5", "os algarismos de controlo não conferem", "-"},
            {"PT50 0002 0123 1234 5678 9015", "Um IBAN português tem 25 caracteres", "-"},
            {"pt50 0002 0123 1234 5678 9015 4", "Registo Guardado", "PT50000201231234567890154"},
            {"GB29 NWBK 6016 1331 9268 19", "Registo Guardado", "GB29NWBK60161331926819"},
        };
        for (const auto &c : cases) {
            script.clear();
            typeInto(&w, "dbedtIBAN", QString::fromUtf8(c.typed));
            click(w, "btnSave");
            // Exactly one message per save, whether refusal or confirmation.
            QCOMPARE(script.texts().size(), 1);
            QVERIFY2(script.texts().first().contains(QString::fromUtf8(c.said)), qPrintable(script.texts().first()));
            QCOMPARE(f.scalar(stored).toString(), QString::fromUtf8(c.kept));
        }
        // Shown in groups of four once stored, in an edit wide enough for
        // a Portuguese IBAN so printed.
        auto *edit = w.findChild<DBEdit *>("dbedtIBAN");
        // After the last case, the stored GB value is shown again in groups of four.
        QCOMPARE(edit->text(), QStringLiteral("GB29 NWBK 6016 1331 9268 19"));
        const QString grouped = QStringLiteral("PT50 0002 0123 1234 5678 9015 4");
        // At least 8 pixels of margin must remain once the grouped 31-character Portuguese IBAN is
        // measured in the edit's own font; the message reports both widths on failure.
        QVERIFY2(edit->contentsRect().width() - 8 >= edit->fontMetrics().horizontalAdvance(grouped),
                 qPrintable(QStringLiteral("%1 for %2").arg(edit->contentsRect().width()).arg(
                     edit->fontMetrics().horizontalAdvance(grouped))));
        // Typing the grouped form back stores it compact yet leaves it grouped in the edit.
        typeInto(&w, "dbedtIBAN", grouped);
        click(w, "btnSave");
        QCOMPARE(f.scalar(stored).toString(), QStringLiteral("PT50000201231234567890154"));
        QCOMPARE(edit->text(), grouped);
        // Emptied: stored as none.
        script.clear();
        // Delete on a full selection empties the edit, and the save stores NULL.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        click(w, "btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});
        QCOMPARE(f.scalar(stored).toString(), QStringLiteral("-"));

        // A window opened on a stored IBAN shows it grouped from the start.
        f->_db.exec("UPDATE associacao SET iban = 'PT50000201231234567890154'");
        f->ztAssociacao->refresh();
        TfmFormularioAssoc again(&main);
        again.show();
        QCOMPARE(again.findChild<DBEdit *>("dbedtIBAN")->text(), grouped);
    }

    // The association as creditor of direct debits: the BIC and the SEPA
    // creditor identifier are checked on save; a wrong one is refused
    // naming its field, nothing is stored and the typed text stays in the
    // edit; a right one is stored without spaces, in capitals.
    void creditorDataIsChecked_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusedField"); // empty: saved
        QTest::addColumn<QString>("stored");
        const QString bic = QStringLiteral("dbedtBIC"), creditor = QStringLiteral("dbedtIdCredor");
        const QString creditorField = QStringLiteral("Identificador de credor SEPA");
        // A stored value of "-" means the column stays NULL because the save was refused.
        QTest::newRow("BIC of 7") << bic << "CGDIPTP" << "BIC" << "-";
        QTest::newRow("BIC with a digit for the country") << bic << "CGDI1TPL" << "BIC" << "-";
        QTest::newRow("BIC of 8, small letters") << bic << "cgdi ptpl" << "" << "CGDIPTPL";
        QTest::newRow("BIC of 11") << bic << "CGDIPTPLXXX" << "" << "CGDIPTPLXXX";
        // Differs from the accepted spaced row below only in its check digits, 74 against 73.
        QTest::newRow("creditor identifier, wrong check digits") << creditor << "PT74ZZZ123456" << creditorField << "-";
        QTest::newRow("creditor identifier, no country") << creditor << "73ZZZ123456" << creditorField << "-";
        QTest::newRow("creditor identifier, spaced") << creditor << "pt73 zzz 123456" << "" << "PT73ZZZ123456";
        QTest::newRow("creditor identifier of Germany") << creditor << "DE98ZZZ09999999999" << ""
                                                        << "DE98ZZZ09999999999";
    }
    // Runs once per data row, each time on a fresh fixture with one association.
    void creditorDataIsChecked()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, refusedField);
        QFETCH(QString, stored);
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        prompt::Script script;
        // Any edit other than dbedtBIC maps to the creditor identifier column.
        const QString column = edit == QLatin1String("dbedtBIC") ? QStringLiteral("bic") : QStringLiteral("sepa_id_credor");
        typeInto(&w, qPrintable(edit), typed);
        click(w, "btnSave");
        QCOMPARE(script.texts().size(), 1);
        if (refusedField.isEmpty()) {
            QCOMPARE(script.texts().first(), Saved);
        } else {
            // The refusal names the field in quotes after "O campo", with no colon, unlike the
            // empty-name message.
            QVERIFY2(script.texts().first().startsWith(QStringLiteral("Impossível guardar!\r\nO campo \"") +
                                                       refusedField + QStringLiteral("\"")),
                     qPrintable(script.texts().first()));
            QCOMPARE(script.shown().first().kind, MsgKind::Warning);
            // On refusal the edit keeps the text exactly as typed, spaces and small letters
            // included.
            QCOMPARE(w.findChild<DBEdit *>(edit)->text(), typed);
            QVERIFY(f->ztAssociacao->isEditing());
        }
        QCOMPARE(f.scalar(QStringLiteral("SELECT COALESCE(%1, '-') FROM associacao").arg(column)).toString(), stored);
    }

    void aSearchLeftOnTheActivitiesMakesNoSecondGeneralActivity()
    {
        ModuleFixture f;
        f.addAssociation();
        // The filter leaves the activity dataset empty, yet after the save exactly one general
        // activity must exist, so the window cannot decide from the filtered rows alone.
        f->ztModalidade->setFilter("nome = 'Nenhuma'");
        f->ztModalidade->setFiltered(true);
        QVERIFY(f->ztModalidade->isEmpty());
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        prompt::Script script;
        typeInto(&w, "dbedtLocalidade", QStringLiteral("Aveiro"));
        click(w, "btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='MODALIDADE GERAL'").toInt(), 1);
    }

    void firstUseThroughTheMainWindow()
    {
        ModuleFixture f;
        // With this flag set, showing the main window opens the association window and then the
        // activity window.
        f->FirstActivation = true;
        QStringList opened;
        QString activityShown;
        // Replaces the shared runner for this test only; each dialog is shown, filled, saved and
        // closed, and its own result is returned.
        prompt::SetDialogRunner([&](QDialog &d) {
            opened << d.objectName();
            d.show();
            if (auto *assoc = qobject_cast<TfmFormularioAssoc *>(&d)) {
                typeInto(assoc, "dbedtNome", QStringLiteral("Clube Naval"));
                click(*assoc, "btnSave");
                click(*assoc, "btnClose");
            } else if (auto *activity = qobject_cast<RecordWindow *>(&d)) {
                activityShown = activity->findChild<DBEdit *>("dbedtNome")->text();
                typeInto(activity, "dbedtNome", QStringLiteral("Vela"));
                click(*activity, "btnSave");
                click(*activity, "btnClose");
            }
            return d.result();
        });
        prompt::Script script;
        TfmMain main(f.dm());
        main.show();
        // QTRY_COMPARE processes events while it waits, so steps started from the event loop after
        // show are counted too.
        QTRY_COMPARE(script.texts().size(), 3);
        QCOMPARE(opened, (QStringList{QStringLiteral("fmFormularioAssoc"), QStringLiteral("fmFormularioModalidade")}));
        QCOMPARE(script.texts().mid(0, 2), (QStringList{Saved, Saved}));
        // An empty name shows the activity window opened on a new record, not on the general
        // activity.
        QCOMPARE(activityShown, QString()); // a new activity, not the general one
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='MODALIDADE GERAL'").toInt(), 1);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='Vela'").toInt(), 1);
        QVERIFY(script.texts().last().startsWith(QStringLiteral("Introduza os Sócios")));
        main.hide();
        // Puts the shared runner back, since the later tests rely on it.
        initTestCase(); // the shared dialog runner again
    }

    void cancelAndCloseLeaveTheStoredAssociation()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        prompt::Script script;
        {
            TfmFormularioAssoc w(&main);
            w.show();
            typeInto(&w, "dbedtNome", QStringLiteral("Clube"));
            // Closing asks about the typing; "Não" discards it, and with no
            // association stored the window warns.
            script.answer(mbNo);
            click(w, "btnClose");
            QCOMPARE(
                script.texts(),
                (QStringList{QStringLiteral("Guardar as alterações?"),
                             QStringLiteral("Antes de utilizar qualquer função do \"Tesselmar\",\r\ndeve introduzir "
                                            "os dados da Associação, e selecionar \"Guardar\"!")}));
            // "Não" ends the edit, so nothing is left half inserted.
            QVERIFY(!f->ztAssociacao->isEditing());
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM associacao").toInt(), 0);
        }
        f.addAssociation(QStringLiteral("Clube Naval"));
        script.clear();
        TfmFormularioAssoc w(&main);
        w.show();
        typeInto(&w, "dbedtNome", QStringLiteral("Outro"));
        // Cancel brings the dataset back to the stored name.
        click(w, "btnCancel");
        QCOMPARE(f->ztAssociacao->value("nome").toString(), QStringLiteral("Clube Naval"));
        click(w, "btnClose");
        // After a cancel there is nothing to ask about, and with an association stored the warning
        // is not given either.
        QVERIFY(script.texts().isEmpty());
    }

    void officersPageOnlyOnceTheAssociationIsSaved()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        prompt::Script script;
        auto *pages = w.findChild<QTabWidget *>("pgcAssoc");
        auto *grid = w.findChild<DataGrid *>("dbgridCargos");
        auto *novo = w.findChild<QPushButton *>("btnCargoNovo");

        // Page 1 is the officers page.
        pages->setCurrentIndex(1);
        QVERIFY(!grid->isEnabled());
        QVERIFY(!novo->isEnabled());
        pages->setCurrentIndex(0);
        typeInto(&w, "dbedtNome", QStringLiteral("Clube Naval"));
        pages->setCurrentIndex(1);
        // While the association is still being inserted, its officers stay unavailable.
        QVERIFY(!grid->isEnabled()); // being inserted
        pages->setCurrentIndex(0);
        click(w, "btnSave");
        pages->setCurrentIndex(1);
        QVERIFY(grid->isEnabled());
        QVERIFY(novo->isEnabled());
    }

    void officeIsStoredTrimmedAndNothingHalfMadeStays()
    {
        ModuleFixture f;
        const qint64 assoc = f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        prompt::Script script;
        auto *pages = w.findChild<QTabWidget *>("pgcAssoc");
        pages->setCurrentIndex(1);

        // An empty person keeps the dialog open; its title-bar button then
        // leaves no row behind.
        bool stayedOpen = false;
        // Runs inside the shared runner when "Novo" opens the office dialog. A blank person is
        // refused; the dialog still visible with result 0 shows the save did not accept it, and
        // close plays the title-bar button.
        inOffice = [&](TfmFichaCargos &d) {
            d.show();
            typeInto(&d, "dbedtNome", QStringLiteral("Presidente"));
            typeInto(&d, "dbedtNomePessoa", QStringLiteral("   "));
            d.findChild<QPushButton *>("btnSave")->click();
            stayedOpen = d.isVisible() && d.result() == 0;
            d.close();
            return d.result();
        };
        w.findChild<QPushButton *>("btnCargoNovo")->click();
        QVERIFY(stayedOpen);
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("Impossível guardar!\r\nO campo: \"Responsável\" encontra-se vazio!")});
        // Neither the dataset nor the table keeps the half-made office.
        QVERIFY(!f->ztAssoc_Cargos->isEditing());
        QCOMPARE(f->ztAssoc_Cargos->rowCount(), 0);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM associacao_cargos").toInt(), 0);

        // Saved with blanks around the names: stored without them.
        script.clear();
        // Blanks around both names are trimmed on store.
        inOffice = [](TfmFichaCargos &d) {
            d.show();
            typeInto(&d, "dbedtNome", QStringLiteral(" Presidente "));
            typeInto(&d, "dbedtNomePessoa", QStringLiteral("   Ana Silva  "));
            d.findChild<QPushButton *>("btnSave")->click();
            return d.result();
        };
        w.findChild<QPushButton *>("btnCargoNovo")->click();
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(f.scalar("SELECT nome_pessoa FROM associacao_cargos").toString(), QStringLiteral("Ana Silva"));
        QCOMPARE(f.scalar("SELECT nome FROM associacao_cargos").toString(), QStringLiteral("Presidente"));
        // The office belongs to the association whose id addAssociation returned.
        QCOMPARE(f.scalar("SELECT id_assoc FROM associacao_cargos").toLongLong(), assoc);

        // "Editar" then "Cancelar" changes nothing; "Apagar" asks and deletes.
        inOffice = [](TfmFichaCargos &d) {
            d.show();
            typeInto(&d, "dbedtNomePessoa", QStringLiteral("Rui"));
            d.findChild<QPushButton *>("btnCancel")->click();
            return d.result();
        };
        // "Editar" works on the current row, the only office stored.
        w.findChild<QPushButton *>("btnCargoEditar")->click();
        QCOMPARE(f.scalar("SELECT nome_pessoa FROM associacao_cargos").toString(), QStringLiteral("Ana Silva"));
        QCOMPARE(f->ztAssoc_Cargos->value("nome_pessoa").toString(), QStringLiteral("Ana Silva"));
        // Queues "Sim" for the delete confirmation.
        script.answer(mbYes);
        w.findChild<QPushButton *>("btnCargoApagar")->click();
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("Deseja realmente Apagar o Registo \"Presidente\" da Base de Dados?")});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM associacao_cargos").toInt(), 0);
        // Reset so office dialogs in later tests are rejected untouched again.
        inOffice = {};
    }

    void logoIsFittedStoredAndRemoved()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        prompt::Script script;
        QTemporaryDir dir;
        const QString wide = dir.filePath("wide.png");
        // A 2:1 picture saved as PNG, to check the fitting and the JPEG store.
        QImage picture(500, 250, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(wide));
        QString chooserTitle;
        QString chosen = wide;
        // The chooser records its title and returns whatever chosen holds at the time of the
        // click, so changing chosen redirects the next load.
        prompt::SetFileChooser([&](const FileChoice &c) {
            chooserTitle = c.title;
            return chosen;
        });
        // The logo file is removed first so nothing left by an earlier run counts.
        const QString logo = PictureFile(w.logoTarget());
        QFile::remove(logo);

        // While editing: only the reminder.
        typeInto(&w, "dbedtLocalidade", QStringLiteral("Aveiro"));
        // Reset here so the check below proves no dialog ran at all while editing.
        dialogsRun = 0;
        w.findChild<QPushButton *>("btnLogo")->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Guarde primeiro os dados da Associação!")});
        QCOMPARE(dialogsRun, 0);
        QVERIFY(!QFile::exists(logo));
        // Cancel ends the edit so the logo button offers its options next.
        w.button("btnCancel")->click();

        // No logo yet: only "Carregar Logotipo"; 500 × 250 becomes 110 × 55.
        script.clear();
        optionToChoose = 0;
        // With one option shown, index 0 is "Carregar Logotipo".
        w.findChild<QPushButton *>("btnLogo")->click();
        QCOMPARE(optionsShown, QStringList{QStringLiteral("Carregar Logotipo")});
        QCOMPARE(chooserTitle, QStringLiteral("Procurar imagem"));
        QVERIFY(script.texts().isEmpty());
        QImage stored;
        QVERIFY(stored.load(logo, "JPEG"));
        // The 2:1 ratio is kept: scaling by 0.22 turns 500 × 250 into 110 × 55. The file is read
        // as JPEG although a PNG was chosen.
        QCOMPARE(stored.size(), QSize(110, 55));
        auto *box = w.findChild<QLabel *>("imgLogo");
        QCOMPARE(box->pixmap().size(), QSize(110, 55));

        // A file that is no picture: said why, the earlier logo stays.
        const QString broken = dir.filePath("broken.png");
        // A file of plain text that no image reader accepts.
        QFile bad(broken);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        chosen = broken;
        // optionToChoose is still 0, so this is another load, now offered beside a remove option.
        w.findChild<QPushButton *>("btnLogo")->click();
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(stored.load(logo, "JPEG"));
        QCOMPARE(stored.size(), QSize(110, 55));

        // With a logo: "Remover Logotipo." asks, then removes it.
        script.clear();
        // Index 1 is "Remover Logotipo.", and "Sim" is queued for its confirmation.
        optionToChoose = 1;
        script.answer(mbYes);
        w.findChild<QPushButton *>("btnLogo")->click();
        QCOMPARE(optionsShown,
                 (QStringList{QStringLiteral("Carregar Logotipo"), QStringLiteral("Remover Logotipo.")}));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Deseja realmente Remover a Fotografia?")});
        QVERIFY(!QFile::exists(logo));
        QVERIFY(box->pixmap().isNull());
        // Shared state back to its defaults for the later tests.
        optionToChoose = 0;
        prompt::SetFileChooser({});
    }

    void everyControlHasAName()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioAssoc w(&main);
        w.show();
        // Checked again with the officers page current, and for the office dialog.
        QCOMPARE(UnnamedControls(&w), QStringList());
        w.findChild<QTabWidget *>("pgcAssoc")->setCurrentIndex(1);
        QCOMPARE(UnnamedControls(&w), QStringList());
        TfmFichaCargos office(&main);
        office.show();
        QCOMPARE(UnnamedControls(&office), QStringList());
        office.close();
    }
};

// QTEST_MAIN runs the private slots in declaration order; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAssociationWindow)
#include "tst_association_window.moc"
