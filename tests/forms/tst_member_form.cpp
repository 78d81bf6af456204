// The member form against the real server: the identity-number checks of
// a save, the continuous entry (save and cancel move on to a new member),
// deactivating and deleting with the cascade questions (one transaction),
// photos, family links and enrolments, keys of the identity numbers, the
// consents page.
#include "app/window_classes.h"
#include "forms/members/family_link_window.h"
#include "forms/members/member_changes_grid.h"
#include "forms/members/member_form.h"
#include "forms/members/member_search_window.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/picture_import.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The confirmation text a successful save shows; the tests compare the captured message texts
// against it.
const QString Saved = QStringLiteral("Registo Guardado com sucesso!");

// Reads the display value of one cell through the grid's model, so a test sees what the grid holds
// rather than what the dataset holds.
QString cell(DataGrid *grid, int row, int column)
{
    QAbstractItemModel *m = grid->model();
    return m->data(m->index(row, column)).toString();
}

// Collects one column top to bottom over the model's current row count; an empty grid gives an
// empty list, which several tests compare with QStringList{}.
QStringList column(DataGrid *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << cell(grid, r, column);
    return out;
}

// Types ASCII text into a widget, key by key, as a user does.
void type(QWidget *w, const QString &text)
{
    // Focus goes to the widget first, so any handlers that react to focus run before the keys
    // arrive, as they would for a user.
    w->setFocus();
    QTest::keyClicks(w, text);
}

// Answers the option choice with the option at `index` (-1: "Cancelar"),
// keeping what it offered.
int chooseOption(QDialog &d, int index, QStringList *offered = nullptr)
{
    // Other dialogs get Rejected without being touched. The offered captions are copied before
    // prepareOptions runs, and the radio buttons are looked up by the name "rdgOption<index>". For
    // example, index 1 ticks rdgOption1 and returns whatever result choose() sets.
    auto *choice = qobject_cast<TfmMessageRadio *>(&d);
    if (!choice)
        return QDialog::Rejected;
    if (offered)
        *offered = choice->options;
    choice->prepareOptions();
    if (index < 0)
        return QDialog::Rejected;
    choice->findChild<QRadioButton *>(QStringLiteral("rdgOption%1").arg(index))->setChecked(true);
    choice->choose();
    return choice->result();
}

// Types a date over what a date edit shows.
void typeDate(QWidget *w, const QString &digits)
{
    // selectAll makes the typed digits replace the masked text instead of being inserted into it.
    // For example, "01032025" shows as 02/05-style "01/03/2025" and is stored as 2025-03-01 in
    // consentsShownAndStored. The cast assumes the date edit is a QLineEdit.
    w->setFocus();
    static_cast<QLineEdit *>(w)->selectAll();
    QTest::keyClicks(w, digits);
}

// Clicks a radio button on its mark, as a user does.
void tick(QRadioButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2)); }

// A picture file of the given size in `dir`.
QString pictureFile(const QTemporaryDir &dir, const QString &name, int w, int h)
{
    // The picture is filled with one solid colour; only its width and height matter to the photo
    // tests. QImage::save picks the file format from the name's suffix.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    const QString path = dir.filePath(name);
    img.save(path);
    return path;
}

} // namespace

// The tests drive the member form against the installation's database. The dialog runner set up in
// initTestCase feeds every modal dialog to onDialog, and init clears that handler and the recorded
// names before each test.
class TestMemberForm : public QObject {
    Q_OBJECT

    // How the next modal dialogs are answered; the object names of those
    // run, in order.
    std::function<int(QDialog &)> onDialog;
    // Each dialog's object name is filled in by the runner when the dialog opens. A nested dialog
    // therefore comes after the dialog that opened it.
    QStringList dialogs;

    // The form is shown and activated, then pending events are processed so that its show-time
    // setup has run before a test types or clicks. The form is destroyed with the Window, and
    // closingDiscardsPendingChanges relies on that.
    struct Window {
        TfmFormularioSocio form;
        Window()
        {
            form.show();
            form.activateWindow();
            (void)QTest::qWaitForWindowActive(&form);
            QCoreApplication::processEvents();
        }
        // Returns null when no child has that name and type, so a misspelt name fails at the first
        // use of the result.
        template <class W = QWidget> W *get(const char *name) { return form.findChild<W *>(QLatin1String(name)); }
        // The form's own button lookup is tried first; a plain QPushButton child found by object
        // name is the fallback.
        void click(const char *name)
        {
            if (auto *b = form.button(QLatin1String(name)))
                b->click();
            else
                get<QPushButton>(name)->click();
        }
        QTabWidget *pages() { return get<QTabWidget>("PageControl1"); }
        // Selects the tab whose caption matches; if several match, the last one wins. If none
        // matches, the QCOMPARE records the failure and returns from this helper only.
        void showPage(const QString &caption)
        {
            for (int i = 0; i < pages()->count(); ++i)
                if (pages()->tabText(i) == caption)
                    pages()->setCurrentIndex(i);
            QCOMPARE(pages()->tabText(pages()->currentIndex()), caption);
        }
    };

private slots:
    // The runner records each dialog's name and then lets onDialog answer it. With no handler set,
    // every dialog is rejected, so an unexpected dialog cannot block a test.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        prompt::SetDialogRunner([this](QDialog &d) {
            dialogs << d.objectName();
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        });
    }
    // Both hooks are cleared so that no test handler outlives the test object.
    void cleanupTestCase()
    {
        prompt::SetDialogRunner({});
        prompt::SetFileChooser({});
    }
    // QTest runs this before each test function, so a handler or dialog record from one test never
    // reaches the next.
    void init()
    {
        onDialog = nullptr;
        dialogs.clear();
    }

    // An empty "message" means the save must succeed. Otherwise "message" is the only text
    // expected, and "focus" is the object name of the edit that must hold focus after the refusal.
    void identityNumbersChain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nif");
        QTest::addColumn<QString>("bicc");
        QTest::addColumn<QString>("nib");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("focus");

        // The rows expect an invalid NIB to be saved when a valid NIF or BICC is given. The NIB is
        // refused only when the row has neither NIF nor BICC: 19 zeros plus "9" (20 digits) is
        // refused, while 19 zeros plus "98" (21 digits) is saved.
        const QString badNib = QStringLiteral("000000000000000000011");
        QTest::newRow("valid NIF, invalid NIB saved") << "Ana" << "123456789" << "" << badNib << "" << "";
        // A bad NIF is refused even though the BICC of 8 digits is valid in another row. With an
        // empty NIF, a 7-digit BICC is refused.
        QTest::newRow("invalid NIF") << "Ana" << "123456780" << "12345678" << "" << "O número de NIF é inválido!"
                                     << "dbedtNIF";
        QTest::newRow("empty NIF, invalid BICC") << "Rui" << "" << "1234567" << "" << "O número de B.I/C.C é inválido!"
                                                 << "dbedtBICC";
        QTest::newRow("valid BICC, invalid NIB saved") << "Rui" << "" << "12345678" << badNib << "" << "";
        QTest::newRow("20-digit NIB") << "Eva" << "" << "" << QStringLiteral("0000000000000000000").append("9")
                                      << "O número de NIB é inválido!" << "dbedtNIB";
        QTest::newRow("valid NIB saved") << "Eva" << "" << "" << QStringLiteral("0000000000000000000").append("98")
                                         << "" << "";
        // A name of spaces only counts as empty. Its message is the one expected with the Warning
        // kind; the other refusals are errors.
        QTest::newRow("blank name") << "   "
                                    << "123456789"
                                    << ""
                                    << ""
                                    << "Impossível guardar!\r\nO campo: \"Nome\" encontra-se vazio!"
                                    << "dbedtNome";
    }
    // Page 2 is selected before saving, so a refusal is seen to bring the form back to page 0 with
    // the offending edit focused. A success leaves exactly one row, stores the NIB as typed, and
    // leaves the dataset in Insert state for the next member. A refusal stores nothing, keeps
    // editing, and holds the trimmed name; for example, "   " becomes "".
    void identityNumbersChain()
    {
        QFETCH(QString, name);
        QFETCH(QString, nif);
        QFETCH(QString, bicc);
        QFETCH(QString, nib);
        QFETCH(QString, message);
        QFETCH(QString, focus);

        ModuleFixture f;
        f.addAssociation();
        f->ztSocio->append();
        Window w;
        type(w.get("dbedtNome"), name);
        type(w.get("dbedtNIF"), nif);
        type(w.get("dbedtBICC"), bicc);
        type(w.get("dbedtNIB"), nib);
        w.pages()->setCurrentIndex(2);
        prompt::Script script;
        w.click("btnSave");

        // Counted right after the click. Both branches use this count, so it must be taken before
        // any further action.
        const int stored = f.scalar("SELECT COUNT(*) FROM socio").toInt();
        if (message.isEmpty()) {
            QCOMPARE(script.texts(), QStringList{Saved});
            QCOMPARE(stored, 1);
            // COALESCE turns a NULL NIB into '' so that rows typed without a NIB compare equal to
            // the empty string.
            QCOMPARE(f.scalar("SELECT COALESCE(NIB, '') FROM socio").toString(), nib);
            QCOMPARE(f->ztSocio->state(), ds::DataSet::State::Insert);
        } else {
            QCOMPARE(script.texts(), QStringList{message});
            QCOMPARE(script.shown().first().kind, message.startsWith("Impossível") ? MsgKind::Warning : MsgKind::Error);
            QCOMPARE(stored, 0);
            QVERIFY(f->ztSocio->isEditing());
            QCOMPARE(w.pages()->currentIndex(), 0);
            QCOMPARE(w.form.focusWidget()->objectName(), focus);
            QCOMPARE(f->ztSocio->value("nome").toString(), name.trimmed());
        }
    }

    void saveMovesToNewMemberEnrolledInGeneralActivity()
    {
        ModuleFixture f;
        f.addAssociation();
        f->ztSocio->append();
        Window w;
        // The activities grid is disabled until the member has been stored.
        QVERIFY(!w.get("dbgridModalidades")->isEnabled()); // a new member has no lists yet
        type(w.get("dbedtNome"), "Ana Lopes");
        prompt::Script script;
        w.click("btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});
        const qint64 ana = f.scalar("SELECT id FROM socio WHERE nome='Ana Lopes'").toLongLong();
        // The save must also enrol the member in "MODALIDADE GERAL", dated today by the server's
        // CURDATE().
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio ms JOIN modalidade m ON "
                                         "m.id=ms.id_modalidade WHERE ms.id_socio=%1 AND m.nome='MODALIDADE GERAL' "
                                         "AND ms.data_adesao=CURDATE()")
                              .arg(ana))
                     .toInt(),
                 1);
        // A blank new member follows.
        QCOMPARE(f->ztSocio->state(), ds::DataSet::State::Insert);
        QCOMPARE(w.get<DBEdit>("dbedtNome")->text(), QString());

        // "Guardar" with nothing typed: no message, still a new member.
        script.clear();
        // A second save on the untouched blank member must show no message and store no row; the
        // count stays 1.
        w.click("btnSave");
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(f->ztSocio->state(), ds::DataSet::State::Insert);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio").toInt(), 1);

        // Found again, the member shows its enrolment and the lists are usable.
        onDialog = [](QDialog &d) {
            auto *search = qobject_cast<TfmSearchSocio *>(&d);
            type(search->searchEdit(), "Ana");
            return int(QDialog::Accepted);
        };
        w.get<QPushButton>("btnSearch")->click();
        QCOMPARE(f->ztSocio->state(), ds::DataSet::State::Browse);
        QCOMPARE(f->ztSocio->value("id").toLongLong(), ana);
        w.pages()->setCurrentIndex(2);
        auto *grid = w.get<DataGrid>("dbgridModalidades");
        QVERIFY(grid->isEnabled());
        QCOMPARE(column(grid, 0), QStringList{"MODALIDADE GERAL"});

        // "Cancelar" drops a change and moves on to a new member.
        w.pages()->setCurrentIndex(0);
        // The leading space makes the text append to the stored name. Cancel must leave "Ana
        // Lopes" in the database and again start a new member.
        type(w.get("dbedtNome"), " X");
        w.click("btnCancel");
        QCOMPARE(f.scalar("SELECT nome FROM socio").toString(), "Ana Lopes");
        QCOMPARE(f->ztSocio->state(), ds::DataSet::State::Insert);
    }

    void aSearchLeftOnTheActivitiesChangesNoSave()
    {
        // A search left on the activities list, and its cursor moved, neither
        // refuse the save nor keep the new member out of the general activity.
        ModuleFixture f;
        f.addAssociation();
        f.addActivity("Vela");
        // The cursor is moved to the last activity, and then a filter matching no row is applied.
        // The save must still find the general activity and enrol the member in it.
        f->ztModalidade->last();
        f->ztModalidade->setFilter("nome = 'Nenhuma'");
        f->ztModalidade->setFiltered(true);
        f->ztSocio->append();
        Window w;
        type(w.get("dbedtNome"), "Ana Lopes");
        prompt::Script script;
        w.click("btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade_socio ms JOIN modalidade m ON m.id=ms.id_modalidade "
                          "JOIN socio s ON s.id=ms.id_socio WHERE s.nome='Ana Lopes' AND m.nome='MODALIDADE GERAL'")
                     .toInt(),
                 1);
    }

    void saveWithoutActivityDiscards()
    {
        // With no association the fixture has no activity, so the save is refused with a message.
        // The new row must be discarded rather than left in edit.
        ModuleFixture f; // no association, so no activity
        f->ztSocio->append();
        {
            Window w;
            type(w.get("dbedtNome"), "Ana");
            prompt::Script script;
            w.click("btnSave");
            QCOMPARE(script.texts().size(), 1);
            QVERIFY(script.texts().first().startsWith("Deve introduzir pelo menos UMA Modalidade!"));
            QVERIFY(!f->ztSocio->isEditing());
        }
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio").toInt(), 0);
    }

    void closingDiscardsPendingChanges()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        {
            // "Fechar" asks about the typing; "Não" discards it.
            prompt::Script script;
            // The "Não" answer is queued before the window opens, so it answers the first question
            // asked, which is the one raised by "Fechar".
            script.answer(mbNo);
            Window w;
            type(w.get("dbedtNome"), "Maria");
            QVERIFY(f->ztSocio->isEditing());
            w.click("btnClose");
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Guardar as alterações?")});
            QVERIFY(!w.form.isVisible());
        }
        QVERIFY(!f->ztSocio->isEditing());
        {
            // This window is destroyed without "Fechar". The asserts after the block expect that
            // destruction alone drops the edit and keeps "Ana" in the database.
            Window w;
            type(w.get("dbedtNome"), "Maria");
        } // destroyed without "Fechar"
        QVERIFY(!f->ztSocio->isEditing());
        QCOMPARE(f.scalar("SELECT nome FROM socio").toString(), "Ana");
    }

    void deactivateOrDelete_data()
    {
        // Option 0 is delete, 1 is deactivate, and -1 cancels the choice. The answers are consumed
        // in order: confirmation, then the dues question, then the receipts question. "left" lists
        // the row counts of the five tables in the order the test queries them.
        QTest::addColumn<int>("option");
        QTest::addColumn<QList<int>>("answers"); // confirmation, dues question, receipts question
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QList<int>>("left"); // members, enrolments, dues, receipts, receipt lines

        QTest::newRow("deactivate") << 1 << QList<int>{} << false << QList<int>{1, 2, 1, 1, 1};
        QTest::newRow("choice cancelled") << -1 << QList<int>{} << false << QList<int>{1, 2, 1, 1, 1};
        QTest::newRow("delete not confirmed") << 0 << QList<int>{mbCancel} << false << QList<int>{1, 2, 1, 1, 1};
        QTest::newRow("delete with all") << 0 << QList<int>{mbYes, mbYes, mbYes} << false
                                         << QList<int>{0, 0, 0, 0, 0};
        // Cancelling the dues and receipts questions removes only the member row; its two
        // enrolment rows, the due and the receipt rows stay.
        QTest::newRow("delete member only") << 0 << QList<int>{mbYes, mbCancel, mbCancel} << false
                                            << QList<int>{0, 2, 1, 1, 1};
        // The trigger makes the member delete fail after the dues and receipts questions were
        // answered yes. Every count must stay as it was, which is what one transaction rolled back
        // leaves.
        QTest::newRow("delete failing part-way") << 0 << QList<int>{mbYes, mbYes, mbYes} << true
                                                 << QList<int>{1, 2, 1, 1, 1};
    }
    void deactivateOrDelete()
    {
        QFETCH(int, option);
        QFETCH(QList<int>, answers);
        QFETCH(bool, failing);
        QFETCH(QList<int>, left);

        ModuleFixture f;
        const qint64 club = f.addAssociation();
        const qint64 sailing = f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana");
        f.addEnrolment(sailing, ana);
        const qint64 due = f.addDue(2024, 1, 10);
        // The receipt is inserted directly, and its line below links to it through MAX(id), which
        // is the header just inserted in this otherwise empty table.
        f->_db.exec(QStringLiteral("INSERT INTO recibo_header (id_assoc, id_socio, nome_socio) VALUES (%1, %2, 'Ana')")
                        .arg(club)
                        .arg(ana));
        f->_db.exec(QStringLiteral("INSERT INTO recibo_details (id_recibo, id_socio, id_quota) "
                                   "SELECT MAX(id), %1, %2 FROM recibo_header")
                        .arg(ana)
                        .arg(due));
        // SIGNAL with SQLSTATE '45000' makes every delete on socio fail with the message text,
        // which the test later finds in the error shown.
        if (failing)
            f->_db.exec("CREATE TRIGGER socio_kept BEFORE DELETE ON socio FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'socio protegido'");
        // The destructor drops the trigger however the test ends, including an early return from a
        // failed QCOMPARE, so later tests can delete members again.
        struct DropTrigger {
            ModuleFixture &f;
            ~DropTrigger() { f->_db.exec("DROP TRIGGER IF EXISTS socio_kept"); }
        } dropTrigger{f};
        QVERIFY(f->ztSocio->locate("id", ana));

        Window w;
        QStringList offered;
        onDialog = [&](QDialog &d) { return chooseOption(d, option, &offered); };
        prompt::Script script;
        for (int a : answers)
            script.answer(MsgButton(a));
        w.click("btnDelete");

        // The two options are checked in every row, including the cancelled choice: delete at
        // index 0, deactivate at index 1.
        QCOMPARE(offered, (QStringList{"Apagar Registo da Base de Dados.",
                                       "Desactivar Registo. (Esconde Registo de pesquisas e Outros)"}));
        // The same five tables, in the same order as the "left" column of the data.
        const QList<int> counts{f.scalar("SELECT COUNT(*) FROM socio").toInt(),
                                f.scalar("SELECT COUNT(*) FROM modalidade_socio").toInt(),
                                f.scalar("SELECT COUNT(*) FROM quotas_socios").toInt(),
                                f.scalar("SELECT COUNT(*) FROM recibo_header").toInt(),
                                f.scalar("SELECT COUNT(*) FROM recibo_details").toInt()};
        QCOMPARE(counts, left);

        QStringList expected;
        // The confirmation is asked only on the delete path. The dues and receipts questions
        // follow only when the rows answer more than once; for example, the "delete not confirmed"
        // row gets only the confirmation.
        if (!answers.isEmpty())
            expected << "Deseja realmente Apagar o Registo \"Ana\" da Base de Dados?";
        if (answers.size() > 1)
            expected << "Deseja Apagar todas as Quotas associadas a este Sócio?"
                     << "Deseja Apagar todos os Recibos associados a este Sócio?";
        const QStringList texts = script.texts();
        QCOMPARE(texts.mid(0, expected.size()), expected);
        // A failed delete adds exactly one error after the questions. The table objects must show
        // the stored member and its two enrolments again.
        if (failing) {
            QCOMPARE(texts.size(), expected.size() + 1);
            QVERIFY(texts.last().startsWith("Não foi possível apagar o registo; nada foi apagado."));
            QVERIFY(texts.last().contains("socio protegido"));
            // The table objects show what is stored.
            QVERIFY(f->ztSocio->locate("id", ana));
            QCOMPARE(f->ztSocio_Mod->rowCount(), 2);
        } else {
            QCOMPARE(texts.size(), expected.size());
        }
        // After deactivating, the stored enabled value is 1 and the first state button, captioned
        // "Desactivado", is ticked. In rows where the member is left in place otherwise, enabled
        // stays 0.
        if (option == 1) {
            QCOMPARE(f.scalar("SELECT enabled FROM socio").toInt(), 1);
            QVERIFY(w.get<DBRadioGroup>("dbrgEstado")->button(0)->isChecked());
            QCOMPARE(w.get<DBRadioGroup>("dbrgEstado")->button(0)->text(), "Desactivado");
        } else if (left.first() == 1) {
            QCOMPARE(f.scalar("SELECT enabled FROM socio").toInt(), 0);
        }
    }

    void deleteDoesNothingForNewMember()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        // The form opens on a member that has not been stored yet. Delete must then open no
        // dialog, show no message and leave the stored member alone.
        f->ztSocio->append();
        Window w;
        prompt::Script script;
        w.click("btnDelete");
        QCOMPARE(dialogs, QStringList{});
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio").toInt(), 1);
    }

    void photoWrittenAtFittedSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("written");
        // The rows expect the picture to be scaled to fit 126 wide by 170 tall with its aspect
        // kept, and small pictures to be enlarged. For example, 300×600 is bound by the height,
        // giving 300·170/600 = 85 by 170; 60×80 is bound by the width, giving 126 by 80·126/60 =
        // 168.
        QTest::newRow("square") << QSize(400, 400) << QSize(126, 126);
        QTest::newRow("tall") << QSize(300, 600) << QSize(85, 170);
        QTest::newRow("small") << QSize(60, 80) << QSize(126, 168);
    }
    void photoWrittenAtFittedSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, written);
        ModuleFixture f;
        f.addAssociation();
        const qint64 ana = f.addMember("Ana");
        // The photo path is derived from the member id. Any file left there by an earlier run is
        // removed so that the assertions see only this write.
        const QString target = QStringLiteral("AppData\\fotografias\\%1").arg(ana);
        QFile::remove(PictureFile(target));
        QTemporaryDir dir;
        const QString source = pictureFile(dir, "foto.png", picture.width(), picture.height());
        Window w;
        QCOMPARE(w.form.photoTarget(), target);

        QStringList offered;
        // Option 0, "Carregar Fotografia", is the only one offered while the member has no photo.
        onDialog = [&](QDialog &d) { return chooseOption(d, 0, &offered); };
        FileChoice asked;
        // The chooser records the request it gets and answers with the generated picture, so no
        // file dialog appears.
        prompt::SetFileChooser([&](const FileChoice &c) {
            asked = c;
            return source;
        });
        prompt::Script script;
        w.click("btnFotografia");
        // The chooser is reset right after the click so that it cannot answer in another test.
        prompt::SetFileChooser({});

        QCOMPARE(offered, QStringList{"Carregar Fotografia"});
        QCOMPARE(asked.title, "Procurar imagem");
        QCOMPARE(asked.filter,
                 "Ficheiros suportados (*.jpg;*.jpg;*.bmp;*.gif;*.png)|*.jpg;*.jpeg;*.bmp;*.gif;*.png");
        QCOMPARE(asked.defaultSuffix, "jpg");
        QCOMPARE(asked.folder, QDir::currentPath());
        QCOMPARE(script.texts(), QStringList{});
        // The file is read back from disk. The source is a PNG, yet the stored format must be JPEG
        // at the fitted size, and the label must show the same size.
        QImageReader stored(PictureFile(target));
        QCOMPARE(stored.format(), QByteArray("jpeg"));
        QCOMPARE(stored.size(), written);
        QCOMPARE(w.get<QLabel>("imgFoto")->pixmap().size(), written);
        QFile::remove(PictureFile(target));
    }

    void photoReplacedKeptOrRemoved()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 ana = f.addMember("Ana");
        const QString file = PictureFile(QStringLiteral("AppData\\fotografias\\%1").arg(ana));
        QFile::remove(file);
        QTemporaryDir dir;
        const QString square = pictureFile(dir, "a.png", 400, 400);
        const QString tall = pictureFile(dir, "b.jpg", 300, 600);
        // The file has a picture suffix but text content, to exercise the warning path.
        const QString broken = dir.filePath("c.png");
        {
            QFile junk(broken);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a picture");
        }
        Window w;
        auto *box = w.get<QLabel>("imgFoto");
        QString chosen;
        // The chooser returns whatever `chosen` holds at the time of the click; an empty string
        // plays a cancelled file dialog.
        prompt::SetFileChooser([&](const FileChoice &) { return chosen; });
        QStringList offered;
        int option = 0;
        // `option` is captured by reference, so later steps switch from loading to removal just by
        // assigning to it.
        onDialog = [&](QDialog &d) { return chooseOption(d, option, &offered); };
        prompt::Script script;

        chosen = square;
        w.click("btnFotografia");
        QCOMPARE(QImageReader(file).size(), QSize(126, 126));
        {
            // A second form opened on the same member loads the stored photo. It is destroyed at
            // the end of the block, before the first form is used again.
            Window again; // a form opened on the member shows the photo
            QCOMPARE(again.get<QLabel>("imgFoto")->pixmap().size(), QSize(126, 126));
        }

        // A second photo replaces the first; the choice now offers removal.
        chosen = tall;
        w.click("btnFotografia");
        // Once a photo exists, the choice also offers removal at index 1.
        QCOMPARE(offered, (QStringList{"Carregar Fotografia", "Remover Fotografia."}));
        QCOMPARE(QImageReader(file).size(), QSize(85, 170));

        // A file that is no picture leaves the photo as it was, with a warning.
        chosen = broken;
        w.click("btnFotografia");
        // This is the first message captured since the Script was made, so exactly one warning
        // means the earlier loads showed none. The file and the label keep the 85×170 photo.
        QCOMPARE(script.texts().size(), 1);
        QCOMPARE(script.shown().first().kind, MsgKind::Warning);
        QCOMPARE(QImageReader(file).size(), QSize(85, 170));
        QCOMPARE(box->pixmap().size(), QSize(85, 170));

        // Cancelling the file dialog changes nothing.
        chosen.clear();
        script.clear();
        w.click("btnFotografia");
        QCOMPARE(script.texts(), QStringList{});
        QVERIFY(QFile::exists(file));

        // Removal asks first.
        option = 1;
        script.answer(mbCancel);
        w.click("btnFotografia");
        QCOMPARE(script.texts(), QStringList{"Deseja realmente Remover a Fotografia?"});
        QVERIFY(QFile::exists(file));
        script.answer(mbYes);
        w.click("btnFotografia");
        QVERIFY(!QFile::exists(file));
        QVERIFY(box->pixmap().isNull());
        prompt::SetFileChooser({});
    }

    void photoOfNewMemberOnlyWarns()
    {
        ModuleFixture f;
        f.addAssociation();
        f->ztSocio->append();
        Window w;
        bool chooserAsked = false;
        // The flag records whether the form asked for a file at all; the test expects it not to.
        prompt::SetFileChooser([&](const FileChoice &) {
            chooserAsked = true;
            return QString();
        });
        prompt::Script script;
        w.click("btnFotografia");
        prompt::SetFileChooser({});
        // A member not yet stored gets only the warning: no option choice, no file request, and
        // the new record stays in Insert state.
        QCOMPARE(script.texts(), QStringList{"Guarde primeiro o Registo!"});
        QCOMPARE(script.shown().first().kind, MsgKind::Warning);
        QCOMPARE(dialogs, QStringList{});
        QVERIFY(!chooserAsked);
        QCOMPARE(f->ztSocio->state(), ds::DataSet::State::Insert);
    }

    void familyLinksShowBothWays()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 beatriz = f.addMember("Beatriz");
        const qint64 ana = f.addMember("Ana");
        TfmMain main(f.dm());
        QVERIFY(f->ztSocio->locate("id", ana));
        Window w;
        w.pages()->setCurrentIndex(1);
        auto *own = w.get<DataGrid>("dbgridFamiliares");
        QVERIFY(own->isEnabled());

        // "Novo": the relative picked through the member search, then saved.
        onDialog = [&](QDialog &d) {
            if (auto *search = qobject_cast<TfmSearchSocio *>(&d)) {
                type(search->searchEdit(), "Bea");
                return int(QDialog::Accepted);
            }
            auto *link = qobject_cast<TfmFichaInscriFamiliar *>(&d);
            if (!link)
                return int(QDialog::Rejected);
            type(link->findChild<QWidget *>("dbedtTipoAgregado"), "Irma");
            link->findChild<QPushButton *>("btnSearch")->click();
            [&] { QCOMPARE(link->findChild<DBEdit *>("dbedtNome")->text(), "Beatriz"); }();
            link->button("btnSave")->click();
            return link->result();
        };
        prompt::Script script;
        w.click("btnNewF");
        // The names are recorded as each dialog opens, so the outer link dialog comes before the
        // search it opened.
        QCOMPARE(dialogs, (QStringList{"fmFichaInscriFamiliar", "fmSearchSocio"}));
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM socio_familiares WHERE id_socio=%1 AND id_agregado=%2 "
                                         "AND tipo_agregado='Irma'")
                              .arg(ana)
                              .arg(beatriz))
                     .toInt(),
                 1);
        QCOMPARE(column(own, 0), QStringList{"Irma"});
        QCOMPARE(column(own, 1), QStringList{"Beatriz"});

        // "Novo" cancelled stores nothing.
        onDialog = [](QDialog &d) {
            d.reject();
            return d.result();
        };
        w.click("btnNewF");
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_familiares").toInt(), 1);
        QVERIFY(!f->ztSocio_Familiares->isEditing());

        // Beatriz sees the link Ana recorded among her other links.
        QVERIFY(f->ztSocio->locate("id", beatriz));
        // The tabs are switched away and back so that page 1 is shown again for Beatriz. Her own
        // grid is empty, and Ana's link appears under her other links.
        w.pages()->setCurrentIndex(0);
        w.pages()->setCurrentIndex(1);
        QCOMPARE(column(own, 0), QStringList{});
        auto *others = w.get<DataGrid>("dbgridOutrasLigacoes");
        QCOMPARE(column(others, 0), QStringList{"Irma"});
        QCOMPARE(column(others, 1), QStringList{"Ana"});

        // Ana removes it, after the question.
        QVERIFY(f->ztSocio->locate("id", ana));
        // Removal is asked with the type and the name of the relative; "Sim" deletes the row and
        // empties Ana's grid.
        script.answer(mbYes);
        w.click("btnDeleteF");
        QCOMPARE(script.texts(), QStringList{"Deseja Remover o Familiar do tipo : \"Irma\" com o nome: \"Beatriz\"?"});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_familiares").toInt(), 0);
        QCOMPARE(column(own, 0), QStringList{});
    }

    void enrolmentsAddedAndRemovedWithTheirDues()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 sailing = f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana");
        f.addEnrolment(sailing, ana);
        f.addDue(2024, 1, 10);
        const qint64 rowing = f.addActivity("Remo");
        TfmMain main(f.dm());
        // The enrolment record stands in for the activities' own window.
        RegisterWindowClass("TfmFichaInscriModalidade", [](QWidget *p) {
            auto *d = new QDialog(p);
            d->setObjectName("fmEnrolmentRecord");
            return d;
        });
        QVERIFY(f->ztSocio->locate("id", ana));
        Window w;
        w.pages()->setCurrentIndex(2);
        auto *grid = w.get<DataGrid>("dbgridModalidades");
        QCOMPARE(column(grid, 0).size(), 2);

        // The handler expects the form to have appended an enrolment already tied to Ana. It then
        // sets the activity and posts, after which the count goes from 2 to 3.
        onDialog = [&](QDialog &) {
            ds::DataSet &e = *f->ztSocio_Mod;
            [&] {
                QCOMPARE(e.state(), ds::DataSet::State::Insert);
                QCOMPARE(e.value("id_socio").toLongLong(), ana);
            }();
            e.setValue("id_modalidade", rowing);
            e.post();
            return int(QDialog::Accepted);
        };
        w.click("btnNewM");
        QCOMPARE(dialogs, QStringList{"fmEnrolmentRecord"});
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_socio=%1").arg(ana)).toInt(),
                 3);

        // An edit the record window did not store is discarded.
        onDialog = [](QDialog &) { return int(QDialog::Rejected); };
        w.click("btnEditM");
        QVERIFY(!f->ztSocio_Mod->isEditing());

        // An enrolment goes with its dues: a paid due keeps it, unpaid ones
        // are deleted with it once the user agrees.
        QVERIFY(f->ztSocio_Mod->locate("id_modalidade", sailing));
        prompt::Script script;
        // Answering "Não" to the question keeps the enrolment and leaves the cursor on it.
        script.answer(mbNo);
        w.click("btnDeleteM");
        QCOMPARE(script.texts(), QStringList{"Deseja Remover o Sócio da Modalidade: \"Vela\"?"});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade_socio").toInt(), 3);
        QVERIFY(f->ztSocio_Mod->locate("id_modalidade", sailing));

        // Any paid amount on the due makes the form refuse the delete even after the user answers
        // yes.
        f->_db.exec("UPDATE quotas_socios SET total_pago=4");
        script.answer(mbYes);
        w.click("btnDeleteM");
        QVERIFY(script.texts().last().startsWith("Não é possível apagar esta inscrição: tem quotas com pagamentos"));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade_socio").toInt(), 3);

        f->_db.exec("UPDATE quotas_socios SET total_pago=0");
        QVERIFY(f->ztSocio_Mod->locate("id_modalidade", sailing));
        // Two answers are queued: yes to remove, then no to the question about the unpaid due.
        // Both the due and the enrolment stay.
        script.answer(mbYes);
        script.answer(mbNo);
        w.click("btnDeleteM");
        QCOMPARE(script.texts().last(), "A quota desta inscrição será apagada com ela.\r\nDeseja continuar?");
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM quotas_socios").toInt(), 1);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade_socio").toInt(), 3);

        QVERIFY(f->ztSocio_Mod->locate("id_modalidade", sailing));
        // Yes to both questions deletes the enrolment together with its unpaid due. The grid no
        // longer lists "Vela".
        script.answer(mbYes);
        script.answer(mbYes);
        w.click("btnDeleteM");
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=%1").arg(sailing))
                     .toInt(),
                 0);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM quotas_socios").toInt(), 0);
        QVERIFY(!column(grid, 0).contains("Vela"));
    }

    void printRefusedWhileEditing()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        TfmMain main(f.dm());
        Window w;
        prompt::Script script;
        // Typing puts the member in edit. Print is then refused with a message, and the edit is
        // kept.
        type(w.get("dbedtNome"), "X");
        w.click("btnPrint");
        QCOMPARE(script.texts(), QStringList{"Guarde primeiro os dados do Registo!"});
        QVERIFY(f->ztSocio->isEditing()); // the change is still there to save
    }

    // A change to a personal field saved on the form shows on the page
    // "Alterações", with the values before and after.
    void changesShownAfterSaving()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana");
        QVERIFY(f->ztSocio->locate("id", ana));
        Window w;
        prompt::Script script;
        // The leading space makes the text append to the stored name, giving "Ana Sousa".
        type(w.get("dbedtNome"), " Sousa");
        w.click("btnSave");
        QCOMPARE(f.scalar(QStringLiteral("SELECT nome FROM socio WHERE id = %1").arg(ana)).toString(),
                 QStringLiteral("Ana Sousa"));
        // Whether the form moved on to a new member is not asserted here; any new record is
        // cancelled so that the locate below can move to Ana.
        if (f->ztSocio->isEditing()) // the form moved on to a new member
            f->ztSocio->cancel();
        QVERIFY(f->ztSocio->locate("id", ana));
        w.showPage(QStringLiteral("Alterações"));
        auto *grid = w.get<MemberChangesGrid>("gridAlteracoes");
        QVERIFY(grid->isEnabled());
        QCOMPARE(grid->member(), ana);
        // Only the first row is inspected, and it must contain the new value. The row list is
        // printed on failure.
        QVERIFY(grid->rowCount() >= 1);
        QVERIFY2(grid->rowTexts(0).contains(QStringLiteral("Ana Sousa")), qPrintable(grid->rowTexts(0).join('|')));
    }

    void identityEditsTakeDigitsOnly()
    {
        ModuleFixture f;
        f.addAssociation();
        f->ztSocio->append();
        Window w;
        for (const char *name : {"dbedtBICC", "dbedtNIB"}) {
            auto *edit = w.get<DBEdit>(name);
            // Letters, the dash and the space are all dropped, so "12a3-4 b5" becomes "12345" both
            // in the edit and in the dataset field.
            type(edit, "12a3-4 b5");
            QCOMPARE(edit->text(), "12345");
        }
        QCOMPARE(f->ztSocio->value("BICC").toString(), "12345");
        QCOMPARE(f->ztSocio->value("NIB").toString(), "12345");
    }

    // The consents page shows what is stored; a yes or no ticked dates the
    // answer today when the date is empty or the answer changed, a date
    // typed first stays; "Guardar" stores them.
    void consentsShownAndStored()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 ana = f.addMember("Ana");
        // The image consent is stored as 1 with a date straight in the table. The refresh lets the
        // dataset see a row that it did not write.
        f->_db.exec("UPDATE socio SET consentimento_imagem = 1, consentimento_imagem_data = '2024-05-02' WHERE id = ?",
                    {ana});
        f->ztSocio->refresh();
        QVERIFY(f->ztSocio->locate("id", ana));
        Window w;
        w.showPage(QStringLiteral("Consentimentos"));
        auto *images = w.get<DBRadioGroup>("dbrgConsentimentoImagem");
        auto *messages = w.get<DBRadioGroup>("dbrgConsentimentoComunicacoes");
        QCOMPARE(images->title(), QStringLiteral("Fotografias/imagens"));
        QCOMPARE(messages->title(), QStringLiteral("Comunicações (não sobre quotas)"));
        // The asserts show the mapping: item 0 stands for a stored 1, and -1 for no answer yet.
        QCOMPARE(images->itemIndex(), 0);
        QCOMPARE(messages->itemIndex(), -1); // not answered
        QCOMPARE(w.get<DBDateEdit>("dbdtConsentimentoImagem")->text(), QStringLiteral("02/05/2024"));
        // An empty date edit still shows its mask, so the underscores and slashes are removed
        // before checking that nothing is left.
        QCOMPARE(w.get<DBDateEdit>("dbdtConsentimentoDados")->text().remove('_').remove('/').trimmed(), QString());

        // The data date is typed without any answer being ticked. The image answer changes from 1
        // to 0, and the communications answer is new, so both get today's date.
        typeDate(w.get("dbdtConsentimentoDados"), "01032025");
        tick(messages->button(0));
        tick(images->button(1)); // withdrawn: dated today
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        QCOMPARE(w.get<DBDateEdit>("dbdtConsentimentoComunicacoes")->text(), today);
        QCOMPARE(w.get<DBDateEdit>("dbdtConsentimentoImagem")->text(), today);
        prompt::Script script;
        w.click("btnSave");
        QCOMPARE(script.texts(), QStringList{Saved});
        // CONCAT_WS joins five values. The date columns compared with CURDATE() give 1 when they
        // were dated today, so "2025-03-01|0|1|1|1" reads: the typed data date, withdrawn image
        // consent, image dated today, communications consent given, communications dated today.
        QCOMPARE(f.scalar(QStringLiteral("SELECT CONCAT_WS('|', consentimento_dados, consentimento_imagem, "
                                         "consentimento_imagem_data = CURDATE(), consentimento_comunicacoes, "
                                         "consentimento_comunicacoes_data = CURDATE()) FROM socio WHERE id = %1")
                              .arg(ana))
                     .toString(),
                 QStringLiteral("2025-03-01|0|1|1|1"));

        // A new member (the window moved on to one): a date typed before the
        // answer stays.
        QCOMPARE(f->ztSocio->state(), ds::DataSet::State::Insert);
        // The last tab is taken to be the consents page here. The new member starts with no
        // communications answer.
        w.pages()->setCurrentIndex(w.pages()->count() - 1);
        QCOMPARE(messages->itemIndex(), -1);
        // The date is typed before the answer, so ticking "no" keeps 15/01/2025 instead of today.
        // Cancel then drops the new member.
        typeDate(w.get("dbdtConsentimentoComunicacoes"), "15012025");
        tick(messages->button(1));
        QCOMPARE(f->ztSocio->value("consentimento_comunicacoes").toInt(), 0);
        QCOMPARE(f->ztSocio->value("consentimento_comunicacoes_data").toDate(), QDate(2025, 1, 15));
        w.click("btnCancel");
    }

    void everyControlHasAName()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        // The form, the family link window and the member search are each shown and checked for
        // controls without an object name; the unnamed ones are listed on failure.
        TfmFormularioSocio form;
        TfmFichaInscriFamiliar link;
        TfmSearchSocio search;
        for (QWidget *window : {static_cast<QWidget *>(&form), static_cast<QWidget *>(&link),
                                static_cast<QWidget *>(&search)}) {
            window->show();
            const QStringList unnamed = UnnamedControls(window);
            QVERIFY2(unnamed.isEmpty(), qPrintable(window->objectName() + ": " + unnamed.join(", ")));
            // Only when that environment variable is set, each window is captured once per tab, or
            // once if it has no tabs, into a PNG named after the window and the tab index.
            if (qEnvironmentVariableIsSet("TESSELMAR_SHOTS")) {
                auto *pages = window->findChild<QTabWidget *>("PageControl1");
                for (int i = 0; i < (pages ? pages->count() : 1); ++i) {
                    if (pages)
                        pages->setCurrentIndex(i);
                    window->grab().save(QStringLiteral("/tmp/%1_%2.png").arg(window->objectName()).arg(i));
                }
            }
            window->hide();
        }
    }
};

// QTEST_MAIN supplies main() with an application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMemberForm)
#include "tst_member_form.moc"
