// `tesselmar relatorio`: the real program run as a script runs it, on a
// small club in the test installation. The PDF's text shows each report's
// rows; it is the PDF the print preview's "Guardar PDF" writes for the same
// choices; wrong usage, unknown names and ids end with their statuses and
// leave no file (nor touch one already there); the catalog prints every
// row whatever a window left on the table objects; with the windows closed
// the command starts and stops a server of its own.
#include "app/instance_lock.h"
#include "app/window_classes.h"
#include "data/data_module.h"
#include "platform/dataset/filter.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_engine.h"
#include "receipts/receipt_table.h"
#include "reports/payment_board_window.h"
#include "reports/report_catalog.h"
#include "support/command_run.h"
#include "support/module_fixture.h"
#include "support/stored_receipt.h"
#include "support/test_installation.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// How the windows reach the same report.
enum class Preview {
    // Runs the real `tesselmar relatorio` program on a small swimming club built once by a
    // ModuleFixture, and checks each PDF it writes by its text and page count. The test holds the
    // windows' instance lock for most of its life, so each command works as a guest on the
    // fixture's server. startsAndStopsItsOwnServer, which drops the fixture and the lock, is
    // declared last, and QtTest runs slots in declaration order. Other tests compare the command's
    // PDF with the one the print preview saves, driving the windows through prompt hooks that
    // answer the save chooser and press the preview's save action; Preview picks the window path
    // used.
    PrintReport,      // PrintReport(class, table), the table on the row given
    PrintReportOfAll, // PrintReport(class, table, table): one page per row
    MonthlyBoard,     // the board window, "12 Meses"
    AnnualBoard,      // the board window, "1 Ano"
};

// Collapses every run of whitespace, line breaks included, to one space, so a phrase the PDF text
// splits over lines still matches, such as "Dezembro 9,00 €".
QString Flat(const QString &text) { return text.simplified(); }

// The current test row's tag as a file name.
QString FileTag()
{
    // Each run of characters other than lowercase letters, digits and hyphens becomes one
    // underscore, so "quadro-pagamentos, the newest year" gives
    // "quadro-pagamentos_the_newest_year" and every data row writes its own file.
    return QString::fromUtf8(QTest::currentDataTag())
        .replace(QRegularExpression(QStringLiteral("[^a-z0-9-]+")), QStringLiteral("_"));
}

QString ReceiptText(const QString &name, const QString &month)
{
    // The receipt body as stored: the name in upper case, lines broken with \r\n, and the amount
    // fixed at 12,50 € in 2025 whatever the month.
    return QStringLiteral("Recebemos de V.Ex.a: %1, NIF \r\nA importância de: Doze Euros e Cinquenta Cêntimos "
                          "(12,50 €)\r\n\r\nReferente a: Mensal \r\n{ %2 (12,50 €) } de 2025")
        .arg(name.toUpper(), month);
}

} // namespace

// The club is built once in initTestCase and shared by every test slot, and only the last test
// slot tears it down.
class TestReportCommand : public QObject {
    Q_OBJECT

    // Clube Naval de Aveiro: Ana paid January and February of 2025 (12,50 €
    // each), Bruno owes January and has a 2024 due, Carla has an annual
    // due of 150 €; all three swim. Ana has a receipt for each month paid;
    // Bruno's only receipt was cancelled.
    std::unique_ptr<ModuleFixture> f;
    InstanceLock windows; // held: the commands use the fixture's server as guests
    QTemporaryDir out;
    // Ids set in initTestCase and passed to the command as --socio and --modalidade; they are 0
    // until then.
    qint64 swimming = 0, ana = 0, bruno = 0, carla = 0;
    // Ana's two receipts. February's is stored second, so it has the larger id, which initTestCase
    // checks and the "newest" receipt cases rely on.
    qint64 januaryReceipt = 0, februaryReceipt = 0;

    // Every PDF goes into the temporary folder out, which refusals and
    // fileReplacedOnlyWhenComplete inspect for leftovers.
    QString pdf(const QString &name) const { return out.filePath(name); }

    // A paid due stored as the dues board's tool bar stores an annual one.
    void insertDue(qint64 member, int year, const QString &mes, int mesNum, double amount)
    {
        (*f)->_db.exec(
            "INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, id_pagamento_tipo, "
            "id_pagamento_opcao, ano, mes, mes_num, montante, total_pago, total_divida, desconto, "
            "total_total, data_pagamento, enabled) VALUES (?, ?, ?, 0, 0, ?, ?, ?, ?, ?, 0, 0, ?, '2025-01-10', 1)",
            {(*f)->ztAssociacao->value("id"), swimming, member, year, mes, mesNum, amount, amount, amount});
    }

    qint64 receiptFor(qint64 member, const QString &name, qint64 due, const QString &month)
    {
        // Stores the receipt with ReceiptText's body, then links it to the due it pays through
        // recibo_details. That link ties the receipt to a month, which the recibo --mes cases
        // select on.
        const qint64 receipt = StoreReceipt(member, name, 12.5, ReceiptText(name, month));
        (*f)->_db.exec("INSERT INTO recibo_details (id_recibo, id_socio, id_quota) VALUES (?, ?, ?)",
                       {receipt, member, due});
        return receipt;
    }

    // Every command runs against the test installation's folder.
    CommandResult run(const QStringList &args) { return RunTesselmar(args, TestInstallation::instance().folder()); }

    // The PDF the print preview's "Guardar PDF" writes once `open` shows it.
    void previewPdf(const QString &path, const std::function<void()> &open)
    {
        // The save chooser answers with the given path without asking. The dialog runner presses
        // the dialog's actSavePdf if it has one and then returns Rejected. If no such action
        // exists, nothing is written, and samePdfAsThePreview catches that as an empty text.
        prompt::SetSaveFileChooser([path](const FileChoice &) { return path; });
        prompt::SetDialogRunner([](QDialog &d) {
            if (auto *save = d.findChild<QAction *>("actSavePdf"))
                save->trigger();
            return int(QDialog::Rejected);
        });
        open();
        // Both hooks are cleared once open() returns, so later tests get the normal dialogs and
        // chooser back.
        prompt::SetDialogRunner({});
        prompt::SetSaveFileChooser({});
    }

private slots:
    void initTestCase()
    {
        // Window classes are registered before anything opens a window or builds a report by class
        // name, as samePdfAsThePreview does through printReport.
        RegisterAllWindows();
        f = std::make_unique<ModuleFixture>();
        ModuleFixture &m = *f;
        m.addAssociation("Clube Naval de Aveiro");
        ds::DataSet &a = *m->ztAssociacao;
        // The association's locality and its one officer give the associacao and cargos reports
        // their rows.
        a.edit();
        a.setValue("localidade", "Aveiro");
        a.post();
        ds::DataSet &officers = *m->ztAssoc_Cargos;
        officers.append();
        officers.setValue("nome", "Presidente");
        officers.setValue("nome_pessoa", "Ana Lopes");
        officers.post();

        swimming = m.addActivity("Natação");
        ana = m.addMember("Ana Lopes");
        bruno = m.addMember("Bruno Dias");
        carla = m.addMember("Carla Mendes");
        m.addEnrolment(swimming, ana);
        const qint64 january = m.addDue(2025, 1, 12.5, 12.5);
        const qint64 february = m.addDue(2025, 2, 12.5, 12.5);
        m.addEnrolment(swimming, bruno);
        // Bruno's unpaid 12,50 € for January 2025 and 9,00 € for December 2024 add up to 21,50 €,
        // the debt the member, activity and statement reports print.
        m.addDue(2025, 1, 12.5);
        m.addDue(2024, 12, 9);
        m.addEnrolment(swimming, carla);
        // Carla's 150 € annual due, month name "Anual", is written directly in the form the dues
        // board stores, which addDue's month number does not cover.
        insertDue(carla, 2025, "Anual", 1, 150);

        OpenReceiptTable();
        januaryReceipt = receiptFor(ana, "Ana Lopes", january, "Janeiro");
        februaryReceipt = receiptFor(ana, "Ana Lopes", february, "Fevereiro");
        const qint64 cancelled = StoreReceipt(bruno, "Bruno Dias", 12.5, ReceiptText("Bruno Dias", "Janeiro"));
        // Setting enabled = 1 on the receipt header is what cancels Bruno's receipt; the refusals
        // then expect him to have no receipt in force.
        m->_db.exec("UPDATE recibo_header SET enabled = 1 WHERE id = ?", {cancelled});
        QVERIFY(januaryReceipt > 0 && februaryReceipt > januaryReceipt && cancelled > 0);
        // Debts are recalculated from the dues just inserted, so that Bruno's recorded debt reads
        // 21,50 €.
        m->RecalculateAllDebts();
        ReceiptTable().refresh();

        QVERIFY(out.isValid());
        // The lock is taken last, once the fixture's server is up, so the commands find it held
        // and act as guests.
        QVERIFY(windows.tryAcquire());
    }

    void cleanupTestCase()
    {
        // Releases the lock and drops the fixture at the end; startsAndStopsItsOwnServer does the
        // same earlier when it runs.
        windows.release();
        f.reset();
    }

    void listNamesEveryReportWithItsOptions()
    {
        // --lista must name every catalog entry, indented by two spaces, with its description, and
        // show each report's usage with its options.
        const CommandResult r = run({"relatorio", "--lista"});
        QCOMPARE(r.status, 0);
        for (const reports::CatalogReport &report : reports::ReportCatalog()) {
            QVERIFY2(r.out.contains("  " + report.name), qPrintable(report.name));
            QVERIFY2(r.out.contains(report.description), qPrintable(report.name));
        }
        for (const char *line :
             {"  ficha-socio --socio ID\n", "  quadro-pagamentos [--modalidade ID] [--ano A] [--mes M]\n",
              "  recibo --socio ID [--modalidade ID] [--ano A] [--mes M]\n", "  socios\n"})
            QVERIFY2(r.out.contains(QString::fromUtf8(line)), line);
        QVERIFY(r.out.contains("--mes M"));
    }

    // Each report's PDF shows its rows as printed, and leaves out the rows
    // its choices exclude.
    void pdfShowsTheRows_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("pages");
        // The activity id as text for --modalidade; initTestCase has already set swimming when
        // this data function runs.
        const QString s = QString::number(swimming);
        QTest::newRow("socios") << QStringList{"socios"}
                                << QStringList{"Lista de Sócios", "Clube Naval de Aveiro", "Ana Lopes", "Bruno Dias",
                                               "Carla Mendes"}
                                << QStringList{} << 1;
        QTest::newRow("associacao") << QStringList{"associacao"}
                                    << QStringList{"Ficha de Associação", "Clube Naval de Aveiro", "Aveiro"}
                                    << QStringList{"Ana Lopes"} << 1;
        QTest::newRow("cargos") << QStringList{"cargos"} << QStringList{"Lista de Cargos", "Presidente", "Ana Lopes"}
                                << QStringList{"Bruno Dias"} << 1;
        // Three member sheets take two pages, because two sheets fit on a page, as
        // catalogIgnoresWhatWindowsLeft checks.
        QTest::newRow("fichas-socios") << QStringList{"fichas-socios"}
                                       << QStringList{"Ana Lopes", "Bruno Dias", "Carla Mendes"} << QStringList{} << 2;
        QTest::newRow("ficha-socio") << QStringList{"ficha-socio", "--socio", QString::number(bruno)}
                                     << QStringList{"Ficha de Sócio", "Bruno Dias"}
                                     << QStringList{"Ana Lopes", "Carla Mendes"} << 1;
        QTest::newRow("socios-modalidade")
            << QStringList{"socios-modalidade", "--modalidade", s}
            << QStringList{"Natação", "Ana Lopes", "Bruno Dias", "Carla Mendes", "21,50 €"} << QStringList{} << 1;
        QTest::newRow("quotas-pagas") << QStringList{"quotas-pagas", "--modalidade", s}
                                      << QStringList{"Ana Lopes", "Carla Mendes"} << QStringList{"Bruno Dias"} << 1;
        QTest::newRow("quotas-em-falta") << QStringList{"quotas-em-falta", "--modalidade", s}
                                         << QStringList{"Bruno Dias", "21,50 €"}
                                         << QStringList{"Ana Lopes", "Carla Mendes"} << 1;
        // Without --ano the board shows the newest year, 2025, so 2024's 9,00 € is absent. 25,00 €
        // is Ana's two paid months.
        QTest::newRow("quadro-pagamentos, the newest year")
            << QStringList{"quadro-pagamentos", "--modalidade", s}
            << QStringList{"Quadro de Pagamento de Quotas - Natação - 2025",
                           "Ana Lopes",
                           "Bruno Dias",
                           "12,50 €",
                           "25,00 €",
                           "TOTAIS"}
            << QStringList{"9,00 €"} << 1;
        QTest::newRow("quadro-pagamentos 2024")
            << QStringList{"quadro-pagamentos", "--modalidade", s, "--ano", "2024"}
            << QStringList{"Quadro de Pagamento de Quotas - Natação - 2024", "9,00 €"} << QStringList{"12,50 €"} << 1;
        // Cut off at January, so Ana's two-month 25,00 € and Bruno's 21,50 € across two years do
        // not appear.
        QTest::newRow("quadro-pagamentos through January")
            << QStringList{"quadro-pagamentos", "--modalidade", s, "--ano", "2025", "--mes", "1"}
            << QStringList{"Quadro de Pagamento de Quotas - Natação - 2025 (até Janeiro)", "Bruno Dias", "12,50 €"}
            << QStringList{"25,00 €", "21,50 €"} << 1;
        // As a monthly cron job asks for it: the first activity, as the board
        // window proposes it.
        QTest::newRow("quadro-pagamentos of the month before")
            << QStringList{"quadro-pagamentos", "--ano", "2025", "--mes", "11"}
            << QStringList{"Quadro de Pagamento de Quotas - MODALIDADE GERAL - 2025 (até Novembro)"}
            << QStringList{"Natação"} << 1;
        // The annual board shows Carla's 150,00 € and a payment-date column, and no monthly 12,50
        // € amounts.
        QTest::newRow("quadro-pagamentos-anual")
            << QStringList{"quadro-pagamentos-anual", "--modalidade", s, "--ano", "2025"}
            << QStringList{"Quadro de Pagamento de Quotas - Natação - 2025", "Carla Mendes", "150,00 €", "Pag. Data"}
            << QStringList{"12,50 €"} << 1;
        QTest::newRow("quadro-pagamentos-simples")
            << QStringList{"quadro-pagamentos-simples", "--modalidade", s}
            << QStringList{"Natação - Ano ________", "Bruno Dias", "DEZ"} << QStringList{"12,50 €"} << 1;
        // Without --mes the newest receipt in force is Ana's February one. Its single page carries
        // the receipt and its duplicate copy, but not the "2ª via" title.
        QTest::newRow("recibo, the newest") << QStringList{"recibo", "--socio", QString::number(ana)}
                                            << QStringList{"RECIBO", "DUPLICADO", "ANA LOPES", "Fevereiro", "12,50 €"}
                                            << QStringList{"Janeiro", "2ª via"} << 1;
        QTest::newRow("recibo of January")
            << QStringList{"recibo", "--socio", QString::number(ana), "--ano", "2025", "--mes", "1"}
            << QStringList{"RECIBO", "Janeiro"} << QStringList{"Fevereiro"} << 1;
        QTest::newRow("recibo-2via") << QStringList{"recibo-2via", "--socio", QString::number(ana), "--modalidade", s,
                                                    "--mes",       "2"}
                                     << QStringList{"2ª via", "Fevereiro"} << QStringList{"Janeiro"} << 1;
        QTest::newRow("extrato") << QStringList{"extrato", "--socio", QString::number(bruno)}
                                 << QStringList{"Extrato de Quotas", "Bruno Dias", "Dezembro 9,00 €",
                                                "Janeiro 12,50 €", "Total em dívida 21,50 €"}
                                 << QStringList{"Ana Lopes"} << 1;
    }
    void pdfShowsTheRows()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        QFETCH(int, pages);
        // The file is named after the data row, so rows never overwrite each other.
        const QString path = pdf(FileTag() + ".pdf");
        const CommandResult r = run(QStringList{"relatorio"} + args + QStringList{"--pdf", path});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // On success stdout holds only the absolute path of the PDF written.
        QCOMPARE(r.out.trimmed(), QFileInfo(path).absoluteFilePath());
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const QString text = PdfText(path);
        const QString flat = Flat(text);
        for (const QString &t : shown)
            QVERIFY2(flat.contains(t), qPrintable(t + "\n" + text));
        for (const QString &t : absent)
            QVERIFY2(!flat.contains(t), qPrintable(t + "\n" + text));
        QCOMPARE(PdfPages(path), pages);
        // Every report but the receipt counts its pages in the footer, as
        // the preview's does ("2 / 2").
        if (!args.first().startsWith("recibo"))
            QVERIFY2(QString(flat).remove(' ').contains(QString("%1/%1").arg(pages)), qPrintable(text));
        // Nothing but the PDF is left beside it.
        QCOMPARE(QDir(out.path()).entryList({"*" + QFileInfo(path).completeBaseName() + "*"}, QDir::Files),
                 QStringList{QFileInfo(path).fileName()});
    }

    // The command's PDF is the one the print preview saves after the
    // windows' own way to the same report.
    void samePdfAsThePreview_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("preview");
        QTest::addColumn<QString>("reportClass");
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("row");
        const QString s = QString::number(swimming);
        // A row of 0 leaves the table where it is; a positive row is located by id before
        // printing.
        const int report = int(Preview::PrintReport);
        QTest::newRow("socios") << QStringList{"socios"} << report << "TfmQRListaSocios"
                                << "ztSocio" << qint64(0);
        QTest::newRow("associacao") << QStringList{"associacao"} << report << "TfmQRFichaAssociacao"
                                    << "ztAssociacao" << qint64(0);
        // PrintReportOfAll passes the table twice, giving one sheet per member as the command's
        // fichas-socios does.
        QTest::newRow("fichas-socios") << QStringList{"fichas-socios"} << int(Preview::PrintReportOfAll)
                                       << "TfmQRFichaSocio"
                                       << "ztSocio" << qint64(0);
        QTest::newRow("ficha-socio") << QStringList{"ficha-socio", "--socio", QString::number(carla)} << report
                                     << "TfmQRFichaSocio"
                                     << "ztSocio" << carla;
        QTest::newRow("socios-modalidade")
            << QStringList{"socios-modalidade", "--modalidade", s} << report << "TfmQRListaSociosModalidades"
            << "ztModalidade" << swimming;
        QTest::newRow("quadro-pagamentos-simples") << QStringList{"quadro-pagamentos-simples", "--modalidade", s}
                                                   << report << "TfmQRQuadroPagamentoQuotasSimples"
                                                   << "ztModalidade" << swimming;
        QTest::newRow("quadro-pagamentos") << QStringList{"quadro-pagamentos", "--modalidade", s, "--ano", "2025"}
                                           << int(Preview::MonthlyBoard) << QString() << QString() << qint64(0);
        QTest::newRow("quadro-pagamentos-anual")
            << QStringList{"quadro-pagamentos-anual", "--modalidade", s, "--ano", "2024"} << int(Preview::AnnualBoard)
            << QString() << QString() << qint64(0);
        // With no options, the command must choose the same activity and year the board window
        // proposes when it opens.
        QTest::newRow("quadro-pagamentos, the window's first choices")
            << QStringList{"quadro-pagamentos"} << int(Preview::MonthlyBoard) << QString() << QString() << qint64(0);
        QTest::newRow("recibo") << QStringList{"recibo", "--socio", QString::number(ana), "--mes", "1"} << report
                                << "TfmQRFichaRecibo"
                                << "ztRecibo" << januaryReceipt;
        QTest::newRow("recibo-2via") << QStringList{"recibo-2via", "--socio", QString::number(ana)} << report
                                     << "TfmQRFichaRecibo2Via"
                                     << "ztRecibo" << februaryReceipt;
        QTest::newRow("extrato") << QStringList{"extrato", "--socio", QString::number(bruno)} << report
                                 << "TfmQRExtratoQuotas"
                                 << "ztSocio" << bruno;
    }
    void samePdfAsThePreview()
    {
        QFETCH(QStringList, args);
        QFETCH(int, preview);
        QFETCH(QString, reportClass);
        QFETCH(QString, table);
        QFETCH(qint64, row);
        // Two files per row, the command's and the windows', named after the same tag.
        const QString command = pdf("comando-" + FileTag() + ".pdf"), windowsPdf = pdf("janelas-" + FileTag() + ".pdf");
        const CommandResult r = run(QStringList{"relatorio"} + args + QStringList{"--pdf", command});
        QVERIFY2(r.status == 0, qPrintable(r.err));

        // A main window built on the fixture's data module supplies printReport for the cases that
        // are not boards.
        TfmMain main(f->dm());
        ds::DataSet *t = table.isEmpty() ? nullptr : (*f)->table(table);
        // Moves the table to the record the command got through --socio or --modalidade, so both
        // paths print the same one.
        if (t && row > 0)
            QVERIFY(t->locate("id", row));
        const Preview how = Preview(preview);
        if (how == Preview::MonthlyBoard || how == Preview::AnnualBoard) {
            // The window's choices as given to the command; the rest as it
            // proposes them.
            TfmFichaConfigQuadroQuotas window;
            // Only options present in args are copied into the window; findData matches the combo
            // item whose data is that id or year.
            if (const qsizetype at = args.indexOf("--modalidade"); at >= 0)
                window.activityList()->setCurrentIndex(window.activityList()->findData(args[at + 1].toLongLong()));
            if (const qsizetype at = args.indexOf("--ano"); at >= 0)
                window.yearList()->setCurrentIndex(window.yearList()->findData(args[at + 1].toInt()));
            (how == Preview::MonthlyBoard ? window.monthlyOption() : window.annualOption())->setChecked(true);
            // Clicking Print opens the preview, whose save action previewPdf presses.
            previewPdf(windowsPdf, [&] { QTest::mouseClick(window.button("btnPrint"), Qt::LeftButton); });
        } else {
            previewPdf(windowsPdf,
                       [&] { main.printReport(reportClass, t, how == Preview::PrintReportOfAll ? t : nullptr); });
        }
        const QString expected = PdfText(windowsPdf);
        // An empty text means the preview never saved, which would make the comparison below
        // meaningless.
        QVERIFY2(!Flat(expected).isEmpty(), "the preview wrote no PDF");
        // Both the text and the page count must match.
        QCOMPARE(PdfText(command), expected);
        QCOMPARE(PdfPages(command), PdfPages(windowsPdf));
    }

    // Wrong usage ends with 2 and the usage meant; an id or report that does
    // not exist with 1 and what to do. No file is left in either case.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said");
        const QString p = pdf("recusado.pdf");
        const QString a = QString::number(ana), b = QString::number(bruno), s = QString::number(swimming);
        // Usage errors end with 2 and name the reports or the usage meant; failed lookups end with
        // 1 and name what is missing.
        QTest::newRow("no report") << QStringList{"relatorio"} << 2
                                   << QStringList{"Indique o relatório", "ficha-socio",
                                                  "Utilização: tesselmar relatorio"};
        QTest::newRow("unknown report") << QStringList{"relatorio", "balanco", "--pdf", p} << 2
                                        << QStringList{"Relatório desconhecido: balanco", "socios, ",
                                                       "quadro-pagamentos-anual"};
        QTest::newRow("no --pdf") << QStringList{"relatorio", "socios"} << 2
                                  << QStringList{"Falta --pdf",
                                                 "Utilização: tesselmar relatorio socios --pdf FICHEIRO"};
        QTest::newRow("member missing") << QStringList{"relatorio", "ficha-socio", "--pdf", p} << 2
                                        << QStringList{"Falta --socio ID",
                                                       "Utilização: tesselmar relatorio ficha-socio --pdf FICHEIRO "
                                                       "--socio ID"};
        QTest::newRow("activity missing")
            << QStringList{"relatorio", "socios-modalidade", "--pdf", p} << 2
            << QStringList{"Falta --modalidade ID", "relatorio socios-modalidade --pdf FICHEIRO --modalidade ID"};
        QTest::newRow("option not taken") << QStringList{"relatorio", "socios", "--pdf", p, "--ano", "2025"} << 2
                                          << QStringList{"O relatório socios não aceita --ano",
                                                         "tesselmar relatorio socios --pdf FICHEIRO [--pasta PASTA]"};
        QTest::newRow("month on the annual board")
            << QStringList{"relatorio", "quadro-pagamentos-anual", "--pdf", p, "--modalidade", s, "--mes", "3"} << 2
            << QStringList{"O relatório quadro-pagamentos-anual não aceita --mes", "[--modalidade ID] [--ano A]"};
        QTest::newRow("month 13") << QStringList{"relatorio", "recibo", "--pdf", p, "--socio", a, "--mes", "13"} << 2
                                  << QStringList{"--mes tem de ser um mês de 1 a 12"};
        QTest::newRow("id not a number") << QStringList{"relatorio", "ficha-socio", "--pdf", p, "--socio", "Ana"} << 2
                                         << QStringList{"--socio tem de ser um código", "\"Ana\""};
        QTest::newRow("--lista with a report")
            << QStringList{"relatorio", "socios", "--lista"} << 2 << QStringList{"--lista não se junta"};
        QTest::newRow("unknown option") << QStringList{"relatorio", "socios", "--pdf", p, "--dia", "3"} << 2
                                        << QStringList{"Opção desconhecida: --dia"};
        QTest::newRow("no such member") << QStringList{"relatorio", "ficha-socio", "--pdf", p, "--socio", "9999"} << 1
                                        << QStringList{"O sócio 9999 não existe"};
        QTest::newRow("receipt of no such member") << QStringList{"relatorio", "recibo", "--pdf", p, "--socio", "9999"}
                                                   << 1 << QStringList{"O sócio 9999 não existe"};
        QTest::newRow("no such activity")
            << QStringList{"relatorio", "socios-modalidade", "--pdf", p, "--modalidade", "9999"} << 1
            << QStringList{"A modalidade 9999 não existe"};
        QTest::newRow("only a cancelled receipt") << QStringList{"relatorio", "recibo", "--pdf", p, "--socio", b} << 1
                                                  << QStringList{"(Bruno Dias) não tem nenhum recibo em vigor"};
        QTest::newRow("no receipt of that month")
            << QStringList{"relatorio", "recibo", "--pdf", p, "--socio", a, "--ano", "2025", "--mes", "3"} << 1
            << QStringList{"não tem nenhum recibo em vigor que cubra a quota de Março de 2025"};
        // A --pdf whose folder does not exist, or that names a folder, ends with 1 before anything
        // is written.
        QTest::newRow("folder missing") << QStringList{"relatorio", "socios", "--pdf", pdf("nao-existe/socios.pdf")}
                                        << 1 << QStringList{"A pasta", "não existe"};
        QTest::newRow("a folder named") << QStringList{"relatorio", "socios", "--pdf", out.path()} << 1
                                        << QStringList{"é uma pasta"};
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        // The listing before and after must be equal, so a refusal leaves no partial or temporary
        // file behind.
        const QStringList before = QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const CommandResult r = run(args);
        QCOMPARE(r.status, status);
        for (const QString &t : said)
            QVERIFY2(r.err.contains(t), qPrintable(t + "\n" + r.err));
        // Refusals print nothing on stdout.
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A file already there is replaced only by a complete report: a report
    // refused leaves it as it was.
    void fileReplacedOnlyWhenComplete()
    {
        const QString path = pdf("existente.pdf");
        QFile before(path);
        QVERIFY(before.open(QIODevice::WriteOnly));
        before.write("antes");
        before.close();
        // Member 9999 does not exist, so the run ends with 1, and the old contents "antes" must
        // still be there byte for byte.
        QCOMPARE(run({"relatorio", "ficha-socio", "--socio", "9999", "--pdf", path}).status, 1);
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("antes"));
        kept.close();
        // A successful run replaces the file, and no temporary sibling matching existente* is left
        // beside it.
        QCOMPARE(run({"relatorio", "socios", "--pdf", path}).status, 0);
        QVERIFY(Flat(PdfText(path)).contains("Bruno Dias"));
        QCOMPARE(QDir(out.path()).entryList({"existente*"}, QDir::Files), QStringList{"existente.pdf"});
    }

    // Inside the program the catalog prints every row, whatever filter,
    // order or current row a window left on the table objects.
    void catalogIgnoresWhatWindowsLeft()
    {
        TDMDB &dm = f->dm();
        // Leaves state as a window might: a name filter on Ana, descending order, the general
        // activity current, and a debt filter on enrolments. Each report below must still print
        // every member.
        dm.ztSocio->setFilter(ds::LikePrefixFilter("nome", "Ana"));
        dm.ztSocio->setFiltered(true);
        dm.ztSocio->setSort("nome", ds::DataSet::Order::Descending);
        dm.ztModalidade->locate("nome", QString::fromLatin1(TDMDB::GeneralActivity));
        dm.ztModalidade_Socio->setFilter("divida<>0");
        dm.ztModalidade_Socio->setFiltered(true);

        // Builds the report inside the process and collects, page by page in order, every text
        // element that is exactly one of the three names.
        auto names = [&](const QString &report, const reports::ReportChoices &choices) {
            report::Layout layout = reports::FindCatalogReport(report)->build(dm, choices);
            QStringList found;
            for (const report::Page &page : report::AllPages(layout))
                for (const QString &text : page.texts())
                    if (text == "Ana Lopes" || text == "Bruno Dias" || text == "Carla Mendes")
                        found << text;
            return found;
        };
        const QStringList all{"Ana Lopes", "Bruno Dias", "Carla Mendes"};
        // The expected list is in ascending name order, despite the descending sort left on
        // ztSocio.
        QCOMPARE(names("socios", {}), all);
        reports::ReportChoices activity;
        activity.activity = swimming;
        QCOMPARE(names("socios-modalidade", activity), all);
        // Before the board, the activity table is moved to its first row and the enrolment debt
        // filter is set again; the board must still list all three.
        dm.ztModalidade->first();
        dm.ztModalidade_Socio->setFilter("divida<>0");
        dm.ztModalidade_Socio->setFiltered(true);
        activity.year = 2025;
        QCOMPARE(names("quadro-pagamentos", activity), all);
        reports::ReportChoices member;
        member.member = carla;
        // The filter on Ana is set again, yet the member chosen by id, Carla, is the one printed.
        dm.ztSocio->setFilter(ds::LikePrefixFilter("nome", "Ana"));
        dm.ztSocio->setFiltered(true);
        QCOMPARE(names("ficha-socio", member), QStringList{"Carla Mendes"});

        // The page count is set as the preview sets it.
        report::Layout layout = reports::FindCatalogReport("fichas-socios")->build(dm, {});
        // SetPageCount returns the count and writes it into the n_paginas element as " / 2", the
        // footer pdfShowsTheRows reads with spaces removed.
        QCOMPARE(reports::SetPageCount(layout), 2); // two sheets fit on a page
        QCOMPARE(layout.element("n_paginas")->text, " / 2");
    }

    // With the windows closed the command starts the installation's server,
    // writes the PDF and stops the server again.
    void startsAndStopsItsOwnServer()
    {
        // Drops the fixture and the lock, then stops the installation's server, so the command
        // finds neither windows nor a running server.
        f.reset();
        windows.release();
        TestInstallation &inst = TestInstallation::instance();
        inst.stop();
        const QString path = pdf("sozinho.pdf");
        const CommandResult r = run({"relatorio", "socios", "--pdf", path});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(Flat(PdfText(path)).contains("Carla Mendes"));
        // After the run, nobody holds the instance lock.
        QCOMPARE(InstanceLock::Holder(), LockHolder::Nobody);
        // A new connection with the installation's parameters must fail to open, showing that the
        // command stopped the server it started.
        ds::Connection probe("probe");
        probe.setParams(inst.params());
        bool opened = true;
        try {
            probe.open();
        } catch (const ds::DbError &) {
            opened = false;
        }
        QVERIFY2(!opened, "the command left its server running");
        // Brings the installation back up for cleanupTestCase.
        inst.activate();
    }
};

QTEST_MAIN(TestReportCommand)
#include "tst_report_command.moc"
