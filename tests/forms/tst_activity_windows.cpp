// The activity window on a real server: the association first, the name
// check, the entry-form cycle (a new blank activity after every save and
// cancel), the protection of the general activity, deleting with the
// cascade question, and nothing pending after it closes.
#include "app/window_classes.h"
#include "forms/members/activity_window.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/data_widgets.h"
#include "ui/common/search_window.h"
#include "ui/main/main_window.h"

#include <QTest>
#include <QToolButton>

namespace {

const QString NoAssociation = QStringLiteral("Antes de utilizar qualquer função do \"Tesselmar\",\r\ndeve introduzir os "
                                             "dados da Associação, e selecionar \"Guardar\"!");
const QString NameEmpty = QStringLiteral("Impossível guardar!\r\nO campo: \"Nome\" encontra-se vazio!");
const QString Saved = QStringLiteral("Registo Guardado com sucesso!");
const QString Protected = QStringLiteral(
    "Não é possível Apagar esta Modalidade!\r\nEsta Modalidade encontra-se protegida pelo programa.");
const QString NoChange = QStringLiteral("Não pode alterar o nome nem apagar esta modalidade!");

void typeName(QWidget *w, const QString &text)
{
    auto *edit = w->findChild<DBEdit *>("dbedtNome");
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

bool insertingBlank(TDMDB &dm)
{
    return dm.ztModalidade->state() == ds::DataSet::State::Insert && dm.ztModalidade->isBlank("nome");
}

} // namespace

class TestActivityWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }

    void saveNeedsTheAssociation()
    {
        ModuleFixture f;
        TfmMain main(f.dm());
        TfmFormularioModalidade w(&main);
        w.show();
        prompt::Script script;
        typeName(&w, QStringLiteral("Natacao"));
        w.button("btnSave")->click();
        QCOMPARE(script.texts(), QStringList{NoAssociation});
        QVERIFY(!f->ztModalidade->isEditing());
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade").toInt(), 0);
    }

    void entryCycleOfSaveAndCancel()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioModalidade w(&main);
        w.show();
        prompt::Script script;

        // Nothing being edited: a blank new activity, without a word.
        w.button("btnSave")->click();
        QVERIFY(script.texts().isEmpty());
        QVERIFY(insertingBlank(f.dm()));
        QVERIFY(f->ztModalidade_Socio->isEmpty());

        // A blank name is refused; the activity stays in edit, name cleared.
        typeName(&w, QStringLiteral("   "));
        w.button("btnSave")->click();
        QCOMPARE(script.texts(), QStringList{NameEmpty});
        QVERIFY(f->ztModalidade->isEditing());
        QVERIFY(f->ztModalidade->isBlank("nome"));

        // A good one is stored as typed and a new blank one follows.
        script.clear();
        typeName(&w, QStringLiteral("Natacao "));
        f->ztModalidade->setValue("nome_responsavel", QStringLiteral("Rui"));
        w.button("btnSave")->click();
        QCOMPARE(script.texts(), QStringList{Saved});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='Natacao ' AND nome_responsavel='Rui'").toInt(),
                 1);
        QVERIFY(insertingBlank(f.dm()));

        // Cancel drops what was typed and starts again.
        script.clear();
        typeName(&w, QStringLiteral("Vela"));
        w.button("btnCancel")->click();
        QVERIFY(script.texts().isEmpty());
        QVERIFY(insertingBlank(f.dm()));
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='Vela'").toInt(), 0);

        // Closing asks about the typing; "Não" leaves nothing pending.
        typeName(&w, QStringLiteral("Remo"));
        script.answer(mbNo);
        w.button("btnClose")->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Guardar as alterações?")});
        QVERIFY(!f->ztModalidade->isEditing());
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='Remo'").toInt(), 0);
    }

    // A search cancelled keeps the activity being typed; one chosen is
    // reached once it is stored, and an activity whose name was cleared is
    // never stored blank on the way.
    void searchKeepsWhatIsTyped()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addActivity("Vela");
        TfmMain main(f.dm());
        TfmFormularioModalidade w(&main);
        w.show();
        prompt::Script script;
        auto *search = w.findChild<QToolButton *>("btnSearch");
        QVERIFY(search);
        bool choose = false;
        prompt::SetDialogRunner([&](QDialog &d) {
            auto *s = qobject_cast<TfmSearch *>(&d);
            if (!s || !choose)
                return int(QDialog::Rejected);
            QTest::keyClicks(s->searchEdit(), "Vela");
            s->search();
            s->choose();
            return s->result();
        });
        w.button("btnCancel")->click(); // a new activity
        QVERIFY(insertingBlank(f.dm()));
        typeName(&w, QStringLiteral("Remo"));
        search->click();
        QCOMPARE(f->ztModalidade->state(), ds::DataSet::State::Insert);
        QCOMPARE(f->ztModalidade->value("nome").toString(), "Remo");

        choose = true;
        search->click();
        QCOMPARE(script.texts(), QStringList{Saved});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='Remo'").toInt(), 1);
        QCOMPARE(f->ztModalidade->value("nome").toString(), "Vela");

        script.clear();
        typeName(&w, QStringLiteral("  "));
        search->click();
        QCOMPARE(script.texts(), QStringList{NameEmpty});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE TRIM(nome)='' OR nome IS NULL").toInt(), 0);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='Vela'").toInt(), 1);
        prompt::SetDialogRunner({});
    }

    void closingWithActivitiesASearchHidesDoesNotWarn()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addActivity("Vela");
        f->ztModalidade->setFilter("nome = 'Nenhuma'");
        f->ztModalidade->setFiltered(true);
        TfmMain main(f.dm());
        prompt::Script script;
        {
            TfmFormularioModalidade w(&main);
            w.show();
            w.button("btnClose")->click();
        }
        QCOMPARE(script.texts(), QStringList{});
    }

    void closingWithoutActivitiesWarns()
    {
        ModuleFixture f;
        f->_db.exec("INSERT INTO associacao (nome) VALUES ('Clube')");
        f->ztAssociacao->refresh();
        TfmMain main(f.dm());
        prompt::Script script;
        {
            TfmFormularioModalidade w(&main);
            w.show();
            w.button("btnSave")->click(); // a blank new one: still no activity
            w.button("btnClose")->click();
        }
        QCOMPARE(script.texts().size(), 1);
        QVERIFY(script.texts().first().startsWith(QStringLiteral("Deve introduzir pelo menos UMA Modalidade!")));
        QVERIFY(!f->ztModalidade->isEditing());
    }

    void generalActivityIsProtected()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioModalidade w(&main);
        w.show();
        prompt::Script script;
        QVERIFY(f->ztModalidade->locate("nome", QStringLiteral("MODALIDADE GERAL")));
        const qint64 general = f->ztModalidade->value("id").toLongLong();

        // Deleting it by its shown name: the protection message only.
        w.button("btnDelete")->click();
        QCOMPARE(script.texts(), QStringList{Protected});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade").toInt(), 1);

        // Renamed on screen, it is still the general activity: not deleted.
        script.clear();
        typeName(&w, QStringLiteral("Outra"));
        w.button("btnDelete")->click();
        QCOMPARE(script.texts(), QStringList{Protected});
        QCOMPARE(f.scalar("SELECT nome FROM modalidade WHERE id=" + QString::number(general)).toString(),
                 QStringLiteral("MODALIDADE GERAL"));

        // Saving the rename is refused by the rule, with no saved notice; a
        // blank new activity follows.
        script.clear();
        w.button("btnSave")->click();
        QCOMPARE(script.texts(), QStringList{NoChange});
        QCOMPARE(f.scalar("SELECT nome FROM modalidade WHERE id=" + QString::number(general)).toString(),
                 QStringLiteral("MODALIDADE GERAL"));
        QVERIFY(insertingBlank(f.dm()));
    }

    void deletingAnActivityWithItsEnrolmentsAndDues()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 member = f.addMember(QStringLiteral("Ana"));
        const qint64 sailing = f.addActivity(QStringLiteral("Vela"));
        f.addEnrolment(sailing, member);
        f.addDue(2020, 1, 10);
        TfmMain main(f.dm());
        TfmFormularioModalidade w(&main);
        w.show();
        prompt::Script script;
        const QString confirm = QStringLiteral("Deseja realmente Apagar o Registo \"Vela\" da Base de Dados?");

        // Cancelled at the first question: nothing goes.
        QVERIFY(f->ztModalidade->locate("id", sailing));
        script.answer(mbCancel);
        w.button("btnDelete")->click();
        QCOMPARE(script.texts(), QStringList{confirm});
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE nome='Vela'").toInt(), 1);

        // Yes to both: the activity, its enrolments and its dues.
        script.clear();
        QVERIFY(f->ztModalidade->locate("id", sailing));
        script.answer(mbYes);
        script.answer(mbYes);
        w.button("btnDelete")->click();
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.texts().first(), confirm);
        QVERIFY(script.texts().last().startsWith(QStringLiteral("Deseja Remover todos os dados referentes")));
        const QString of = QString::number(sailing);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade WHERE id=" + of).toInt(), 0);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade_socio WHERE id_modalidade=" + of).toInt(), 0);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM quotas_socios WHERE id_modalidade=" + of).toInt(), 0);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM modalidade_socio WHERE id_socio=" + QString::number(member)).toInt(),
                 1); // still in the general activity
        QVERIFY(insertingBlank(f.dm()));
    }

    void everyControlHasAName()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        TfmFormularioModalidade w(&main);
        w.show();
        QCOMPARE(UnnamedControls(&w), QStringList());
    }
};

QTEST_MAIN(TestActivityWindows)
#include "tst_activity_windows.moc"
