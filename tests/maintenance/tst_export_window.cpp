// The export and import window on a real server: the tables it offers and
// their order, both file kinds through the save and open dialogs, the
// empty-table warning, a failure the operation recorded shown to the user.
#include "app/window_classes.h"
#include "maintenance/export_window.h"
#include "maintenance/transfer_rows.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/test_installation.h"
#include "ui/common/window_registry.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace transfer_test;

namespace {

// Reads the first-column text of each top-level row of the tree named "lvTabelas", in display
// order. Row indexes passed to select() refer to this order: for example, 13 and 14 are the two
// "Entidade" rows.
QStringList offeredNames(TfmFormularioExport &w)
{
    QStringList names;
    auto *tree = w.findChild<QTreeWidget *>("lvTabelas");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        names << tree->topLevelItem(i)->text(0);
    return names;
}

// Makes a table row and a file-kind row current, as a user click would. Kind row 0 is the
// spreadsheet kind and row 1 is CSV, matching the list checked in offersTheNamedTablesInOrder.
void select(TfmFormularioExport &w, int tableRow, int kindRow)
{
    auto *tree = w.findChild<QTreeWidget *>("lvTabelas");
    tree->setCurrentItem(tree->topLevelItem(tableRow));
    w.findChild<QListWidget *>("lbTiposFicheiros")->setCurrentRow(kindRow);
}

// Finds the push button by object name and clicks it. The click's handler runs to its end before
// this returns, so the caller can check its messages and files right away.
void click(TfmFormularioExport &w, const char *button) { w.findChild<QPushButton *>(button)->click(); }

} // namespace

// Each slot builds its own ModuleFixture and window. dir_ lives as long as the test object, so the
// export slots share one temporary folder.
class TestExportWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { TestInstallation::instance(); }
    // Clears both chooser hooks after every slot. The lambdas capture a finished slot's locals, so
    // the next slot must not reach them.
    void cleanup()
    {
        prompt::SetFileChooser({});
        prompt::SetSaveFileChooser({});
    }

    void offersTheNamedTablesInOrder()
    {
        ModuleFixture f;
        TfmFormularioExport w;
        QCOMPARE(w.windowTitle(), QString("Formulário de Exportação e Importação de Dados"));
        QCOMPARE(offeredNames(w), QStringList({"Associação", "Tipo de Sócio", "Sócio", "Tipo de Pagamento",
                                               "Opção de Pagamento", "Utilizadores", "Modalidade", "Emails",
                                               "Lista de Inscrições (Modalidades)", "Lista de Inscrições (Sócios)",
                                               "Quotas de Sócios", "Contas Gmail", "Cargos de Órgãos Sociais",
                                               "Entidade", "Entidade", "Familiares de Sócio", "Tipos de Receita"}));
        // With nothing chosen yet, the window's selected table is the first row's, "Associação".
        QCOMPARE(w.selectedTable(), f->ztAssociacao);
        select(w, 14, 0);
        // Two rows share the caption "Entidade"; only the index tells them apart.
        QCOMPARE(w.selectedTable(), f->ztEntidade_Docs); // the second "Entidade"
        auto *kinds = w.findChild<QListWidget *>("lbTiposFicheiros");
        QCOMPARE(kinds->count(), 2);
        QCOMPARE(kinds->item(0)->text(), QString("MS Excel (.xlsx)"));
        QCOMPARE(kinds->item(1)->text(), QString("CSV (.csv)"));
        QVERIFY(w.spreadsheetKind());
        // An empty list means every control in the window carries a name.
        QCOMPARE(UnnamedControls(&w), QStringList());

        RegisterAllWindows();
        QVERIFY(IsWindowClassRegistered("TfmFormularioExport"));
        w.show();
        click(w, "btnClose");
        QVERIFY(!w.isVisible());
    }

    // "kind" is the row in lbTiposFicheiros, and "filter" is the save dialog's filter expected for
    // it.
    void exportAndImportThroughTheDialogs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("filter");
        QTest::newRow("spreadsheet") << 0 << "entidades.xlsx" << "Microsoft Office Excel (.xlsx)|*.xlsx";
        QTest::newRow("text") << 1 << "entidades.csv" << "CSV (.csv)|*.csv";
    }
    void exportAndImportThroughTheDialogs()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, filter);
        ModuleFixture f;
        seedRegister(f, false);
        const QStringList before = storedRows(f, "entidade");
        TfmFormularioExport w;
        // Row 13 is the first of the two "Entidade" rows.
        select(w, 13, kind);
        const QString path = dir_.filePath(file);
        // Every FileChoice either dialog receives is recorded, so the count shows how many dialogs
        // opened. Both dialogs return the same path, so the import reads back the file just
        // exported.
        QList<FileChoice> asked;
        prompt::SetSaveFileChooser([&](const FileChoice &c) {
            asked << c;
            return path;
        });
        prompt::SetFileChooser([&](const FileChoice &c) {
            asked << c;
            return path;
        });
        prompt::Script script;
        click(w, "btnExportar");
        QCOMPARE(script.texts(), QStringList{"Exportação concluída!"});
        QVERIFY(QFile::exists(path));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, QString("Guardar exportação do ficheiro"));
        QCOMPARE(asked[0].filter, filter);

        // Changes every stored name, then rereads the table object. Matching storedRows against
        // before proves the import wrote the exported values back.
        f->_db.exec("UPDATE entidade SET nome = 'mudado'");
        f->ztEntidade->refresh();
        script.clear();
        click(w, "btnImportar");
        QCOMPARE(script.texts(), QStringList{"Importação concluída!"});
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].title, QString("Guardar exportação do ficheiro"));
        QCOMPARE(storedRows(f, "entidade"), before);
        // The export button is enabled again once both operations have finished.
        QVERIFY(w.findChild<QPushButton *>("btnExportar")->isEnabled());
    }

    // "Cancelar" during an export: the user is told, and neither the file
    // nor a part of it is left.
    void cancelledExportLeavesNoFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("spreadsheet") << 0 << "parada.xlsx";
        QTest::newRow("text") << 1 << "parada.csv";
    }
    void cancelledExportLeavesNoFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        ModuleFixture f;
        seedRegister(f, false);
        TfmFormularioExport w;
        select(w, 13, kind);
        // A folder of its own, so the listing at the end shows only what the cancelled export
        // left.
        QTemporaryDir out;
        prompt::SetSaveFileChooser([&](const FileChoice &) { return out.filePath(file); });
        prompt::Script script;
        prompt::ProgressScript progress;
        // Cancels at progress step 1, after the export has begun.
        progress.cancelAt(1);
        click(w, "btnExportar");
        QCOMPARE(script.texts(), QStringList{"Operação cancelada; nada foi alterado."});
        QVERIFY(progress.cancelOffered());
        QCOMPARE(progress.captions(), QStringList{"Exportação"});
        // Hidden files are listed too, so a hidden partial file would also fail the check.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!f->progress());
        QVERIFY(w.findChild<QPushButton *>("btnExportar")->isEnabled());
    }

    void emptyTableWarnsAndCancelDoesNothing()
    {
        ModuleFixture f;
        // Until an export needs it, the emails table object is not open.
        QVERIFY(!f->ztEmails->isActive()); // opened only when needed
        TfmFormularioExport w;
        // Row 7 is "Emails", and kind row 1 is CSV.
        select(w, 7, 1);
        QCOMPARE(w.selectedTable(), f->ztEmails);
        prompt::SetSaveFileChooser([&](const FileChoice &) { return dir_.filePath("emails.csv"); });
        prompt::Script script;
        click(w, "btnExportar");
        QCOMPARE(script.texts(), QStringList{"A tabela encontra-se Vazia!"});
        QVERIFY(!f->ztEmails->isActive()); // closed again
        QVERIFY(!QFile::exists(dir_.filePath("emails.csv")));

        script.clear();
        // An empty path is how the file dialog reports cancel. The import then shows no message at
        // all.
        prompt::SetFileChooser([](const FileChoice &) { return QString(); });
        click(w, "btnImportar");
        QVERIFY(script.texts().isEmpty());
    }

    void recordedFailureIsShown()
    {
        ModuleFixture f;
        TfmFormularioExport w;
        select(w, 13, 0);
        const QString path = dir_.filePath("not_a_workbook.xlsx");
        // A text line saved under an .xlsx name, so the spreadsheet reader fails on it.
        writeFile(path, "id;nome\r\n");
        prompt::SetFileChooser([&](const FileChoice &) { return path; });
        prompt::Script script;
        click(w, "btnImportar");
        QCOMPARE(script.texts().size(), 1);
        // Only the fixed start, the path and its line break are checked; anything after them may
        // vary.
        QVERIFY(script.texts()[0].startsWith("Impossível abrir ficheiro Excel.\r\nNome do Ficheiro: " + path + "\r\n"));
        QCOMPARE(script.shown()[0].kind, MsgKind::Warning);
    }
};

QTEST_MAIN(TestExportWindow)
#include "tst_export_window.moc"
