// The dues list on a real server: the "Pago" and "Em Falta" filters on the
// stored debt, the rows' colours, the enrolments of the selected member,
// "Editar", and "Imprimir" with its search, its option and its filter.
#include "app/window_classes.h"
#include "data/data_module.h"
#include "forms/dues/dues_list_window.h"
#include "platform/prompt/prompt.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/message_radio.h"
#include "ui/common/pictures.h"
#include "ui/common/search_window.h"
#include "ui/main/main_window.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QToolButton>

namespace {

// Ana owes nothing, Bruno 0.40, Carla 25 (stored debts); Ana is enrolled
// in "Natacao" too, with a debt there of 0 and none in the general activity.
struct Club {
    // Each test builds its own Club, so the rows, filters and cursors set by one test do not reach
    // the next.
    ModuleFixture f;
    // Kept so print() can check that the report was made for the activity the search chose.
    qint64 natacao = 0;

    Club()
    {
        f.addAssociation();
        natacao = f.addActivity(QStringLiteral("Natacao"));
        const qint64 ana = f.addMember(QStringLiteral("Ana"));
        f.addMember(QStringLiteral("Bruno"));
        f.addMember(QStringLiteral("Carla"));
        f.addEnrolment(natacao, ana);
        // Debts are written by SQL straight into the table. Bruno's 0.40 is below one unit yet
        // must count as owed, and every other name, Ana included, gets 0.
        f->_db.exec(QStringLiteral("UPDATE socio SET divida = CASE nome WHEN 'Bruno' THEN 0.40 WHEN 'Carla' THEN 25"
                                   " ELSE 0 END"));
        // Ana's Natacao enrolment is given a debt of 3, which filtersCompareTheStoredDebt uses to
        // show that her enrolments are listed whatever they owe.
        f->_db.exec(QStringLiteral("UPDATE modalidade_socio SET divida=3 WHERE id_modalidade=%1").arg(natacao));
        // The updates bypass the datasets, so all three are refreshed; otherwise they would still
        // hold the values from before.
        for (ds::DataSet *t : {f->ztSocio, f->ztSocio_Mod, f->ztModalidade_Socio})
            t->refresh();
        // The window opens on Ana. coloursByTheDebtToTheCent relies on row 0 being the current,
        // and so selected, row.
        f->ztSocio->first();
    }
};

// Reads "nome" row by row from the grid's dataset, so the list follows the dataset's current
// filter and order.
QStringList names(DataGrid *grid)
{
    QStringList out;
    for (int row = 0; row < grid->dataSet()->rowCount(); ++row)
        out << grid->dataSet()->value(row, QStringLiteral("nome")).toString();
    return out;
}

// The colour drawn at the left of a row of the member grid.
QColor rowColour(TfmListaDeQuotas &w, int row)
{
    // The window must be shown and exposed first, since the colour is read from a grab of the
    // viewport, not from the model.
    DataGrid *grid = w.memberGrid();
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    // Sampled two pixels inside the cell's top-left corner, so the background is read rather than
    // the cell border or grid line.
    return image.pixelColor(cell.left() + 2, cell.top() + 2);
}

} // namespace

class TestDuesList : public QObject {
    Q_OBJECT

private slots:
    // Windows are registered so TfmMain can open them by class name, which editOpensTheDuesWindow
    // and "Editar" need.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
        LoadButtonGlyphs();
    }
    // The tests' dialog and message hooks capture locals by reference, so they are cleared after
    // each test, before those locals are gone.
    void cleanup()
    {
        prompt::SetDialogRunner({});
        prompt::SetMessageHandler({});
    }

    void layout()
    {
        Club c;
        TfmListaDeQuotas w;
        w.resize(900, 560);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Listagem de Quotas Pagas e/ou em Falta"));
        // Tag, object name, caption and tooltip of each button; w.button() looks a button up by
        // its tag.
        const struct {
            int tag;
            const char *name, *caption, *hint;
        } buttons[] = {{1, "btnQuotaPaga", "Pago", "Quota Paga"},
                       {2, "btnQuotaFalta", "Em Falta", "Quotas em Falta"},
                       {3, "btnEdit", "Editar", "Editar Registo"},
                       {4, "btnPrint", "Imprimir", "Imprimir Relatório de Impressão"},
                       {5, "btnClose", "Fechar", "Fechar Janela"}};
        for (const auto &b : buttons) {
            QToolButton *button = w.button(b.tag);
            QVERIFY(button);
            QCOMPARE(button->objectName(), QLatin1String(b.name));
            QCOMPARE(button->text(), QString::fromUtf8(b.caption));
            QCOMPARE(button->toolTip(), QString::fromUtf8(b.hint));
            QCOMPARE(button->size(), QSize(75, 75));
        }
        // "Fechar" exists but is hidden when the window is shown on its own like this.
        QVERIFY(!w.button(5)->isVisible());
        auto titles = [](DataGrid *g) {
            QStringList out;
            for (int i = 0; i < g->model()->columnCount(); ++i)
                out << g->model()->headerData(i, Qt::Horizontal).toString();
            return out;
        };
        QCOMPARE(titles(w.memberGrid()), (QStringList{"Código", "Nº Sócio", "Nome Sócio", "N.I.F", "Dívida"}));
        QCOMPARE(titles(w.enrolmentGrid()),
                 (QStringList{"Modalidade", "Data Adesão", "Data Saída", "Promoção", "Dívida", "Pago"}));
        QVERIFY(w.enrolmentGrid()->height() >= 100);
        // An empty list from UnnamedControls is the accessibility check this window must pass.
        QVERIFY(UnnamedControls(&w).isEmpty());
        // A picture of the window is saved only when TESSELMAR_PICTURES names a folder.
        if (!qEnvironmentVariableIsEmpty("TESSELMAR_PICTURES"))
            w.grab().save(qEnvironmentVariable("TESSELMAR_PICTURES") + QStringLiteral("/dues_list.png"));
    }

    void coloursByTheDebtToTheCent()
    {
        // The colour and the "Pago" / "Em Falta" lists apply one rule: a
        // debt of any cent is owed.
        QCOMPARE(DebtRowColours(0, false).background, QColor(0xD9, 0xFF, 0xD9));
        // 0.004 is under a cent, so it takes the paid colour. The second argument picks the
        // selected shade, which is the one row 0 shows below.
        QCOMPARE(DebtRowColours(0.004, true).background, QColor(0xBE, 0xFE, 0xAB));
        QCOMPARE(DebtRowColours(0, false).text, QColor(0x00, 0x80, 0x00));
        QVERIFY(DebtRowColours(0, true).bold);
        QVERIFY(!DebtRowColours(0, false).bold);
        // 0.01 is the smallest debt that counts as owed, and 0.40 gets the same colour as 25: the
        // shade tells owed from paid, not how much is owed.
        QCOMPARE(DebtRowColours(0.01, false).background, QColor(0xFF, 0xDD, 0xDD));
        QCOMPARE(DebtRowColours(0.40, false).background, QColor(0xFF, 0xDD, 0xDD));
        QCOMPARE(DebtRowColours(25, true).background, QColor(0xFF, 0xAA, 0xAA));
        QCOMPARE(DebtRowColours(25, false).text, QColor(0xCD, 0x00, 0x00));
        QVERIFY(DebtRowColours(25, false).bold);

        // As drawn: Ana (selected, no debt), Bruno (0.40 owed), Carla.
        Club c;
        TfmListaDeQuotas w;
        w.resize(900, 560);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(names(w.memberGrid()), (QStringList{"Ana", "Bruno", "Carla"}));
        // Ana is the current row, so her row shows the selected paid shade.
        QCOMPARE(rowColour(w, 0), QColor(0xBE, 0xFE, 0xAB));
        QCOMPARE(rowColour(w, 1), QColor(0xFF, 0xDD, 0xDD));
        QCOMPARE(rowColour(w, 2), QColor(0xFF, 0xDD, 0xDD));
        // Moving the dataset's cursor moves the selection, so Carla's row turns to the selected
        // owed shade without a click.
        c.f->ztSocio->last();
        QCOMPARE(rowColour(w, 2), QColor(0xFF, 0xAA, 0xAA));
    }

    void filtersCompareTheStoredDebt()
    {
        Club c;
        {
            TfmListaDeQuotas w;
            w.show();
            w.button(1)->click(); // "Pago"
            QCOMPARE(names(w.memberGrid()), QStringList{"Ana"});
            // The member's enrolments all show, whatever they owe.
            c.f->ztSocio->first();
            // Ana has two enrolments, the general one and Natacao, and Natacao's debt of 3 does
            // not hide it.
            QCOMPARE(w.enrolmentGrid()->dataSet()->rowCount(), 2);
            w.button(2)->click(); // "Em Falta": 0.40 still owes
            QCOMPARE(names(w.memberGrid()), (QStringList{"Bruno", "Carla"}));
            // The filter is set on the shared ztSocio dataset itself, so it is seen outside the
            // window while the window lives.
            QVERIFY(c.f->ztSocio->filtered());
        }
        // Closed: every member again.
        QVERIFY(!c.f->ztSocio->filtered());
        QVERIFY(c.f->ztSocio->filter().isEmpty());
        // All three members come back once the window is destroyed at the end of the block.
        QCOMPARE(c.f->ztSocio->rowCount(), 3);
    }

    void editOpensTheDuesWindow()
    {
        Club c;
        // Opened through TfmMain, so the window sits in a slot and "Editar" can open TfmQuadroPag
        // into another slot, found by class name.
        TfmMain main(c.f.dm());
        main.openWindow(QStringLiteral("TfmListaDeQuotas"), false);
        auto *w = qobject_cast<TfmListaDeQuotas *>(main.windowInSlot(QStringLiteral("TfmListaDeQuotas")));
        QVERIFY(w);
        QVERIFY(UnnamedControls(w).isEmpty());
        w->button(3)->click();
        QVERIFY(main.windowInSlot(QStringLiteral("TfmQuadroPag")));
    }

    void print_data()
    {
        QTest::addColumn<bool>("found");  // the search closes with OK
        QTest::addColumn<int>("option");  // -1: the option choice cancelled
        QTest::addColumn<QString>("filter"); // while the report is asked for
        QTest::newRow("search cancelled") << false << 0 << QString();
        QTest::newRow("paid") << true << 0 << "divida=0";
        QTest::newRow("unpaid") << true << 1 << "divida<>0";
        // With the option prompt cancelled the report is still shown, expected with an empty
        // filter but with filtering on.
        QTest::newRow("option cancelled") << true << -1 << "";
    }

    void print()
    {
        QFETCH(bool, found);
        QFETCH(int, option);
        QFETCH(QString, filter);
        Club c;
        TfmMain main(c.f.dm());
        TfmListaDeQuotas w(&main);
        ds::DataSet &enrolments = *c.f->ztModalidade_Socio;
        // An unrelated filter is set first, so the test sees that "Imprimir" replaces it during
        // the report and clears it afterwards.
        enrolments.setFilter(QStringLiteral("divida>100"));
        enrolments.setFiltered(true);
        // The activities start on the first row, so a Natacao id at report time can only come from
        // the search.
        c.f->ztModalidade->first();
        QStringList asked;
        QStringList shown;
        QString filterShown;
        bool filteredShown = false;
        qint64 activityShown = 0;
        // Each modal dialog is handled by its type. The search finds and chooses Natacao. The
        // option prompt records its options and checks rdgOption<option>. The print preview
        // records the enrolments' filter and the current activity, then is rejected so nothing
        // prints.
        prompt::SetDialogRunner([&](QDialog &d) {
            if (auto *s = qobject_cast<TfmSearch *>(&d)) {
                asked << QStringLiteral("search");
                if (!found)
                    return int(QDialog::Rejected);
                s->searchEdit()->setText(QStringLiteral("Natacao"));
                s->search();
                s->choose();
                // result() passes on what choose() decided instead of forcing Accepted.
                return s->result();
            }
            if (auto *r = qobject_cast<TfmMessageRadio *>(&d)) {
                asked << r->options;
                if (option < 0)
                    return int(QDialog::Rejected);
                r->prepareOptions();
                r->findChild<QRadioButton *>(QStringLiteral("rdgOption%1").arg(option))->setChecked(true);
                r->choose();
                return r->result();
            }
            if (qobject_cast<QPrintPreviewDialog *>(&d)) {
                shown << d.windowTitle();
                filterShown = enrolments.filter();
                filteredShown = enrolments.filtered();
                activityShown = c.f->ztModalidade->value(QStringLiteral("id")).toLongLong();
            }
            return int(QDialog::Rejected);
        });
        // Any message is recorded the same way, so an unexpected one makes shown hold more than
        // the single preview title checked below.
        prompt::SetMessageHandler([&](const ShownMessage &m) {
            shown << m.text;
            filterShown = enrolments.filter();
            filteredShown = enrolments.filtered();
            activityShown = c.f->ztModalidade->value(QStringLiteral("id")).toLongLong();
            return mbOK;
        });
        w.button(4)->click();
        if (!found) {
            // A cancelled search stops at once: no option prompt and no report.
            QCOMPARE(asked, QStringList{"search"});
            QVERIFY(shown.isEmpty());
        } else {
            // The options are offered in this order, so option 0 gives "divida=0" and option 1
            // gives "divida<>0".
            QCOMPARE(asked, (QStringList{"search", "Filtrar por: Quotas Pagas", "Filtrar por: Quotas a Pagar"}));
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first(), QStringLiteral("Ficha de Impressão - Lista de Sócios por Modalidades"));
            QCOMPARE(filterShown, filter);
            QVERIFY(filteredShown);
            QCOMPARE(activityShown, c.natacao);
        }
        // Afterwards (and when cancelled) the enrolments are unfiltered.
        QVERIFY(!enrolments.filtered());
        QVERIFY(enrolments.filter().isEmpty());
    }
};

QTEST_MAIN(TestDuesList)
#include "tst_dues_list.moc"
