// The window "Cobrança por Débito Directo" on a real server: the check of
// a collection (each debit, the total, the members left out and why), the
// problems that stop it with the first date that serves offered as a
// click, the bank's file written and valid against the pain.008 schema,
// the collection confirmed (its dues paid), a debit returned (its dues
// owed again, the mandate revoked when the reason says so), the bank's
// answer read from its file, the debtors told by letter, and a collection
// cancelled (its dues collectable again).
#include "data/sepa_collections.h"
#include "domain/sepa_rules.h"
#include "platform/accessible_combo.h"
#include "platform/dataset/format.h"
#include "platform/prompt/prompt.h"
#include "sepa/collection_window.h"
#include "support/accessibility.h"
#include "support/module_fixture.h"
#include "support/sepa_schema.h"
#include "support/test_installation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Last year, so every due the tests create lies in the past; it is computed once, when the program
// starts.
const int Year = QDate::currentDate().year() - 1;
// IBANs of the two signed mandates; Eva's unsigned mandate reuses AnaIban.
const QString AnaIban = QStringLiteral("PT50003300004567890123437");
const QString RuiIban = QStringLiteral("PT50003501230000123456777");

// Finds a child widget by object name, or ends the whole run with qFatal, so a renamed widget is
// reported by name instead of crashing on a null pointer.
template <class W>
W *child(QWidget &w, const char *name)
{
    W *found = w.findChild<W *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Missing cells read as empty strings so that column indexes stay aligned with the grid.
QStringList rowOf(QTableWidget *grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

QList<QStringList> rowsOf(QTableWidget *grid)
{
    QList<QStringList> out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << rowOf(grid, row);
    return out;
}

// Ana owes January and part of February (20,00 €), Rui March (17,50 €),
// both with a signed mandate; Eva owes April but her mandate was never
// signed; Zé owes May and has no mandate.
struct Club {
    // The fixture owns the database that every dataset and query of the test uses.
    ModuleFixture f;
    qint64 ana = 0, rui = 0, eva = 0;

    Club()
    {
        f.addAssociation();
        // The club needs an IBAN and a creditor identifier for a collection;
        // blockingProblemsAndTheSuggestedDate breaks one of them to make the check fail.
        f->_db.exec("UPDATE associacao SET iban = 'PT50000700000000000012345', sepa_id_credor = 'PT73ZZZ123456'");
        const qint64 sailing = f.addActivity(QStringLiteral("Vela"));
        // Each member is enrolled in Vela and that enrolment selected before the dues are added,
        // since addDue takes no member or activity; each tuple is month, amount, paid.
        // codigo_interno gives the code shown in the first grid column.
        const auto member = [&](const QString &code, const QString &name, QList<std::tuple<int, double, double>> dues) {
            const qint64 id = f.addMember(name);
            f.addEnrolment(sailing, id);
            f.selectEnrolment(sailing, id);
            for (const auto &[month, amount, paid] : dues)
                f.addDue(Year, month, amount, paid);
            f->_db.exec("UPDATE socio SET codigo_interno = ? WHERE id = ?", {code, id});
            return id;
        };
        // Ana owes 12.50 for January plus 12.50 − 5 = 7.50 for February, the 20,00 € of her debit.
        ana = member("1", QStringLiteral("Ana Lopes"), {{1, 12.5, 0}, {2, 12.5, 5}});
        rui = member("2", QStringLiteral("Rui Matos"), {{3, 17.5, 0}});
        eva = member("3", QStringLiteral("Eva Neves"), {{4, 8, 0}});
        member("4", QStringLiteral("Zé Pinto"), {{5, 6, 0}});
        // Ana and Rui have signed mandates; Eva's has a NULL signing date, so she is left out with
        // a reason about the signature; Zé has none and is not listed at all. Both signed mandates
        // are unused and show sequence FRST in PlannedRows.
        f->_db.exec("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, referencia, data_assinatura, tipo, usado) "
                    "VALUES (?, 'Ana Lopes', ?, 'CN-1-1', ?, 'RCUR', 0), (?, 'Rui Matos', ?, 'CN-2-1', ?, 'RCUR', 0), "
                    "(?, 'Eva Neves', ?, 'CN-3-1', NULL, 'RCUR', 0)",
                    {ana, AnaIban, QDate(Year, 1, 10), rui, RuiIban, QDate(Year, 2, 1), eva, AnaIban});
    }

    // What a member still owes of last year's dues, in cents.
    qint64 owed(qint64 member)
    {
        // Sums the debt of the member's dues for Year, scales to cents and rounds; COALESCE gives
        // 0 when no row matches. For Eva, 8 becomes 800; for Rui, 17.5 becomes 1750.
        return f
            .scalar(QStringLiteral("SELECT COALESCE(ROUND(SUM(total_divida) * 100), 0) FROM quotas_socios "
                                   "WHERE id_socio = %1 AND ano = %2")
                        .arg(member)
                        .arg(Year))
            .toLongLong();
    }
};

// Columns: code, member, debtor, IBAN in groups of four, sequence, months (left empty here),
// amount; the two amounts add up to 37,50 €.
const QList<QStringList> PlannedRows{
    {"1", "Ana Lopes", "Ana Lopes", "PT50 0033 0000 4567 8901 2343 7", "FRST", "", "20,00 €"},
    {"2", "Rui Matos", "Rui Matos", "PT50 0035 0123 0000 1234 5677 7", "FRST", "", "17,50 €"}};

// The planned rows without their months column, which the remittance rule words.
QList<QStringList> withoutMonths(QList<QStringList> rows)
{
    // Index 5 is the months column; clearing it lets rows be compared without spelling out how
    // months are worded.
    for (QStringList &r : rows)
        r[5].clear();
    return rows;
}

} // namespace

class TestCollectionWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Writes a collection through the window; its id.
    qint64 createThroughWindow(TfmCobrancaDebito &w, const QString &file)
    {
        // The chooser answers with the given file, the Script takes the message that follows the
        // click, and the chooser is reset afterwards; the result is 0 when no collection was
        // listed, which callers reject with QVERIFY(id > 0).
        prompt::SetSaveFileChooser([file](const FileChoice &) { return file; });
        prompt::Script script;
        child<QPushButton>(w, "btnCriar")->click();
        prompt::SetSaveFileChooser({});
        return w.collections().isEmpty() ? 0 : w.collections().first().id;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        TestInstallation::instance();
        // Combo boxes take their accessible names from their labels, which AccessibilityFaults
        // relies on.
        NameComboBoxesByTheirLabels(); // as the program does at start
    }
    void cleanup()
    {
        // Each test installs its own hooks; resetting them after every test keeps a later test
        // from reaching lambdas whose captured locals are gone.
        prompt::SetDialogRunner({});
        prompt::SetMessageHandler({});
        prompt::SetSaveFileChooser({});
        prompt::SetFileChooser({});
    }

    // "Verificar" shows each debit with its member, debtor, IBAN in groups,
    // sequence, months and amount, the count and total, and those left out
    // with the reason; "Criar ficheiro…" proposes cobranca_<date>.xml,
    // writes a file the schema takes, tells the collection, its count and
    // total and the file, and lists it with its debits; checked again, no
    // due is collected twice.
    void checksAndWritesTheFile()
    {
        Club c;
        TfmCobrancaDebito w;
        w.show();
        QVERIFY2(AccessibilityFaults(&w).isEmpty(), qPrintable(AccessibilityFaults(&w).join('\n')));
        // The window's default collection date is the next valid business day after today.
        const QDate date = NextTarget2BusinessDay(QDate::currentDate());
        QCOMPARE(child<QDateEdit>(w, "dtCobranca")->date(), date);
        // The "use date" button appears only when a date problem comes with a suggestion.
        QVERIFY(!child<QPushButton>(w, "btnUsarData")->isVisibleTo(&w));

        child<QPushButton>(w, "btnVerificar")->click();
        auto *debits = child<QTableWidget>(w, "lvDebitos");
        QCOMPARE(withoutMonths(rowsOf(debits)), PlannedRows);
        // Ana's row has its months wording checked separately; it must mention January.
        QVERIFY2(rowOf(debits, 0)[5].contains("Jan"), qPrintable(rowOf(debits, 0)[5]));
        // 20,00 + 17,50 = 37,50 € over two debits.
        QCOMPARE(child<QLabel>(w, "lblTotal")->text(), "2 débitos, total 37,50 €");
        const QString leftOut = child<QPlainTextEdit>(w, "mmDeFora")->toPlainText();
        // Each left-out entry starts with the member's code and name; Eva's reason concerns the
        // signature, and Zé, with no mandate at all, is not listed.
        QVERIFY2(leftOut.startsWith("3 Eva Neves: ") && leftOut.contains("assinatura"), qPrintable(leftOut));
        QVERIFY(!leftOut.contains(QStringLiteral("Zé")));
        QVERIFY(!child<QLabel>(w, "lblProblemas")->isVisibleTo(&w));
        QVERIFY(child<QPushButton>(w, "btnCriar")->isEnabled());

        const QString file = dir_.filePath("cobranca_janela.xml");
        QString proposed;
        // The chooser records the proposed path from choice.folder and answers with the test's own
        // file.
        prompt::SetSaveFileChooser([&](const FileChoice &choice) {
            proposed = choice.folder;
            return file;
        });
        prompt::Script script;
        child<QPushButton>(w, "btnCriar")->click();
        QVERIFY2(proposed.endsWith(QStringLiteral("/cobranca_%1.xml").arg(date.toString("yyyy-MM-dd"))),
                 qPrintable(proposed));
        QCOMPARE(w.collections().size(), 1);
        const qint64 id = w.collections().first().id;
        QCOMPARE(script.texts().size(), 1);
        // The single message names the collection id, its count and total, then the absolute path
        // of the written file.
        QVERIFY2(script.texts().first().startsWith(QStringLiteral("Cobrança %1: 2 débitos, 37,50 €\r\nFicheiro: %2")
                                                       .arg(id)
                                                       .arg(QFileInfo(file).absoluteFilePath())),
                 qPrintable(script.texts().first()));
        QVERIFY(QFile::exists(file));
        // Validation against the schema runs only when the XSD is found; without it the test warns
        // and carries on.
        if (Pain008SchemaFile().isEmpty())
            qWarning("pain.008.001.02.xsd is not beside the source tree: the file is not checked against it");
        else
            QVERIFY2(Pain008ValidationErrors(file).isEmpty(), qPrintable(Pain008ValidationErrors(file)));

        const QStringList listed = rowOf(child<QTableWidget>(w, "lvCobrancas"), 0);
        // Collection list columns 0–2 are id, date and state "enviada"; 4–6 are the number of
        // debits, the total and the returned count, which is "0" here.
        QCOMPARE(listed.mid(0, 3), (QStringList{QString::number(id), DateText(date), "enviada"}));
        QCOMPARE(listed.mid(4, 3), (QStringList{"2", "37,50 €", "0"}));
        QCOMPARE(rowsOf(child<QTableWidget>(w, "lvLinhas")).size(), 2);
        QVERIFY(child<QPushButton>(w, "btnConfirmar")->isEnabled());

        // The same dues are not collected twice.
        child<QPushButton>(w, "btnVerificar")->click();
        QCOMPARE(debits->rowCount(), 0);
        QCOMPARE(child<QLabel>(w, "lblTotal")->text(), "0 débitos, total 0,00 €");
        QVERIFY(!child<QPushButton>(w, "btnCriar")->isEnabled());
    }

    // A problem that stops the whole collection is shown in red and
    // nothing can be written; a refused date offers the first date that
    // serves, which one click takes and checks again.
    void blockingProblemsAndTheSuggestedDate_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("weekend");
        QTest::addColumn<QString>("problem");
        // An empty expected problem matches any text; the Saturday row is the only one that
        // expects a suggested date.
        QTest::newRow("a Saturday") << QString() << true << "";
        QTest::newRow("no creditor identifier")
            << "UPDATE associacao SET sepa_id_credor = NULL" << false << QStringLiteral("credor");
        QTest::newRow("the club's IBAN wrong")
            << "UPDATE associacao SET iban = 'PT50000700000000000012346'" << false << QStringLiteral("IBAN");
    }
    void blockingProblemsAndTheSuggestedDate()
    {
        QFETCH(QString, sql);
        QFETCH(bool, weekend);
        QFETCH(QString, problem);
        Club c;
        if (!sql.isEmpty())
            c.f->_db.exec(sql);
        TfmCobrancaDebito w;
        w.show();
        const QDate today = QDate::currentDate();
        QDate date = NextTarget2BusinessDay(today);
        QDate suggested;
        // Moves forward to the first Saturday on or after the default date, and confirms
        // CollectionDateProblem refuses it and fills in a suggestion.
        if (weekend) {
            while (date.dayOfWeek() != Qt::Saturday)
                date = date.addDays(1);
            QVERIFY(!CollectionDateProblem(date, today, &suggested).isEmpty());
            QVERIFY(suggested.isValid());
        }
        child<QDateEdit>(w, "dtCobranca")->setDate(date);
        child<QPushButton>(w, "btnVerificar")->click();

        auto *problems = child<QLabel>(w, "lblProblemas");
        QVERIFY(problems->isVisibleTo(&w));
        QVERIFY2(problems->text().contains(problem), qPrintable(problems->text()));
        // Problems are shown in a dark red, RGB (0xc0, 0, 0).
        QCOMPARE(problems->palette().color(QPalette::WindowText), QColor(0xc0, 0x00, 0x00));
        QVERIFY(!w.plan().canWrite());
        QVERIFY(!child<QPushButton>(w, "btnCriar")->isEnabled());
        auto *useDate = child<QPushButton>(w, "btnUsarData");
        // The button is shown only for the date problem; the creditor and IBAN problems offer
        // nothing to click, so those rows end here.
        QCOMPARE(useDate->isVisibleTo(&w), weekend);
        if (!weekend)
            return;
        QCOMPARE(useDate->text(), QStringLiteral("Usar ") + DateText(suggested));
        // The accessible name repeats the button's text, "Usar " followed by the date.
        QCOMPARE(useDate->accessibleName(), useDate->text());
        // One click sets the suggested date and checks again: the problem disappears and both
        // debits are planned.
        useDate->click();
        QCOMPARE(child<QDateEdit>(w, "dtCobranca")->date(), suggested);
        QVERIFY(!problems->isVisibleTo(&w));
        QCOMPARE(withoutMonths(rowsOf(child<QTableWidget>(w, "lvDebitos"))), PlannedRows);
        QVERIFY(child<QPushButton>(w, "btnCriar")->isEnabled());
    }

    // "Confirmar cobrança" asks about receipts and pays the dues collected;
    // "Registar devolução…" with MD01 marks Rui's debit returned, owes his
    // dues again, and on "Sim" revokes his mandate.
    void confirmsThenRegistersAReturn()
    {
        Club c;
        TfmCobrancaDebito w;
        w.show();
        // The plan is checked before the file is created.
        w.checkPlan();
        const qint64 id = createThroughWindow(w, dir_.filePath("cobranca_confirmar.xml"));
        QVERIFY(id > 0);
        w.showCollectionsPage();
        w.selectCollection(id);

        QString report;
        prompt::SetDialogRunner([&](QDialog &d) {
            if (auto *text = d.findChild<QPlainTextEdit *>("mmResultado"))
                report = text->toPlainText();
            return int(QDialog::Accepted);
        });
        {
            prompt::Script script;
            // Yes answers the question about issuing one receipt per member.
            script.answer(mbYes); // with receipts
            child<QPushButton>(w, "btnConfirmar")->click();
            QCOMPARE(script.shown().size(), 1);
            QVERIFY2(script.texts().first().contains("Emitir um recibo por sócio?"),
                     qPrintable(script.texts().first()));
            QCOMPARE(script.shown().first().defaultButton, mbCancel);
        }
        // Three dues paid (Ana's two, Rui's one), two members, two receipts.
        QVERIFY2(report.contains(QStringLiteral("Cobrança %1 confirmada.\nQuotas pagas: 3\nSócios: 2\nRecibos "
                                                "emitidos: 2")
                                     .arg(id)),
                 qPrintable(report));
        QCOMPARE(rowOf(child<QTableWidget>(w, "lvCobrancas"), 0)[2], "confirmada");
        QCOMPARE(c.owed(c.ana), 0);
        QCOMPARE(c.owed(c.rui), 0);
        // Eva's 8,00 € is untouched because she was never in the collection.
        QCOMPARE(c.owed(c.eva), 800);
        // A confirmed collection can neither be confirmed again nor cancelled.
        QVERIFY(!child<QPushButton>(w, "btnConfirmar")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "btnAnular")->isEnabled());

        qint64 ruiLine = 0;
        for (const CollectionLine &l : w.lines()) {
            QCOMPARE(l.state, QString(DebitCollected));
            if (l.member == c.rui)
                ruiLine = l.id;
        }
        w.selectLine(ruiLine);
        QVERIFY(child<QPushButton>(w, "btnDevolucao")->isEnabled());
        QStringList dialogFaults;
        // Only the return dialog is accepted, with reason MD01 chosen by its data; any other
        // dialog is rejected.
        prompt::SetDialogRunner([&](QDialog &d) {
            if (d.objectName() != "fmDevolucaoDebito")
                return int(QDialog::Rejected);
            dialogFaults = AccessibilityFaults(&d);
            auto *reasons = child<QComboBox>(d, "cbxMotivo");
            reasons->setCurrentIndex(reasons->findData("MD01"));
            return int(QDialog::Accepted);
        });
        prompt::Script script;
        // Answers are consumed in order: OK for the message about the return, then Yes to revoke
        // the mandate.
        script.answer(mbOK);
        script.answer(mbYes); // revoke
        child<QPushButton>(w, "btnDevolucao")->click();
        QVERIFY2(dialogFaults.isEmpty(), qPrintable(dialogFaults.join('\n')));
        QCOMPARE(script.shown().size(), 2);
        QVERIFY2(script.texts()[0].startsWith("Débito de Rui Matos devolvido: " + ReturnReasonText("MD01")),
                 qPrintable(script.texts()[0]));
        QVERIFY2(script.texts()[1].contains("Revogar a autorização?"), qPrintable(script.texts()[1]));
        QCOMPARE(script.shown()[1].defaultButton, mbNo);

        // The returned debit makes Rui owe 17,50 € again, while Ana's paid dues stay paid.
        QCOMPARE(c.owed(c.rui), 1750);
        QCOMPARE(c.owed(c.ana), 0);
        QVERIFY(!c.f.scalar(QStringLiteral("SELECT data_revogacao FROM sepa_mandato WHERE id_socio = %1").arg(c.rui))
                     .isNull());
        QVERIFY(c.f.scalar(QStringLiteral("SELECT data_revogacao FROM sepa_mandato WHERE id_socio = %1").arg(c.ana))
                    .isNull());
        // The row index is taken from w.lines(), so this relies on lvLinhas listing lines in that
        // same order.
        int ruiRow = -1;
        for (int row = 0; row < w.lines().size(); ++row)
            if (w.lines()[row].id == ruiLine)
                ruiRow = row;
        const QStringList returned = rowOf(child<QTableWidget>(w, "lvLinhas"), ruiRow);
        QCOMPARE(returned[1], "Rui Matos");
        QCOMPARE(returned[6], "devolvida");
        QCOMPARE(returned[7], "MD01 – " + ReturnReasonText("MD01"));
        // Column 6 gives the number of returned debits and their amount.
        QCOMPARE(rowOf(child<QTableWidget>(w, "lvCobrancas"), 0)[6], "1 (17,50 €)");
        QVERIFY(!child<QPushButton>(w, "btnDevolucao")->isEnabled()); // already returned
    }

    // "Ler resposta do banco…": a file that is no bank answer is refused
    // in words; a pain.002 marks the debits it names returned with their
    // reason, and tells what matches no debit of the collection.
    void readsTheBanksAnswer()
    {
        Club c;
        TfmCobrancaDebito w;
        w.show();
        // The collection is created without being confirmed, so its lines are still pending when
        // the bank's answer arrives.
        const qint64 id = createThroughWindow(w, dir_.filePath("cobranca_resposta.xml"));
        QVERIFY(id > 0);
        w.selectCollection(id);
        QString ana;
        for (const CollectionLine &l : w.lines())
            if (l.member == c.ana)
                ana = l.endToEndId;
        QVERIFY(!ana.isEmpty());

        // Writes the bytes and returns the path even if opening fails, in which case the read that
        // follows fails on a missing file.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(dir_.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            return file.fileName();
        };
        // Well-formed XML whose root is not a bank answer: it is refused with a warning and
        // changes nothing.
        QString chosen = write("nada.xml", "<?xml version=\"1.0\"?><Outra/>");
        prompt::SetFileChooser([&](const FileChoice &) { return chosen; });
        {
            prompt::Script script;
            child<QPushButton>(w, "btnRespostaBanco")->click();
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.shown().first().kind, MsgKind::Warning);
            QVERIFY2(script.texts().first().startsWith("O ficheiro não foi lido."), qPrintable(script.texts().first()));
        }
        QCOMPARE(w.lines().first().state, QString(DebitPending));

        // A pain.002 whose OrgnlMsgId is the collection's message id; it rejects Ana's debit with
        // AM04 and also a transaction id that belongs to no debit of this collection.
        chosen = write(
            "resposta.xml",
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
                "<GrpHdr><MsgId>BANK-1</MsgId><CreDtTm>2026-12-17T10:00:00</CreDtTm></GrpHdr>"
                "<OrgnlGrpInfAndSts><OrgnlMsgId>%1</OrgnlMsgId><OrgnlMsgNmId>pain.008.001.02</OrgnlMsgNmId>"
                "<GrpSts>PART</GrpSts></OrgnlGrpInfAndSts><OrgnlPmtInfAndSts><OrgnlPmtInfId>X</OrgnlPmtInfId>"
                "<TxInfAndSts><OrgnlEndToEndId>%2</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
                "<StsRsnInf><Rsn><Cd>AM04</Cd></Rsn></StsRsnInf></TxInfAndSts>"
                "<TxInfAndSts><OrgnlEndToEndId>TSM-999-1</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
                "<StsRsnInf><Rsn><Cd>AM04</Cd></Rsn></StsRsnInf></TxInfAndSts>"
                "</OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>")
                .arg(FindCollection(c.f.dm(), id)->messageId, ana)
                .toUtf8());
        QString report;
        prompt::SetDialogRunner([&](QDialog &d) {
            if (auto *text = d.findChild<QPlainTextEdit *>("mmResultado"))
                report = text->toPlainText();
            return int(QDialog::Accepted);
        });
        prompt::Script script;
        child<QPushButton>(w, "btnRespostaBanco")->click();
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join('\n'))); // AM04 revokes nothing
        QVERIFY2(report.startsWith("Débitos devolvidos: 1\n  - Ana Lopes: " + ReturnReasonText("AM04")),
                 qPrintable(report));
        // The unmatched rejection is counted and named by its id rather than silently dropped.
        QVERIFY2(report.contains("Não correspondem a débitos por devolver desta cobrança: 1"), qPrintable(report));
        QVERIFY2(report.contains("TSM-999-1"), qPrintable(report));
        for (const CollectionLine &l : w.lines())
            QCOMPARE(l.state, QString(l.member == c.ana ? DebitReturned : DebitPending));
        // One returned debit of 20,00 €, and Ana owes those 20,00 € again.
        QCOMPARE(rowOf(child<QTableWidget>(w, "lvCobrancas"), 0)[6], "1 (20,00 €)");
        QCOMPARE(c.owed(c.ana), 2000);
    }

    // "Avisar devedores…" asks with the counts, writes the letters of those
    // without an address (no mail account needed), shows each line told,
    // and a second time tells there is nobody left.
    void tellsTheDebtorsByLetter()
    {
        Club c;
        TfmCobrancaDebito w;
        w.show();
        const qint64 id = createThroughWindow(w, dir_.filePath("cobranca_avisos.xml"));
        QVERIFY(id > 0);
        w.selectCollection(id);
        QString report;
        prompt::SetDialogRunner([&](QDialog &d) {
            if (auto *text = d.findChild<QPlainTextEdit *>("mmResultado"))
                report = text->toPlainText();
            return int(QDialog::Accepted);
        });
        {
            prompt::Script script;
            // Yes accepts the question; its default button is No.
            script.answer(mbYes);
            child<QPushButton>(w, "btnAvisar")->click();
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Avisar os devedores da cobrança %1: 0 avisos por "
                                                                "e-mail e 2 cartas para imprimir?")
                                                     .arg(id)});
            QCOMPARE(script.shown().first().defaultButton, mbNo);
        }
        QVERIFY2(report.contains("Avisos enviados por e-mail: 0\nCartas para imprimir: 2\nFicheiro das cartas: "),
                 qPrintable(report));
        QVERIFY2(report.contains("Falhados: 0"), qPrintable(report));
        auto *lines = child<QTableWidget>(w, "lvLinhas");
        for (int row = 0; row < lines->rowCount(); ++row)
            QCOMPARE(rowOf(lines, row)[8], "carta " + DateText(QDate::currentDate()));

        prompt::Script script;
        // A second click finds everyone already told and only says so.
        child<QPushButton>(w, "btnAvisar")->click();
        QCOMPARE(script.texts(), QStringList{"Todos os devedores desta cobrança já foram avisados."});
    }

    // "Anular cobrança" asks (Não by default) and, on "Sim", cancels: the
    // collection shows "anulada" and its dues are collectable again.
    void cancelMakesTheDuesCollectableAgain()
    {
        Club c;
        TfmCobrancaDebito w;
        w.show();
        const qint64 id = createThroughWindow(w, dir_.filePath("cobranca_anular.xml"));
        QVERIFY(id > 0);
        w.selectCollection(id);
        {
            prompt::Script script;
            // Answering No leaves the collection in the sent state.
            script.answer(mbNo);
            child<QPushButton>(w, "btnAnular")->click();
            QCOMPARE(script.shown().first().defaultButton, mbNo);
            QCOMPARE(FindCollection(c.f.dm(), id)->state, QString(CollectionSent));
        }
        prompt::Script script;
        script.answer(mbYes);
        child<QPushButton>(w, "btnAnular")->click();
        QCOMPARE(script.texts().last(),
                 QStringLiteral("Cobrança %1 anulada: as suas quotas voltam a poder ser cobradas.").arg(id));
        QCOMPARE(rowOf(child<QTableWidget>(w, "lvCobrancas"), 0)[2], "anulada");
        // A cancelled collection offers no further action: confirming, cancelling, telling debtors
        // and reading the bank's answer are all disabled.
        for (const char *button : {"btnConfirmar", "btnAnular", "btnAvisar", "btnRespostaBanco"})
            QVERIFY2(!child<QPushButton>(w, button)->isEnabled(), button);
        // Checking again plans the same two debits, so the cancelled collection's dues are
        // collectable once more.
        child<QPushButton>(w, "btnVerificar")->click();
        QCOMPARE(withoutMonths(rowsOf(child<QTableWidget>(w, "lvDebitos"))), PlannedRows);
    }
};

QTEST_MAIN(TestCollectionWindow)
#include "tst_collection_window.moc"
