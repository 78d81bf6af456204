// The printed receipt: the receipt and its duplicate on one A4 page, each
// element in its place in both copies, the association heading shared by
// both, the stored text line by line, the PDF's text, and the way from the
// dues board's "Criar Recibo" through the issue dialog to the preview.
#include "app/window_classes.h"
#include "forms/dues/dues_board.h"
#include "platform/dataset/dataset.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "receipts/receipt_issue_window.h"
#include "receipts/receipt_list_window.h"
#include "receipts/receipt_table.h"
#include "support/stored_receipt.h"
#include "reports/layout_report.h"
#include "reports/receipt_report.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"
#include "ui/common/grid_helpers.h"
#include "ui/common/window_registry.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

using report::Page;
using report::PlacedElement;

namespace {

// Kept with "\r\n" breaks as stored; elementsInBothCopies turns them into "\n" to match the placed
// text, and pdfHoldsBothCopies splits on them and drops the blank lines. The double space after
// "Pagamento:" only matches the PDF once both sides are simplified.
const QString StoredText = QStringLiteral(
    "Recebemos de V.Ex.a: JOÃO CONCEIÇÃO, NIF 123456789\r\n"
    "A importância de: Trinta e Cinco Euros e Cinquenta Cêntimos (35,50 €)\r\n"
    "\r\n"
    "Referente a: Mensal \r\n"
    "{ Janeiro (20,00 €) , Março (15,50 €) } de 2025\r\n"
    "\r\n"
    "Total Montante: 35,50 €\r\n"
    "Total Desconto: 0,00 €\r\n"
    "Total A Pagar: 35,50 €\r\n"
    "Total Pago: 35,50 €\r\n"
    "Total em Dívida: 0,00 €\r\n"
    "\r\n"
    "Meio de Pagamento:  Numerário");

// Runs pdftotext with -layout and "-" as output, so the text comes back on standard output. Each
// page ends in a form feed, which the tests count to get the number of pages.
QString PdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // After 30 s without finishing it returns an empty string, so the text checks that follow fail
    // instead of hanging.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Writes a 60×60 dark blue JPEG, creating the folder first. A failing QVERIFY here returns only
// from this helper, not from the calling test.
void WriteJpeg(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(path, "JPG"));
}

// An association with its contacts and one receipt of 35,50 € in ztRecibo.
struct ReceiptFixture {
    // Gives access to the module's datasets through -> and to the data module through dm().
    ModuleFixture f;
    // Both ids stay 0 until they are set. receipt holds only the latest receipt stored by
    // addReceipt.
    qint64 association = 0, receipt = 0;

    // Edits the association record that addAssociation left current, so the address, NIF and phone
    // appear in the heading of both copies. It then opens ztRecibo, which the destructor closes
    // again.
    explicit ReceiptFixture(const QString &name = QStringLiteral("Clube Naval de Aveiro"))
    {
        association = f.addAssociation(name);
        ds::DataSet &a = *f->ztAssociacao;
        a.edit();
        a.setValue(QStringLiteral("morada"), QStringLiteral("Rua do Cais, 12"));
        a.setValue(QStringLiteral("localidade"), QStringLiteral("Aveiro"));
        a.setValue(QStringLiteral("codigo_postal"), QStringLiteral("3800-123"));
        a.setValue(QStringLiteral("email"), QStringLiteral("geral@clube.pt"));
        a.setValue(QStringLiteral("nif"), QStringLiteral("501234567"));
        a.setValue(QStringLiteral("telefone"), 234000111);
        a.post();
        OpenReceiptTable();
    }
    ~ReceiptFixture() { f->ztRecibo->close(); }

    // Each call adds a new member and stores a receipt of 35.5 for that member, overwriting
    // receipt. listPrintsCurrentReceipt relies on this, so after two calls the field holds the
    // second one.
    void addReceipt(const QString &text = StoredText, const QString &name = QStringLiteral("João Conceição"))
    {
        receipt = StoreReceipt(f.addMember(name), name, 35.5, text);
        QVERIFY(receipt > 0);
    }
};

// The receipt number in the PDF: on the line of each "Nº" or the line just
// above it (the number's larger font sits a little higher); true when every
// copy's box shows it.
bool NumberBoxesShow(const QString &pdfText, qint64 id, int copies = 2)
{
    const QStringList lines = pdfText.split(QLatin1Char('\n'));
    // The id must be bounded by whitespace or a line edge. For example, id 12 matches "Nº 12" but
    // not "123" or "12,50".
    const QRegularExpression number(QStringLiteral("(^|\\s)%1(\\s|$)").arg(id));
    int found = 0;
    // Each "Nº" line counts at most once, even if the number appears both on it and above it.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral("Nº")) &&
            (lines[i].contains(number) || (i > 0 && lines[i - 1].contains(number))))
            ++found;
    // The count must match exactly, so a third box showing the number fails as surely as a missing
    // one.
    return found == copies;
}

// Returns the element in page order, so index 0 is the receipt and index 1 the duplicate.
QList<const PlacedElement *> Copies(const Page &page, const QString &name) { return page.named(name); }

} // namespace

class TestReceiptReport : public QObject {
    Q_OBJECT

private slots:
    // Sets up the installation and the window registry once, before any test creates a window or a
    // report by class name.
    void initTestCase()
    {
        TestInstallation::instance();
        RegisterAllWindows();
    }
    // Resets the prompt hooks after each test so that no later dialog calls a lambda holding a
    // finished test's locals. It also deletes the logo folder so that the JPEG from
    // headingSharedByBothCopies cannot reach other tests.
    void cleanup()
    {
        prompt::SetDialogRunner({});
        prompt::SetSaveFileChooser({});
        QDir(AppDir() + QStringLiteral("AppData/logotipos")).removeRecursively();
    }

    // Each element of the receipt in its place (millimetres on the page,
    // inside the 10 mm margins), and the duplicate 138 mm lower.
    void elementsInBothCopies_data()
    {
        // Each rect is measured from the top-left margin corner, and the test adds the 10 mm
        // margin itself. For example, the title at (2.9, 41.5) is expected at (12.9, 51.5) in the
        // first copy and ReceiptCopyOffset lower in the second.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("title") << "titulo" << QRectF(2.9, 41.5, 43.7, 11.4) << "RECIBO" << "Verdana" << 26.0 << false;
        // "%1" stands for the receipt's id, filled in once the fixture has stored the receipt.
        QTest::newRow("number") << "id" << QRectF(160.3, 41.5, 26.0, 6.3) << "%1" << "Arial" << 10.0 << false;
        QTest::newRow("value") << "total_total" << QRectF(160.3, 47.6, 26.0, 6.3) << "35,50 €" << "Arial" << 10.0
                               << false;
        // The expected text is empty here because the test replaces it with StoredText using "\n"
        // line breaks.
        QTest::newRow("text") << "montante_extenso" << QRectF(4.0, 55.8, 182.6, 46.8) << "" << "Microsoft Sans Serif"
                              << 7.0 << false;
        QTest::newRow("issue date") << "data_emisao" << QRectF(164.3, 105.0, 23.0, 4.5) << "14/03/2026" << "Arial"
                                    << 9.0 << true;
        QTest::newRow("association") << "nome_associacao" << QRectF(34.4, 5.6, 99.2, 4.6) << "Clube Naval de Aveiro"
                                     << "Verdana" << 10.0 << true;
        // The logo row has no text, yet its element still carries a font that is checked like the
        // others.
        QTest::newRow("logo") << "logo" << QRectF(2.9, 2.4, 29.1, 29.1) << "" << "Verdana" << 8.0 << false;
    }
    void elementsInBothCopies()
    {
        QFETCH(QString, name);
        QFETCH(QRectF, rect);
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        ReceiptFixture r;
        r.addReceipt();
        // The receipt id is only known after addReceipt, which is why it is substituted at run
        // time.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(r.receipt);
        if (name == QLatin1String("montante_extenso"))
            text = QString(StoredText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Builds the layout from the open ztRecibo, with no parent widget.
        report::Layout layout = reports::ReceiptSheet(nullptr);
        const QList<Page> pages = report::AllPages(layout);
        QCOMPARE(pages.size(), 1);
        const auto copies = Copies(pages[0], name);
        QCOMPARE(copies.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const PlacedElement *e = copies[i];
            // Copy i is moved by i times ReceiptCopyOffset: copy 0 by the margin alone, copy 1 by
            // the margin plus the offset.
            QCOMPARE(e->rect, rect.translated(10, 10 + i * reports::ReceiptCopyOffset));
            QCOMPARE(e->text, text);
            QCOMPARE(e->font.family, family);
            QCOMPARE(e->font.pointSize, points);
            QCOMPARE(e->font.bold, bold);
        }
    }

    // The fixed texts twice, the cut between the copies once: a dotted
    // line across the page at 132.6 mm with "DUPLICADO" under it.
    void fixedTextsAndCut()
    {
        ReceiptFixture r;
        r.addReceipt();
        report::Layout layout = reports::ReceiptSheet(nullptr);
        // A4 portrait with 10 mm margins leaves 277 mm, of which the one band takes 265.9 mm,
        // holding both copies.
        QCOMPARE(layout.pageSizeMm(), QSizeF(210, 297));
        QCOMPARE(layout.orientation, QPageLayout::Portrait);
        QCOMPARE(layout.margins, QMarginsF(10, 10, 10, 10));
        QCOMPARE(layout.bands.size(), 1);
        QCOMPARE(layout.bands[0].height, 265.9);
        const Page page = report::AllPages(layout).value(0);
        const QStringList texts = page.texts();
        // Each fixed label must occur exactly twice, once per copy; failures name the label.
        for (const char *fixed : {"RECIBO", "Nº", "Valor", "Data de Emissão:", "Tesselmar", "Processado por Computador",
                                  "N.I.F:", "Telef.", "Telem.", "Fax."})
            QVERIFY2(texts.count(QString::fromUtf8(fixed)) == 2, fixed);
        QCOMPARE(texts.count(QStringLiteral("DUPLICADO")), 1);
        QCOMPARE(texts.count(QStringLiteral("501234567")), 2);
        QCOMPARE(texts.count(QStringLiteral("Rua do Cais, 12")), 2);
        const auto cut = page.named(QStringLiteral("linha_duplicado"));
        QCOMPARE(cut.size(), 1);
        // The cut is a zero-height line from margin to margin at 10 + 132.6 = 142.6 mm.
        QCOMPARE(cut[0]->rect, QRectF(QPointF(10, 142.6), QPointF(200, 142.6)));
        QCOMPARE(cut[0]->penStyle, Qt::DotLine);
        const PlacedElement *label = page.named(QStringLiteral("duplicado")).value(0);
        QVERIFY(label->rect.top() >= cut[0]->rect.top());
        // 105 mm is the middle of the 210 mm page, so the label is centred across the page, not
        // across the band.
        QCOMPARE(label->rect.center().x(), 105.0);
        QCOMPARE(label->font.pointSize, 7.0);
        // Nothing of either copy runs off the band (nor into the other copy).
        for (const PlacedElement &e : page.items) {
            // The band ends at 10 + 265.9 = 275.9 mm; the 1e-9 leaves room for rounding in the
            // sums.
            QVERIFY(e.rect.bottom() <= 10 + 265.9 + 1e-9);
            QVERIFY(e.rect.right() <= 200 + 1e-9);
        }
    }

    // A long association name shrinks to 7 points in both copies; the logo
    // file of the association appears in both.
    void headingSharedByBothCopies()
    {
        const QString longName = QStringLiteral("Associação Desportiva, Cultural e Recreativa dos Amigos do Mar da Póvoa");
        ReceiptFixture r(longName);
        r.addReceipt();
        // The logo is looked up by the association's id under AppData/logotipos, so it must be
        // written after the fixture has created the association.
        WriteJpeg(AppDir() + QStringLiteral("AppData/logotipos/%1.jpg").arg(r.association));
        report::Layout layout = reports::ReceiptSheet(nullptr);
        const Page page = report::AllPages(layout).value(0);
        const auto names = page.named(QStringLiteral("nome_associacao"));
        QCOMPARE(names.size(), 2);
        // The data rows show 10 points for the short name; this length gets 7 in both copies.
        QCOMPARE(names[0]->font.pointSize, 7.0);
        QCOMPARE(names[1]->font.pointSize, 7.0);
        QCOMPARE(names[1]->text, longName);
        const auto logos = page.named(QStringLiteral("logo"));
        QCOMPARE(logos.size(), 2);
        QVERIFY(!logos[0]->image.isNull());
        QVERIFY(!logos[1]->image.isNull());
    }

    // Without any receipt the page still prints, with its fixed texts and
    // empty fields.
    void printedWithoutReceipt()
    {
        // No addReceipt here, so ztRecibo is open with no rows.
        ReceiptFixture r;
        report::Layout layout = reports::ReceiptSheet(nullptr);
        const QList<Page> pages = report::AllPages(layout);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0].texts().count(QStringLiteral("RECIBO")), 2);
        QCOMPARE(pages[0].named(QStringLiteral("montante_extenso")).value(0)->text, QString());
        // value(1) is the duplicate's number box, which also stays empty.
        QCOMPARE(pages[0].named(QStringLiteral("id")).value(1)->text, QString());
    }

    // The PDF: one page, every line of the stored text in both copies, the
    // number and value boxes, the date and the heading.
    void pdfHoldsBothCopies()
    {
        ReceiptFixture r;
        r.addReceipt();
        // Looks the report up by class name in the registry; unique_ptr deletes it at the end of
        // the test.
        std::unique_ptr<ReportWindow> created(CreateReportOfClass(QStringLiteral("TfmQRFichaRecibo"), nullptr));
        auto *report = qobject_cast<LayoutReport *>(created.get());
        QVERIFY(report);
        // The report must print from the same dataset the fixture filled, not from a copy of its
        // own.
        QCOMPARE(report->ownData(), r.f->ztRecibo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recibo.pdf"));
        QVERIFY(report::WritePdf(report->layout(), path));
        // With the variable set, the PDF is kept in /tmp for inspection by eye.
        if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES"))
            QFile::copy(path, QStringLiteral("/tmp/receipt_report.pdf"));
        const QString text = PdfText(path);
        // Exactly one form feed means exactly one page.
        QCOMPARE(text.count(QChar('\f')), 1);
        QStringList lines = StoredText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines << QStringLiteral("RECIBO") << QStringLiteral("Valor 35,50 €") << QStringLiteral("14/03/2026")
              << QStringLiteral("Data de Emissão:") << QStringLiteral("Clube Naval de Aveiro")
              << QStringLiteral("3800-123") << QStringLiteral("geral@clube.pt") << QStringLiteral("Processado por Computador");
        // simplified() collapses line breaks and runs of spaces. The -layout column spacing and
        // the double space in StoredText therefore compare equal.
        const QString flat = QString(text).simplified();
        // Every line must occur exactly twice, once per copy; failures print the whole PDF text.
        for (const QString &line : lines)
            QVERIFY2(flat.count(line.simplified()) == 2, qPrintable(line + QStringLiteral("\n") + text));
        QCOMPARE(flat.count(QStringLiteral("DUPLICADO")), 1);
        // Takes the unsimplified text, because NumberBoxesShow needs the line breaks.
        QVERIFY2(NumberBoxesShow(text, r.receipt), qPrintable(text));
    }

    // "Relatório de Impressão" in the receipt list prints the receipt on
    // the current row, not the first one nor both.
    void listPrintsCurrentReceipt()
    {
        ReceiptFixture r;
        r.addReceipt(QStringLiteral("Recebemos de V.Ex.a: ANA FARIA, NIF 111\r\nTotal Pago: 10,00 €"),
                     QStringLiteral("Ana Faria"));
        r.addReceipt(QStringLiteral("Recebemos de V.Ex.a: RUI LOPES, NIF 222\r\nTotal Pago: 20,00 €"),
                     QStringLiteral("Rui Lopes"));
        const qint64 rui = r.receipt;
        r.f->ztRecibo->close();
        TfmMain main(r.f.dm());
        main.openWindow(QStringLiteral("TfmListaRecibo"), false);
        auto *list = qobject_cast<TfmListaRecibo *>(main.windowInSlot(QStringLiteral("TfmListaRecibo")));
        QVERIFY(list);
        // Ana's receipt was stored first, so making Rui's row current shows that the report
        // follows the current row.
        QVERIFY(list->table()->locate(QStringLiteral("id"), rui));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recibo.pdf"));
        // Returns the temporary path without showing a file dialog.
        prompt::SetSaveFileChooser([&](const FileChoice &) { return path; });
        QString caption;
        // Records the preview's caption, triggers its save-to-PDF action if it has one, and
        // returns Rejected without running a modal loop.
        prompt::SetDialogRunner([&](QDialog &d) {
            caption = d.windowTitle();
            if (auto *save = d.findChild<QAction *>(QStringLiteral("actSavePdf")))
                save->trigger();
            return int(QDialog::Rejected);
        });
        // Its texts() are expected to be empty below, meaning no message was shown during the
        // print.
        prompt::Script script;
        // The test takes tool index 4 to be "Relatório de Impressão".
        list->runTool(4);
        QCOMPARE(script.texts(), QStringList());
        QCOMPARE(caption, QStringLiteral("Ficha de Impressão - Recibo"));
        const QString text = PdfText(path).simplified();
        QCOMPARE(text.count(QStringLiteral("RUI LOPES, NIF 222")), 2);
        QCOMPARE(text.count(QStringLiteral("Total Pago: 20,00 €")), 2);
        // Printed again from the list: its second copy, so marked.
        QCOMPARE(text.count(QStringLiteral("2ª via")), 2);
        if (qEnvironmentVariableIsSet("TESSELMAR_SAVE_PICTURES"))
            QFile::copy(path, QStringLiteral("/tmp/receipt_second_copy.pdf"));
        QVERIFY(!text.contains(QStringLiteral("ANA FARIA")));
        // Reads the PDF again without simplified(), because NumberBoxesShow splits on line breaks.
        QVERIFY(NumberBoxesShow(PdfText(path), rui));
    }

    // "Criar Recibo" on the dues board: the issue dialog, "Imprimir", and
    // the report's preview of that receipt with the means of payment chosen,
    // saved as a PDF from the preview.
    void issuePrintsFromBoard()
    {
        ReceiptFixture r;
        ModuleFixture &f = r.f;
        f->ztRecibo->close();
        const qint64 activity = f.addActivity(QStringLiteral("Natacao"));
        // A payment type named "Numerário" must exist for the issue dialog to choose it as the
        // means of payment.
        f->ztPagTipo->append();
        f->ztPagTipo->setValue(QStringLiteral("nome"), QStringLiteral("Numerário"));
        f->ztPagTipo->post();
        const qint64 joao = f.addMember(QStringLiteral("João Conceição"));
        f.addEnrolment(activity, joao);
        // Only this due's id is kept; it is the one selected below, while the second due stays
        // unselected.
        const qint64 jan = f.addDue(2025, 1, 20, 20);
        f.addDue(2025, 2, 20, 0);
        TfmMain main(f.dm());
        TfmQuadroPagDetails board;
        board.resize(820, 330);
        board.show();
        board.selectYear(2025);
        DataGrid *grid = board.grid();
        // Selects by id and not by row, so the order the board sorts its rows in does not matter.
        grid->selectionModel()->clearSelection();
        for (int row = 0; row < grid->dataSet()->rowCount(); ++row)
            if (grid->dataSet()->value(row, QStringLiteral("id")).toLongLong() == jan)
                grid->selectionModel()->select(grid->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(board.selectedDues(), QList<qint64>{jan});

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recibo.pdf"));
        prompt::SetSaveFileChooser([&](const FileChoice &) { return path; });
        QStringList shown, unnamed;
        QString caption;
        bool frozen = false;
        // The issue dialog is recorded first. Its print click opens the preview, which re-enters
        // this runner and is recorded second, before Close ends the issue dialog.
        prompt::SetDialogRunner([&](QDialog &d) {
            shown << d.objectName();
            if (auto *issue = qobject_cast<TfmFichaRecibo *>(&d)) {
                issue->button(QStringLiteral("btnPrint"))->click();
                issue->button(QStringLiteral("btnClose"))->click();
                return issue->result();
            }
            caption = d.windowTitle();
            // Samples whether ztRecibo's controls are disabled while the preview is open.
            frozen = f->ztRecibo->controlsDisabled();
            // The preview is shown so that UnnamedControls can inspect its child widgets.
            d.show();
            unnamed = UnnamedControls(&d);
            if (auto *save = d.findChild<QAction *>(QStringLiteral("actSavePdf")))
                save->trigger();
            return int(QDialog::Rejected);
        });
        prompt::Script script;
        board.findChild<QPushButton *>(QStringLiteral("btnPrintRecibo"))->click();

        QCOMPARE(script.texts(), QStringList());
        // The order proves the preview ran from inside the issue dialog.
        QCOMPARE(shown, (QStringList{QStringLiteral("fmFichaRecibo"), QStringLiteral("fmPreview")}));
        QCOMPARE(caption, QStringLiteral("Ficha de Impressão - Recibo"));
        // ztRecibo must still have its controls disabled while the preview is open.
        QVERIFY(frozen);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        const QString text = PdfText(path);
        QCOMPARE(text.count(QChar('\f')), 1);
        const QString flat = text.simplified();
        QCOMPARE(flat.count(QStringLiteral("Recebemos de V.Ex.a: JOÃO CONCEIÇÃO")), 2);
        // After simplification the stored double space reads as one, so this line matches.
        QCOMPARE(flat.count(QStringLiteral("Meio de Pagamento: Numerário")), 2);
        QCOMPARE(flat.count(QStringLiteral("{ Janeiro (20") ), 2);
        // The receipt id is read from recibo_header with SQL, since this test never had addReceipt
        // set r.receipt.
        QVERIFY(NumberBoxesShow(text, f.scalar(QStringLiteral("SELECT id FROM recibo_header")).toLongLong()));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order, calling cleanup after
// each.
QTEST_MAIN(TestReceiptReport)
#include "tst_receipt_report.moc"
