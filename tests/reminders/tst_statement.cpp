// A member's statement of owed dues and the reminder letters, as PDF files
// read back with pdftotext: what each shows (the owed months with their
// amounts, the total, the IBAN and the reference), a member who owes
// nothing, a long list running onto more pages, one letter per member with
// only that member on its pages, and the address inside an envelope's
// window.
#include "data/reminder_register.h"
#include "domain/calendar_names.h"
#include "platform/prompt/progress.h"
#include "platform/report/report_engine.h"
#include "reminders/statement.h"
#include "reports/report_catalog.h"
#include "support/command_run.h"
#include "support/module_fixture.h"
#include "support/test_installation.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Iban = QStringLiteral("PT50000201231234567890154");
const QString IbanPrinted = QStringLiteral("PT50 0002 0123 1234 5678 9015 4");

int LastYear() { return QDate::currentDate().year() - 1; }

// Ana owes 12,50 € of October and 7,50 € of November in sailing (5,00 €
// paid) and 30,00 € of March in rowing: 50,00 €. January is paid. Rui owes
// 10,00 € of December; Eva has paid everything; Zé's dues are next year's,
// not yet due.
struct Club {
    qint64 sailing = 0, rowing = 0, ana = 0, rui = 0, eva = 0, ze = 0;
};

Club MakeClub(ModuleFixture &f)
{
    Club c;
    f.addAssociation(QStringLiteral("Clube Naval de Aveiro"));
    f->_db.exec("UPDATE associacao SET iban = ?, morada = 'Cais da Fonte Nova', codigo_postal = '3810-200', "
                "localidade = 'Aveiro'",
                {Iban});
    c.sailing = f.addActivity("Vela");
    c.rowing = f.addActivity("Remo");
    c.ana = f.addMember("Ana Sousa");
    c.rui = f.addMember("Rui Matos");
    c.eva = f.addMember("Eva Prata");
    c.ze = f.addMember("Zé Lobo");
    const int last = LastYear();
    const auto dues = [&](qint64 activity, qint64 member, QList<std::tuple<int, int, double, double>> rows) {
        f.addEnrolment(activity, member);
        f.selectEnrolment(activity, member);
        for (const auto &[year, month, amount, paid] : rows)
            f.addDue(year, month, amount, paid);
    };
    dues(c.sailing, c.ana, {{last, 1, 12.5, 12.5}, {last, 10, 12.5, 0}, {last, 11, 12.5, 5}});
    dues(c.rowing, c.ana, {{last, 3, 30, 0}});
    dues(c.sailing, c.rui, {{last, 12, 10, 0}});
    dues(c.sailing, c.eva, {{last, 2, 10, 10}});
    dues(c.sailing, c.ze, {{last + 2, 1, 10, 0}});
    const struct {
        qint64 id;
        const char *code, *address, *postal, *town;
    } addresses[] = {{c.ana, "A-17", "Rua das Flores, 12\n2.º Esq.", "3800-100", "Aveiro"},
                     {c.rui, "R-2", "Av. Central, 5", "4700-321", "Braga"},
                     {c.eva, "E-9", "Largo do Rossio", "3810-001", "Aveiro"},
                     {c.ze, "Z-4", "Rua Nova", "3800-222", "Ílhavo"}};
    for (const auto &a : addresses)
        f->_db.exec("UPDATE socio SET codigo_interno = ?, morada = ?, codigo_postal = ?, localidade = ? WHERE id = ?",
                    {a.code, QString::fromUtf8(a.address), a.postal, QString::fromUtf8(a.town), a.id});
    return c;
}

// `months` owed months of 10,00 € ending last December, stored at once.
void AddManyDues(ModuleFixture &f, qint64 activity, qint64 member, int months)
{
    f.addEnrolment(activity, member);
    QStringList rows;
    for (int i = 0; i < months; ++i) {
        const int year = LastYear() - (months - 1 - i) / 12, month = 12 - (months - 1 - i) % 12;
        rows << QStringLiteral("(%1, %2, %3, 0, 0, %4, '%5', %6, 10, 0, 10, 0, 10, NULL, 0)")
                    .arg(f->ztAssociacao->value("id").toLongLong())
                    .arg(activity)
                    .arg(member)
                    .arg(year)
                    .arg(MonthName(month))
                    .arg(month);
    }
    f->_db.exec("INSERT INTO quotas_socios (id_assoc, id_modalidade, id_socio, id_pagamento_tipo, id_pagamento_opcao, "
                "ano, mes, mes_num, montante, total_pago, total_divida, desconto, total_total, data_pagamento, "
                "enabled) VALUES " +
                rows.join(','));
}

// The PDF's pages as pdftotext reads them.
QStringList PdfPageTexts(const QString &pdf)
{
    QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdftotext keeps the layout's spacing; words of one line are compared
// with single spaces.
QString Simplified(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines << line.simplified();
    return lines.join(QLatin1Char('\n'));
}

struct Word {
    QRectF mm; // on the page
    QString text;
};

// The words of one page with their boxes, in millimetres from the top left.
QList<Word> PdfWords(const QString &pdf, int page)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    const double mm = 25.4 / 72;
    QList<Word> words;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        words << Word{QRectF(QPointF(w.captured(1).toDouble() * mm, w.captured(2).toDouble() * mm),
                             QPointF(w.captured(3).toDouble() * mm, w.captured(4).toDouble() * mm)),
                      w.captured(5)};
    }
    return words;
}

QRectF WordBox(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return w.mm;
    return QRectF();
}

} // namespace

class TestStatement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }

    // The statement's text for a member, for one activity, and for members
    // who owe nothing (all paid, or only dues not yet due).
    void statementText_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("rowingOnly");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        const QString y = QString::number(LastYear());
        QTest::newRow("owes three months in two activities")
            << "ana" << false
            << QStringList{"Extrato de Quotas",
                           "Clube Naval de Aveiro",
                           "Ana Sousa",
                           "A-17",
                           "Rua das Flores, 12",
                           "2.º Esq.",
                           "3800-100 Aveiro",
                           "Remo " + y + " Março 30,00 € 0,00 € 30,00 €",
                           "Vela " + y + " Outubro 12,50 € 0,00 € 12,50 €",
                           "Vela " + y + " Novembro 12,50 € 5,00 € 7,50 €",
                           "Total em dívida 50,00 €",
                           IbanPrinted,
                           "Referência a indicar na transferência: Sócio A-17"}
            << QStringList{"Janeiro", "Não há quotas em dívida"};
        QTest::newRow("one activity") << "ana" << true
                                      << QStringList{"Remo " + y + " Março 30,00 € 0,00 € 30,00 €",
                                                     "Total em dívida 30,00 €"}
                                      << QStringList{"Vela", "Outubro"};
        QTest::newRow("paid everything") << "eva" << false
                                         << QStringList{"Extrato de Quotas", "Eva Prata", "E-9",
                                                        "Não há quotas em dívida."}
                                         << QStringList{"Total em dívida", "Fevereiro", IbanPrinted};
        QTest::newRow("dues not yet due") << "ze" << false << QStringList{"Zé Lobo", "Não há quotas em dívida."}
                                          << QStringList{"Total em dívida", "Janeiro"};
    }
    void statementText()
    {
        QFETCH(QString, member);
        QFETCH(bool, rowingOnly);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        ModuleFixture f;
        const Club c = MakeClub(f);
        const qint64 id = member == "ana" ? c.ana : member == "eva" ? c.eva : c.ze;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("extrato.pdf");
        QString error;
        QVERIFY2(WriteStatementPdf(f.dm(), id, pdf, &error, rowingOnly ? c.rowing : 0), qPrintable(error));
        const QStringList pages = PdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = Simplified(pages.first());
        for (const QString &s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + "\n---\n" + text));
        for (const QString &s : notShown)
            QVERIFY2(!text.contains(s), qPrintable(s + "\n---\n" + text));
    }

    // Without an IBAN the statement says to pay at the club; an unknown
    // member or a file that cannot be written is an error said in words.
    void statementWithoutIbanAndErrors()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        f->_db.exec("UPDATE associacao SET iban = NULL");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("extrato.pdf");
        QString error;
        QVERIFY2(WriteStatementPdf(f.dm(), c.rui, pdf, &error), qPrintable(error));
        const QString text = Simplified(PdfText(pdf));
        QVERIFY2(text.contains("na sede da associação"), qPrintable(text));
        QVERIFY(text.contains("Referência a indicar: Sócio R-2"));
        QVERIFY(!text.contains("IBAN"));

        QVERIFY(!WriteStatementPdf(f.dm(), c.rui + 1000, dir.filePath("x.pdf"), &error));
        QVERIFY2(error.contains(QString::number(c.rui + 1000)), qPrintable(error));
        QVERIFY(!WriteStatementPdf(f.dm(), c.rui, dir.filePath("no/such/folder/x.pdf"), &error));
        QVERIFY2(error.contains("x.pdf"), qPrintable(error));
    }

    // 80 owed months run onto further pages: each page has the club's
    // heading and the column headings naming the member; every month is
    // there once and the total comes at the end.
    void longStatementFlowsOntoFurtherPages()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        const qint64 long_ = f.addMember("Duarte Longo");
        AddManyDues(f, c.rowing, long_, 80);
        report::Layout layout = StatementLayout(f.dm(), long_);
        const QList<report::Page> pages = report::AllPages(layout);
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        int lines = 0;
        for (const report::Page &page : pages) {
            QCOMPARE(page.named("nome_associacao").size(), 1);
            QCOMPARE(page.named("nome_associacao").first()->text, QStringLiteral("Clube Naval de Aveiro"));
            QCOMPARE(page.named("quotas_de").size(), 1);
            QVERIFY(page.named("quotas_de").first()->text.contains("Duarte Longo"));
            lines += int(page.named("quota_5").size());
        }
        QCOMPARE(lines, 80);
        QCOMPARE(pages.last().named("total").size(), 1);
        QCOMPARE(pages.last().named("total").first()->text, QStringLiteral("800,00 €"));
        // The layout comes counted, so a preview shows "n / N" as printed.
        QCOMPARE(layout.element("n_paginas")->text, " / " + QString::number(pages.size()));

        // The PDF has the same pages.
        QTemporaryDir dir;
        QString error;
        QVERIFY2(WriteStatementPdf(f.dm(), long_, dir.filePath("longo.pdf"), &error), qPrintable(error));
        QCOMPARE(PdfPageTexts(dir.filePath("longo.pdf")).size(), pages.size());
    }

    // One letter per member in the order given, a long one on two pages:
    // each page names its member (and no other), the first page of each
    // has the level's subject and opening, the last its total.
    void lettersOnePerMember()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        const qint64 long_ = f.addMember("Duarte Longo");
        AddManyDues(f, c.rowing, long_, 40);
        SaveReminderLevelText(f.dm(),
                              {2, "Segundo aviso do clube", "Lembramos que as quotas seguintes continuam por pagar."});
        QTemporaryDir dir;
        const QString pdf = dir.filePath("cartas.pdf");
        QString error;
        WorkProgress progress("Cartas", 0);
        QVERIFY2(WriteLettersPdf(f.dm(), {c.rui, long_, c.ana}, 2, pdf, &progress, &error), qPrintable(error));
        QCOMPARE(progress.value(), 3);
        QCOMPARE(progress.maximum(), 3);

        const QStringList pages = PdfPageTexts(pdf);
        const QStringList names{"Rui Matos", "Duarte Longo", "Ana Sousa"};
        const QStringList totals{"10,00 €", "400,00 €", "50,00 €"};
        // The page of each member in turn: Rui, Duarte (twice), Ana.
        const QList<int> owner{0, 1, 1, 2};
        QCOMPARE(pages.size(), owner.size());
        for (int p = 0; p < pages.size(); ++p) {
            const QString text = Simplified(pages[p]);
            const int who = owner[p];
            const bool firstOfMember = p == 0 || owner[p - 1] != who;
            const bool lastOfMember = p + 1 == pages.size() || owner[p + 1] != who;
            QVERIFY2(text.contains(names[who]), qPrintable(text));
            for (int other = 0; other < names.size(); ++other)
                if (other != who)
                    QVERIFY2(!text.contains(names[other]), qPrintable(names[other] + "\n---\n" + text));
            QCOMPARE(text.contains("Assunto: Segundo aviso do clube"), firstOfMember);
            QCOMPARE(text.contains("Lembramos que as quotas seguintes"), firstOfMember);
            QCOMPARE(text.contains("Total em dívida " + totals[who]), lastOfMember);
            if (lastOfMember)
                QVERIFY2(text.contains(IbanPrinted), qPrintable(text));
        }
        QVERIFY(Simplified(pages[3]).contains("Referência a indicar na transferência: Sócio A-17"));

        // Nothing to print, or nowhere to write it: false, said in words.
        QVERIFY(!WriteLettersPdf(f.dm(), {}, 1, dir.filePath("vazio.pdf"), nullptr, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("vazio.pdf")));
        QVERIFY(!WriteLettersPdf(f.dm(), {c.rui}, 1, dir.filePath("no/such/cartas.pdf"), nullptr, &error));
        QVERIFY2(error.contains("cartas.pdf"), qPrintable(error));
    }

    // The member's name and address lie inside a DL envelope's window
    // (20 mm from the left, 45 to 50 mm from the top, 90 × 45 mm) wherever
    // in that range the window is; the club's name, the sender, above it.
    void addressInsideTheEnvelopeWindow()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("carta.pdf");
        QString error;
        QVERIFY2(WriteLettersPdf(f.dm(), {c.ana}, 1, pdf, nullptr, &error), qPrintable(error));
        const QList<Word> words = PdfWords(pdf, 1);
        QVERIFY(!words.isEmpty());
        const QRectF shown(20, 50, 90, 40); // what a window at 45 mm and one at 50 mm both show
        for (const char *w : {"Ana", "Sousa", "Flores,", "Esq.", "3800-100", "Aveiro"}) {
            // "Aveiro" is also the club's town and the names come again
            // under the first fold: the member's is the lowest above it.
            QRectF box;
            for (const Word &word : words)
                if (word.text == QString::fromUtf8(w) && word.mm.top() > box.top() && word.mm.bottom() < 99)
                    box = word.mm;
            QVERIFY2(shown.contains(box), qPrintable(QStringLiteral("%1 at %2,%3 - %4,%5")
                                                         .arg(w)
                                                         .arg(box.left())
                                                         .arg(box.top())
                                                         .arg(box.right())
                                                         .arg(box.bottom())));
        }
        const QRectF sender = WordBox(words, "Naval");
        QVERIFY(sender.isValid());
        QVERIFY2(sender.bottom() < 45, qPrintable(QString::number(sender.bottom())));
    }

    // "relatorio extrato --socio ID" builds the statement, and refuses a
    // member that does not exist.
    void catalogEntry()
    {
        ModuleFixture f;
        const Club c = MakeClub(f);
        const reports::CatalogReport *entry = reports::FindCatalogReport("extrato");
        QVERIFY(entry);
        QCOMPARE(entry->needs, unsigned(reports::OptionMember));
        reports::ReportChoices choices;
        choices.member = c.rui;
        report::Layout layout = entry->build(f.dm(), choices);
        QTemporaryDir dir;
        QVERIFY(reports::RenderReportPdf(layout, dir.filePath("r.pdf")));
        const QString text = Simplified(PdfText(dir.filePath("r.pdf")));
        QVERIFY2(text.contains("Rui Matos") && text.contains("Total em dívida 10,00 €"), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression("\\b1 ?/ ?1\\b")), qPrintable(text)); // the footer's page count
        choices.member = c.rui + 1000;
        QVERIFY_THROWS_EXCEPTION(reports::ReportChoiceError, entry->build(f.dm(), choices));
    }
};

QTEST_MAIN(TestStatement)
#include "tst_statement.moc"
