// The reference registers' forms: the checks before a save, the continuous
// entry (a new blank row after save and cancel, nothing left on close), the
// delete questions, the add buttons of the lookups, and the date parts of
// expenses and revenues.
#include "app/window_classes.h"
#include "forms/members/reference_form.h"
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

const QString EmptyName = "Impossível guardar!\r\nO campo: \"Nome\" encontra-se vazio!";

QString emptyField(const QString &label)
{
    return "Impossível guardar!\r\nO campo: \"" + label + "\" encontra-se vazio!";
}

void type(ReferenceForm &w, const QString &field, const QString &text)
{
    auto *edit = qobject_cast<DBEdit *>(w.control(field));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestReferenceForms : public QObject {
    Q_OBJECT

    // What the user does in the form the main window opens, and in the
    // search window it opens (none: the search is cancelled).
    std::function<void(ReferenceForm &)> inForm;
    std::function<int(TfmSearch &)> inSearch;

    void openForm(TfmMain &main, const QString &className, ds::DataSet *table)
    {
        table->append();
        main.openWindow(className, true);
    }

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        prompt::SetDialogRunner([this](QDialog &d) {
            if (auto *search = qobject_cast<TfmSearch *>(&d))
                return inSearch ? inSearch(*search) : int(QDialog::Rejected);
            auto *form = qobject_cast<ReferenceForm *>(&d);
            if (form && inForm) {
                form->show();
                form->activateWindow();
                if (!QTest::qWaitForWindowActive(form))
                    qWarning("the form did not become active");
                auto act = std::move(inForm); // a nested form runs without it
                act(*form);
            }
            return d.result();
        });
    }
    void cleanupTestCase() { prompt::SetDialogRunner({}); }

    // The name forms: a blank name is refused, blanks around it are cut,
    // and a save leaves a new blank row; saving it unchanged says nothing.
    void nameForms_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("table");
        QTest::newRow("member type") << "TfmFormularioTipoSocio" << "socio_tipo";
        QTest::newRow("payment method") << "TfmFormularioPagamentoTipo" << "pagamento_tipo";
        QTest::newRow("payment option") << "TfmFormularioPagamentoOpcao" << "pagamento_opcao";
        QTest::newRow("revenue type") << "TfmFormularioTipoReceita" << "receita_tipo";
    }

    void nameForms()
    {
        QFETCH(QString, className);
        QFETCH(QString, table);
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        prompt::Script script;
        ds::DataSet *t = nullptr;
        inForm = [&](ReferenceForm &w) {
            t = w.table();
            QVERIFY(UnnamedControls(&w).isEmpty());
            type(w, "nome", "   ");
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList{EmptyName});
            QVERIFY(t->isEditing());
            QCOMPARE(w.focusWidget(), w.control("nome"));

            type(w, "nome", "  Cheque  ");
            w.button("btnSave")->click();
            QCOMPARE(script.texts().last(), "Registo Guardado com sucesso!");
            QCOMPARE(t->state(), ds::DataSet::State::Insert);

            // Nothing typed into the new row, or a saved row shown unchanged:
            // a new blank row, no message.
            script.clear();
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList());
            QCOMPARE(t->state(), ds::DataSet::State::Insert);
            t->cancel();
            t->first();
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList());
            QCOMPARE(t->state(), ds::DataSet::State::Insert);

            type(w, "nome", "Por guardar");
            w.button("btnCancel")->click();
            QCOMPARE(t->state(), ds::DataSet::State::Insert);
            type(w, "nome", "Tambem nao");
            script.clear();
            script.answer(mbNo);
            w.button("btnClose")->click();
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Guardar as alterações?")});
        };
        openForm(main, className, f.dm().table(className == "TfmFormularioTipoSocio"        ? "ztSocio_Tipo"
                                               : className == "TfmFormularioPagamentoTipo"  ? "ztPagTipo"
                                               : className == "TfmFormularioPagamentoOpcao" ? "ztPagOpcao"
                                                                                            : "ztReceitaTipo"));
        QVERIFY(t);
        QCOMPARE(t->state(), ds::DataSet::State::Browse);
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(nome) FROM " + table).toString(), "Cheque");
    }

    // The search never loses what is being typed: cancelled, the row stays
    // as typed; a row chosen is reached once the typed one is stored with
    // its checks, and a blank name is never stored on the way.
    void searchKeepsWhatIsTyped()
    {
        ModuleFixture f;
        f.addAssociation();
        f->_db.exec("INSERT INTO socio_tipo (nome) VALUES ('Efectivo')");
        f->ztSocio_Tipo->refresh();
        TfmMain main(f.dm());
        prompt::Script script;
        ds::DataSet *t = nullptr;
        inForm = [&](ReferenceForm &w) {
            t = w.table();
            auto *search = w.findChild<QToolButton *>("btnSearch");
            QVERIFY(search);
            type(w, "nome", "Honorario");
            inSearch = {};
            search->click();
            QCOMPARE(t->state(), ds::DataSet::State::Insert);
            QCOMPARE(t->value("nome").toString(), "Honorario");
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_tipo").toInt(), 1);

            const auto chooseEfectivo = [](TfmSearch &s) {
                QTest::keyClicks(s.searchEdit(), "Efec");
                s.search();
                s.choose();
                return s.result();
            };
            inSearch = chooseEfectivo;
            search->click();
            QCOMPARE(script.texts(), QStringList{"Registo Guardado com sucesso!"});
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_tipo WHERE nome='Honorario'").toInt(), 1);
            QCOMPARE(t->value("nome").toString(), "Efectivo");

            // A name cleared, then a search: refused, nothing blank stored.
            script.clear();
            type(w, "nome", "   ");
            inSearch = chooseEfectivo;
            search->click();
            QCOMPARE(script.texts(), QStringList{EmptyName});
            QVERIFY(t->isEditing());
            QCOMPARE(f.scalar("SELECT COUNT(*) FROM socio_tipo WHERE TRIM(nome)=''").toInt(), 0);
            w.button("btnClose")->click();
        };
        openForm(main, "TfmFormularioTipoSocio", f->ztSocio_Tipo);
        inSearch = {};
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(nome ORDER BY nome) FROM socio_tipo").toString(), "Efectivo,Honorario");
    }

    // Both tests run: an empty name and a refused tax number are told one
    // after the other; a valid name without a tax number is saved.
    void entityChecks()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        prompt::Script script;
        inForm = [&](ReferenceForm &w) {
            QVERIFY(UnnamedControls(&w).isEmpty());
            type(w, "nif", "123456780");
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList({EmptyName, "O número de NIF é inválido!"}));
            QCOMPARE(script.shown().last().kind, MsgKind::Error);
            QCOMPARE(w.focusWidget(), w.control("nif"));

            script.clear();
            type(w, "nome", "Papelaria Central");
            type(w, "nif", "323456782"); // an individual's number issued since 2019
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList{"Registo Guardado com sucesso!"});

            type(w, "nome", "Sem NIF");
            w.button("btnSave")->click();
            w.button("btnClose")->click();
        };
        openForm(main, "TfmFormularioEntidade", f->ztEntidade);
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(CONCAT(nome, '/', COALESCE(nif, '-')) ORDER BY id) FROM entidade")
                     .toString(),
                 "Papelaria Central/323456782,Sem NIF/-");
    }

    // The expense document's checks in order; the entity and payment method
    // can be added from the form; the saved document gets its date parts.
    void expenseDocument()
    {
        ModuleFixture f;
        f.addAssociation();
        TfmMain main(f.dm());
        prompt::Script script;
        ds::DataSet &docs = *f->ztEntidade_Docs;
        inForm = [&](ReferenceForm &w) {
            QVERIFY(UnnamedControls(&w).isEmpty());
            type(w, "numero_documento", "  FT 1/7  ");
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList{emptyField("Entidade")});

            // "Inserir nova Entidade" opens the entity form on a new row.
            inForm = [&](ReferenceForm &entity) {
                type(entity, "nome", "Grafica Sul");
                entity.button("btnSave")->click();
                entity.button("btnClose")->click();
            };
            w.findChild<QToolButton *>("btnAddId_entidade")->click();
            auto *entities = qobject_cast<DBLookupCombo *>(w.control("id_entidade"));
            QCOMPARE(entities->findText("Grafica Sul"), 0);
            entities->setCurrentIndex(0);
            emit entities->activated(0); // as a choice with the mouse
            QCOMPARE(docs.state(), ds::DataSet::State::Insert);
            QCOMPARE(docs.value("numero_documento").toString(), "FT 1/7");

            script.clear();
            docs.setValue("data_emissao", QDate(2026, 3, 14));
            docs.setValue("prazo_pagamento", QDate(2026, 4, 14));
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList{emptyField("Valor a Pagar")});
            type(w, "montante_documento", "12,5");
            docs.clearValue("prazo_pagamento");
            w.button("btnSave")->click();
            QCOMPARE(script.texts().last(), emptyField("Data Limite"));
            QCOMPARE(w.focusWidget(), w.control("prazo_pagamento"));
            docs.setValue("prazo_pagamento", QDate(2026, 4, 14));
            w.button("btnSave")->click();
            QCOMPARE(script.texts().last(), "Registo Guardado com sucesso!");
            w.button("btnClose")->click();
        };
        openForm(main, "TfmFormularioEntidadeDocs", &docs);
        QCOMPARE(f.scalar("SELECT CONCAT(numero_documento, '|', ano, '-', mes, '-', dia) FROM entidade_documentos")
                     .toString(),
                 "FT 1/7|2026-3-14");
        QCOMPARE(f.scalar("SELECT montante_documento FROM entidade_documentos").toDouble(), 12.5);
        QCOMPARE(f.scalar("SELECT COUNT(*) FROM entidade").toInt(), 1);
    }

    void revenue()
    {
        ModuleFixture f;
        f.addAssociation();
        ds::DataSet &types = *f->ztReceitaTipo;
        types.append();
        types.setValue("nome", "Bar");
        types.post();
        TfmMain main(f.dm());
        prompt::Script script;
        ds::DataSet &revenues = *f->ztReceitaDetalhes;
        inForm = [&](ReferenceForm &w) {
            QVERIFY(UnnamedControls(&w).isEmpty());
            revenues.setValue("id_receita_tipo", types.value("id"));
            type(w, "descricao", "Venda de rifas");
            w.button("btnSave")->click();
            QCOMPARE(script.texts(), QStringList{emptyField("Montante")});
            type(w, "montante", "-5");
            w.button("btnSave")->click();
            QCOMPARE(script.texts().last(), emptyField("Data Emissão"));
            revenues.setValue("data", QDate(2025, 12, 1));
            w.button("btnSave")->click();
            QCOMPARE(script.texts().last(), "Registo Guardado com sucesso!");

            // Deleting names the type and the date.
            script.clear();
            revenues.cancel();
            revenues.first();
            script.answer(mbCancel);
            w.button("btnDelete")->click();
            QCOMPARE(script.texts(),
                     QStringList{"Deseja realmente Apagar o Registo \"Tipo Receita: Bar de 01/12/2025\" da Base de Dados?"});
            w.button("btnClose")->click();
        };
        openForm(main, "TfmFormularioReceita", &revenues);
        QCOMPARE(f.scalar("SELECT CONCAT(ano, '-', mes, '-', dia) FROM receita_detalhes").toString(), "2025-12-1");
        QCOMPARE(f.scalar("SELECT montante FROM receita_detalhes").toDouble(), -5.0);
    }
};

QTEST_MAIN(TestReferenceForms)
#include "tst_reference_forms.moc"
