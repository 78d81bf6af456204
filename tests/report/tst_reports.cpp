// The printed reports of the register: their page model (texts, places,
// fonts, page count), the PDF they write, and PrintReport through the main
// window reaching the preview.
#include "app/window_classes.h"
#include "platform/dataset/dataset.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_preview.h"
#include "reports/layout_report.h"
#include "reports/report_builders.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using report::Page;
using report::PlacedElement;

namespace {

using Builder = report::Layout (*)(ds::DataSet *);

// Returns the index-th placed element with that name, or nullptr when the page has index or fewer
// of them, so a test can QVERIFY the element exists before using it.
const PlacedElement *Named(const Page &page, const QString &name, int index = 0)
{
    const auto found = page.named(name);
    return index < found.size() ? found[index] : nullptr;
}

// The footer as it reads: page number followed by the page-count label.
QString FooterText(const Page &page)
{
    // Joins the page number and the count label, e.g. "2" + " / 3" gives "2 / 3"; both elements
    // are expected on every page.
    return Named(page, "pagina")->text + Named(page, "n_paginas")->text;
}

// Runs pdftotext with -layout, writing to standard output ("-"), and waits up to 30 s; on a
// timeout it returns an empty string, so any contains() check that follows fails instead of
// hanging.
QString PdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext ends each page with a form feed, so the number of '\f' characters equals the number of
// pages.
int PdfPages(const QString &path) { return int(PdfText(path).count(QChar('\f'))); }

// Writes a solid 60 × 80 JPEG, creating the folder first because QImage::save does not create
// missing directories; a failing save records the failure and QVERIFY returns from this helper
// only.
void WriteJpeg(const QString &path, QColor color)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, "JPG"));
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        // Registers the window classes once, before the tests that create reports from a class
        // name through CreateReportOfClass or printReport.
        RegisterAllWindows();
    }
    // Runs after every test: the prompt hooks are reset so a lambda capturing a finished test's
    // locals is never called again, and the photo and logo folders are removed so files written by
    // one test cannot show up in another, where an empty photo frame is expected.
    void cleanup()
    {
        prompt::SetDialogRunner({});
        prompt::SetSaveFileChooser({});
        QDir(AppDir() + "AppData/fotografias").removeRecursively();
        QDir(AppDir() + "AppData/logotipos").removeRecursively();
    }

    // The association's name shrinks a point at a time while wider than its
    // label, to 7 points (6 on the association sheet) at the least.
    void associationNameFitsItsLabel_data()
    {
        QTest::addColumn<Builder>("builder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("points");
        // The phrase is doubled and cut to 80 characters, so the name stays too wide even at the
        // smallest size and the font ends at its floor.
        const QString longName = QString("Associação Desportiva, Cultural e Recreativa dos Amigos do Mar ").repeated(2).left(80);
        QTest::newRow("short name, member list") << Builder(reports::MembersList) << "Clube Naval" << 10.0;
        QTest::newRow("long name, member list") << Builder(reports::MembersList) << longName << 7.0;
        QTest::newRow("long name, officers") << Builder(reports::OfficersList) << longName << 7.0;
        QTest::newRow("long name, association sheet") << Builder(reports::AssociationSheet) << longName << 6.0;
        QTest::newRow("short name, association sheet") << Builder(reports::AssociationSheet) << "Clube Naval" << 10.0;
        // Slightly too wide: one or two points smaller suffice.
        QTest::newRow("name a little wide") << Builder(reports::MembersList)
                                            << "Associação Recreativa e Cultural dos Pescadores da Nazaré" << 8.0;
    }
    void associationNameFitsItsLabel()
    {
        QFETCH(Builder, builder);
        QFETCH(QString, name);
        QFETCH(double, points);
        ModuleFixture f;
        f.addAssociation(name);
        // With a null dataset the builders take their data from the current records, as the
        // association here comes from the fixture.
        report::Layout layout = builder(nullptr);
        const QList<Page> pages = report::AllPages(layout);
        const PlacedElement *label = Named(pages.first(), "nome_associacao");
        QVERIFY(label);
        QCOMPARE(label->text, name);
        QCOMPARE(label->font.pointSize, points);
        // The label's rectangle stays the same whatever size the font shrinks to: 10 + 34.4 from
        // the left, 10 + 5.6 from the top, 99.2 × 4.6 mm.
        QCOMPARE(label->rect, QRectF(10 + 34.4, 10 + 5.6, 99.2, 4.6));
        QVERIFY(Named(pages.first(), "logo")->image.isNull()); // no logo file: empty, nothing said
    }

    // 130 members over several pages: the heading on every page, the title
    // on the first only, rows in order at their places, "n / N" below.
    void membersListPagesAndFooter()
    {
        ModuleFixture f;
        f.addAssociation();
        for (int i = 1; i <= 130; ++i)
            f.addMember(QString("Sócio %1").arg(i, 3, 10, QChar('0')));
        f->ztSocio->setSort("nome", ds::DataSet::Order::Ascending);
        LayoutReport report(reports::MembersList, f->ztSocio, nullptr);
        // The page count is known only after a full layout, so preparePages runs a first pass and
        // returns the count, setPageCountText then sets " / 3", and the pages are laid out again
        // with that label in the footer.
        QVERIFY(report.hasPageCountLabel());
        const int count = report.preparePages();
        // 44 + 46 + 40 = 130, so the third page holds the last 40 rows.
        QCOMPARE(count, 3); // 44 rows on the first page, 46 on the others
        report.setPageCountText(" / " + QString::number(count));
        const QList<Page> pages = report::AllPages(report.layout());
        QCOMPARE(pages.size(), 3);
        QStringList names;
        for (const Page &page : pages) {
            QCOMPARE(FooterText(page), QString("%1 / 3").arg(page.number));
            QCOMPARE(Named(page, "nome_associacao")->text, "Clube Naval");
            // The column heading "Nº Sócio" appears once on each page, repeated at every page
            // break and never doubled.
            QCOMPARE(page.texts().count("Nº Sócio"), 1); // column headings on every page
            QCOMPARE(page.named("titulo").size(), page.number == 1 ? 1 : 0);
            for (const PlacedElement *e : page.named("nome"))
                if (e->rect.left() > 30) // the member's name column, not the heading
                    names << e->text;
        }
        QCOMPARE(names.size(), 130);
        QCOMPARE(names.first(), "Sócio 001");
        QCOMPARE(names.last(), "Sócio 130");
        // First row: below heading (35.7), title (14) and column headings (5.3).
        const PlacedElement *first = Named(pages[0], "nome");
        // Row top: 10 margin + 35.7 heading + 14 title + 5.3 column headings = 65 mm; left: 10 +
        // 20.4 + 0.8 = 31.2 mm, which also passes the left > 30 filter used above.
        QCOMPARE(first->rect.top(), 10 + 35.7 + 14 + 5.3);
        QCOMPARE(first->rect.left(), 10 + 20.4 + 0.8);
        QCOMPARE(first->font.family, "Arial");
        QCOMPARE(first->font.pointSize, 8.0);
        // The footer stays at the bottom of the page.
        QCOMPARE(Named(pages[2], "n_paginas")->rect.top(), 297 - 10 - 10.6 + 3.3);
    }

    // One sheet per member; each loads its own photo or shows an empty frame,
    // never the photo of the member before it.
    void memberSheetsPhotos()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 ana = f.addMember("Ana");
        f.addMember("Bruno");
        const qint64 carla = f.addMember("Carla");
        f->ztSocio->setSort("nome", ds::DataSet::Order::Ascending);
        // Photos are looked up by member id under AppData/fotografias; Bruno gets no file, so his
        // sheet must show an empty frame.
        WriteJpeg(AppDir() + QString("AppData/fotografias/%1.jpg").arg(ana), Qt::red);
        WriteJpeg(AppDir() + QString("AppData/fotografias/%1.jpg").arg(carla), Qt::blue);

        report::Layout all = reports::MemberSheet(f->ztSocio);
        QStringList members;
        QList<bool> photos;
        // Several sheets can share a page, so the i-th "nome" is paired with the i-th "fotografia"
        // on the same page.
        report::LayOut(all, [&](Page &page) {
            for (int i = 0; i < page.named("fotografia").size(); ++i) {
                members << Named(page, "nome", i)->text;
                photos << !Named(page, "fotografia", i)->image.isNull();
            }
            return true;
        });
        QCOMPARE(members, QStringList({"Ana", "Bruno", "Carla"}));
        // Bruno's sheet comes right after Ana's, and its photo is empty rather than a copy of
        // hers.
        QCOMPARE(photos, QList<bool>({true, false, true}));

        // Without given data: the current member only.
        f->ztSocio->locate("nome", "Bruno");
        report::Layout one = reports::MemberSheet(nullptr);
        const QList<Page> pages = report::AllPages(one);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].named("fotografia").size(), 1);
        QVERIFY(pages[0].texts().contains("Bruno"));
        QVERIFY(!pages[0].texts().contains("Ana"));
        QVERIFY(pages[0].named("fotografia").first()->image.isNull());
    }

    void logoInHeadingAndAssociationSheet()
    {
        ModuleFixture f;
        const qint64 id = f.addAssociation();
        // The logo is looked up by association id under AppData/logotipos, and it feeds both the
        // heading logo and the one on the sheet itself.
        WriteJpeg(AppDir() + QString("AppData/logotipos/%1.jpg").arg(id), Qt::darkGreen);
        report::Layout layout = reports::AssociationSheet(nullptr);
        const QList<Page> pages = report::AllPages(layout);
        QCOMPARE(pages.size(), 1);
        QVERIFY(!Named(pages[0], "logo")->image.isNull());
        QVERIFY(!Named(pages[0], "logo_ficha")->image.isNull());
        // 10 + 8.5 = 18.5 mm from the left; 10 + 35.7 heading + 14 title + 3.2 = 62.9 mm from the
        // top; a 29.1-mm square.
        QCOMPARE(Named(pages[0], "logo_ficha")->rect, QRectF(10 + 8.5, 10 + 35.7 + 14 + 3.2, 29.1, 29.1));
        QVERIFY(pages[0].texts().contains("Observações"));
    }

    // An activity without enrolments prints its line and the member headings
    // with no rows; with enrolments one row each.
    void activityMembers()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 natacao = f.addActivity("Natação");
        f.addActivity("Vela");
        const qint64 ana = f.addMember("Ana");
        f.addEnrolment(natacao, ana);
        // Vela has no enrolments: the report still prints the activity line and the member
        // headings such as "Data Saída", but no "socio_nome" rows.
        f->ztModalidade->locate("nome", "Vela");
        report::Layout empty = reports::ActivityMembersList(nullptr);
        QList<Page> pages = report::AllPages(empty);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].texts().contains("Vela"));
        QVERIFY(pages[0].texts().contains("Data Saída"));
        QVERIFY(pages[0].named("socio_nome").isEmpty());

        // Switching to Natação, where Ana is enrolled, yields exactly one member row.
        f->ztModalidade->locate("id", natacao);
        report::Layout one = reports::ActivityMembersList(nullptr);
        pages = report::AllPages(one);
        QCOMPARE(pages[0].named("socio_nome").size(), 1);
        QCOMPARE(pages[0].named("socio_nome").first()->text, "Ana");
    }

    // The PDF holds the texts of every page, page by page.
    void pdfText()
    {
        ModuleFixture f;
        f.addAssociation("Clube Naval da Póvoa");
        for (int i = 1; i <= 60; ++i)
            f.addMember(QString("Sócio Número %1").arg(i));
        f->ztAssoc_Cargos->append();
        f->ztAssoc_Cargos->setValue("nome", "Presidente da Direção");
        f->ztAssoc_Cargos->setValue("nome_pessoa", "Maria José");
        f->ztAssoc_Cargos->post();
        QTemporaryDir dir;
        struct Case {
            QString className, expected;
            int pages;
        };
        // Each case gives the class name, a text that must reach the PDF, and the expected page
        // count; 60 members need two pages because the first takes 44 rows.
        const QList<Case> cases{{"TfmQRListaSocios", "Sócio Número 60", 2},
                                {"TfmQRListaCargos", "Presidente da Direção", 1},
                                {"TfmQRFichaAssociacao", "Cod. Postal", 1}};
        for (const Case &c : cases) {
            // The builder is chosen by class name; any name other than the first two falls through
            // to AssociationSheet.
            LayoutReport report(c.className == "TfmQRListaSocios"  ? reports::MembersList
                                : c.className == "TfmQRListaCargos" ? reports::OfficersList
                                                                    : reports::AssociationSheet,
                                nullptr, nullptr);
            // As in the member list, preparePages must run before setPageCountText so the footer
            // holds the real count before the PDF is written.
            report.setPageCountText(" / " + QString::number(report.preparePages()));
            const QString path = dir.filePath(c.className + ".pdf");
            QVERIFY(report::WritePdf(report.layout(), path));
            const QString text = PdfText(path);
            QVERIFY2(text.contains(c.expected), qPrintable(text.left(2000)));
            QVERIFY(text.contains("Clube Naval da Póvoa"));
            QVERIFY(text.contains("Processado por Computador"));
            // The PDF places the footer's words without the spaces between them.
            QVERIFY(QString(text).remove(' ').contains(QString("1/%1").arg(c.pages)));
            QCOMPARE(PdfPages(path), c.pages);
        }
        // A folder that cannot be written: no file, false.
        report::Layout layout = reports::MembersList(nullptr);
        QVERIFY(!report::WritePdf(layout, dir.filePath("missing/folder/x.pdf")));
    }

    // Each registered report, created by its class name, writes a PDF with
    // its title, the heading and its fields' values.
    void everyReportWritesItsPdf_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("association") << "TfmQRFichaAssociacao"
                                     << QStringList{"Ficha de Associação", "Rua do Cais, 12", "geral@clube.pt", "Observações"};
        QTest::newRow("officers") << "TfmQRListaCargos" << QStringList{"Lista de Cargos", "Tesoureiro", "Rui Lopes"};
        QTest::newRow("members") << "TfmQRListaSocios" << QStringList{"Lista de Sócios", "Ana Maria Faria", "Aveiro"};
        QTest::newRow("member sheet") << "TfmQRFichaSocio"
                                      << QStringList{"Ficha de Sócio", "Ana Maria Faria", "Tipo Sócio", "Avenida Central"};
        QTest::newRow("activity members") << "TfmQRListaSociosModalidades"
                                          << QStringList{"Lista de Sócios por Modalidade", "Natação", "Ana Maria Faria", "Data Adesão"};
        QTest::newRow("e-mail") << "TfmQRFichaEmail" << QStringList{"Ficha de Email", "Quotas de Março", "Mensagem:", "Bom dia"};
    }
    void everyReportWritesItsPdf()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, expected);
        ModuleFixture f;
        const qint64 association = f.addAssociation("Clube Naval de Aveiro");
        ds::DataSet &a = *f->ztAssociacao;
        a.edit();
        // The address has two lines; the test only looks for the first, "Rua do Cais, 12".
        a.setValue("morada", "Rua do Cais, 12\nApartado 40");
        a.setValue("email", "geral@clube.pt");
        a.setValue("localidade", "Aveiro");
        a.setValue("codigo_postal", "3800-123");
        a.setValue("nif", "501234567");
        a.setValue("telefone", 234000111);
        a.setValue("observacoes", "Fundado em 1950.");
        a.post();
        WriteJpeg(AppDir() + QString("AppData/logotipos/%1.jpg").arg(association), Qt::darkBlue);
        const qint64 ana = f.addMember("Ana Maria Faria");
        ds::DataSet &s = *f->ztSocio;
        s.edit();
        s.setValue("localidade", "Aveiro");
        s.setValue("morada", "Avenida Central, 5");
        s.setValue("codigo_interno", "17");
        s.setValue("data_nascimento", QDate(1990, 5, 17));
        s.setValue("telemovel", 912345678);
        s.post();
        WriteJpeg(AppDir() + QString("AppData/fotografias/%1.jpg").arg(ana), Qt::darkRed);
        const qint64 natacao = f.addActivity("Natação");
        f.addEnrolment(natacao, ana);
        f->ztAssoc_Cargos->append();
        f->ztAssoc_Cargos->setValue("nome", "Tesoureiro");
        f->ztAssoc_Cargos->setValue("nome_pessoa", "Rui Lopes");
        f->ztAssoc_Cargos->post();
        // The e-mail dataset is opened explicitly before appending, unlike the other datasets the
        // fixture fills here.
        f->ztEmails->open();
        f->ztEmails->append();
        f->ztEmails->setValue("email_destino", "ana@exemplo.pt");
        f->ztEmails->setValue("assunto", "Quotas de Março");
        f->ztEmails->setValue("mensagem", "Bom dia,\nsegue o aviso das quotas.");
        f->ztEmails->setValue("data_envio", QDate(2026, 3, 1));
        f->ztEmails->post();

        // The unique_ptr owns the created window; qobject_cast yields null unless it is a
        // LayoutReport, and QVERIFY then stops the test.
        std::unique_ptr<ReportWindow> created(CreateReportOfClass(className, nullptr));
        auto *report = qobject_cast<LayoutReport *>(created.get());
        QVERIFY(report);
        report->setPageCountText(" / " + QString::number(report->preparePages()));
        QTemporaryDir dir;
        const QString path = dir.filePath("report.pdf");
        QVERIFY(report::WritePdf(report->layout(), path));
        const QString text = PdfText(path);
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + "\n" + text));
        QVERIFY(text.contains("Clube Naval de Aveiro"));
        QVERIFY(text.contains("501234567"));
        // With one record of each kind every report fits on a single page.
        QCOMPARE(PdfPages(path), 1);
    }

    // PrintReport from the main window: the page count reaches the footer,
    // the preview opens with the report's caption, and its button saves the
    // report as a PDF under the proposed name.
    void printReportShowsPreviewThatSavesPdf()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        f.addMember("Bruno");
        TfmMain main(f.dm());
        QTemporaryDir dir;
        QString proposed, saved;
        // The chooser records the file name the program proposes and answers with a path that has
        // no extension; the PDF is later read as "lista.pdf", so the saving code adds ".pdf".
        prompt::SetSaveFileChooser([&](const FileChoice &choice) {
            proposed = QFileInfo(choice.folder).fileName();
            return dir.filePath("lista");
        });
        QString caption;
        QStringList unnamed;
        bool frozen = false;
        QPageLayout pageAfterTurn;
        // Stands in for exec() of the preview: it records the caption, whether the member
        // dataset's controls are disabled while the preview is open, and the unnamed controls once
        // shown; it then saves, turns the page to landscape and reads the printer's layout before
        // returning Rejected, as closing the window would.
        prompt::SetDialogRunner([&](QDialog &d) {
            caption = d.windowTitle();
            frozen = f->ztSocio->controlsDisabled();
            d.show();
            unnamed = UnnamedControls(&d);
            if (auto *save = d.findChild<QAction *>("actSavePdf"))
                save->trigger();
            // Turning the page in the preview does not move the bands off it.
            if (auto *preview = d.findChild<QPrintPreviewWidget *>()) {
                preview->setLandscapeOrientation();
                preview->updatePreview();
                pageAfterTurn = static_cast<QPrintPreviewDialog &>(d).printer()->pageLayout();
            }
            return int(QDialog::Rejected);
        });
        prompt::Script script;
        main.printReport("TfmQRListaSocios", f->ztSocio, nullptr);
        // No message is shown anywhere along the way.
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(caption, "Ficha de Impressão - Lista de Sócios");
        QVERIFY(frozen);
        // The controls disabled during the preview are enabled again once printReport returns.
        QVERIFY(!f->ztSocio->controlsDisabled());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        // The proposed name is the report title followed by today's date in yyyy-MM-dd form and
        // ".pdf".
        QCOMPARE(proposed, "Lista de Sócios " + QDate::currentDate().toString("yyyy-MM-dd") + ".pdf");
        const QString text = PdfText(dir.filePath("lista.pdf"));
        QVERIFY(text.contains("Bruno"));
        QVERIFY(QString(text).remove(' ').contains("1/1"));
        // After the preview's turn to landscape the printer still reports portrait A4, so the
        // bands keep their places on the page.
        QCOMPARE(pageAfterTurn.orientation(), QPageLayout::Portrait);
        QCOMPARE(pageAfterTurn.pageSize().id(), QPageSize::A4);
    }

    // Saving from the preview: cancelling writes nothing and says nothing; a
    // file that cannot be written is told, and nothing is left behind.
    void savingPdfCancelledOrRefused()
    {
        ModuleFixture f;
        f.addAssociation();
        report::Layout layout = reports::MembersList(nullptr);
        QTemporaryDir dir;
        prompt::Script script;
        // An empty path from the chooser means cancelled: SaveAsPdf returns an empty string and
        // shows no message.
        prompt::SetSaveFileChooser([](const FileChoice &) { return QString(); });
        QCOMPARE(report::SaveAsPdf(layout), QString());
        QVERIFY(script.texts().isEmpty());
        const QString blocked = dir.filePath("no/such/folder/lista.pdf");
        // A path inside folders that do not exist cannot be written; SaveAsPdf also returns an
        // empty string then, but shows an error with the path after "\r\n".
        prompt::SetSaveFileChooser([&](const FileChoice &) { return blocked; });
        QCOMPARE(report::SaveAsPdf(layout), QString());
        QCOMPARE(script.texts(), QStringList("Não foi possível guardar o relatório no ficheiro:\r\n" + blocked));
        QCOMPARE(script.shown().first().kind, MsgKind::Error);
        // The temporary folder stays empty, so a refused save leaves no partial file behind.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Every member sheet (tree item "Ficha de Sócio (Lista)"): one page each.
    void printReportAllMemberSheets()
    {
        ModuleFixture f;
        f.addAssociation();
        f.addMember("Ana");
        f.addMember("Bruno");
        f.addMember("Carla");
        TfmMain main(f.dm());
        QTemporaryDir dir;
        prompt::SetSaveFileChooser([&](const FileChoice &) { return dir.filePath("fichas.pdf"); });
        prompt::SetDialogRunner([&](QDialog &d) {
            d.findChild<QAction *>("actSavePdf")->trigger();
            return int(QDialog::Rejected);
        });
        // Passing the member dataset as the last argument prints every member's sheet, not only
        // the current one; three sheets at two per page make two pages.
        main.printReport("TfmQRFichaSocio", f->ztSocio, f->ztSocio);
        const QString text = PdfText(dir.filePath("fichas.pdf"));
        QVERIFY(text.contains("Carla"));
        QCOMPARE(PdfPages(dir.filePath("fichas.pdf")), 2); // two sheets fit on a page
        // After printing all sheets the member dataset's current record is at index 0.
        QCOMPARE(f->ztSocio->recNo(), 0);
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
