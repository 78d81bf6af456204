// `tesselmar sepa` as a treasurer's script meets it, beside the windows:
// mandates imported from a file (the good lines stored, the bad ones told,
// the exit status saying whether all went), a collection refused for the
// creditor's data or its date with nothing written, a collection written
// (its file valid against the pain.008 schema, its last line read by
// scripts), confirmed (the dues paid, the debts right), a bank's answer
// applied, and wrong arguments told before the register is opened.
#include "app/instance_lock.h"
#include "domain/sepa_rules.h"
#include "support/command_run.h"
#include "support/sepa_schema.h"
#include "support/test_installation.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Dues are of last year, so every month is already past; the collection reaches up to June of that
// year, so Ana's July due stays out. If the year now were N, Year is N-1 and Until is "N-1-06".
const int Year = QDate::currentDate().year() - 1;
const QString Until = QStringLiteral("%1-06").arg(Year);

// Valid accounts (Portuguese NIBs with their check digits) and creditor
// identifier.
const QString ClubIban = QStringLiteral("PT50000700000000000012345");
// Ana's account is also the one on Eva's unsigned mandate in addMandates.
const QString AnaIban = QStringLiteral("PT50003300004567890123437");
const QString RuiIban = QStringLiteral("PT50003501230000123456777");
const QString RitaIban = QStringLiteral("PT50001000001234567890143");
const QString CreditorId = QStringLiteral("PT73ZZZ123456");

// Empty parts are dropped, so the newline that ends the output leaves no empty last element and
// last() is the last printed line.
QStringList Lines(const QString &text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// The form the command's --data wants, which the dd/MM/yyyy form of the windows is not.
QString Iso(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The first date a collection made today can take.
QDate FirstCollectionDate() { return NextTarget2BusinessDay(QDate::currentDate()); }

} // namespace

// Each test starts from the club of makeClub alone; only the tests that need them add mandates.
// The tests that hold an InstanceLock check that the command still works while the windows hold
// the installation.
class TestSepaCommand : public QObject {
    Q_OBJECT

    TestInstallation &inst() { return TestInstallation::instance(); }

    // The club, its creditor data, and its members' dues of last year (one
    // activity): Ana owes January and part of February (to collect) and
    // July (after the month collected); Rui owes March; Eva owes April but
    // her mandate was never signed; Zé owes May and has no mandate; Rita
    // owes nothing.
    void makeClub()
    {
        // The club's account and creditor identifier are bound as parameters, so a test can later
        // change them with a plain UPDATE.
        ds::Connection &db = inst().db();
        db.exec("INSERT INTO associacao (id, nome, morada, localidade, codigo_postal, iban, sepa_id_credor) VALUES "
                "(1, 'Clube Naval', 'Rua do Cais 1', 'Peniche', '2520-000', ?, ?)",
                {ClubIban, CreditorId});
        db.exec("INSERT INTO modalidade (id, id_assoc, nome) VALUES (1, 1, 'MODALIDADE GERAL')");
        // Each member's debt is the sum of the total_divida of their dues: Ana 12.5 + 7.5 + 12.5 =
        // 32.5, Rui 17.5, Eva 8, Zé 6, Rita 0.
        db.exec("INSERT INTO socio (id, codigo_interno, nome, divida, enabled) VALUES (1, '1', 'Ana Lopes', 32.5, 0), "
                "(2, '2', 'Rui Matos', 17.5, 0), (3, '3', 'Eva Neves', 8, 0), (4, '4', 'Zé Pinto', 6, 0), "
                "(5, '5', 'Rita Gil', 0, 0)");
        // Ana's total_pago of 5 is the part of February already paid; Rita's 10 is her one due,
        // paid in full.
        db.exec("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, divida, total_pago) VALUES "
                "(1, 1, 1, 32.5, 5), (1, 1, 2, 17.5, 0), (1, 1, 3, 8, 0), (1, 1, 4, 6, 0), (1, 1, 5, 0, 10)");
        // The year goes in as text, in all seven places. What falls up to June: Ana's January 12.5
        // and the 7.5 left of February (20.00), and Rui's March 17.5, so 37.50 in all; Eva's April
        // and Zé's May count only if their mandates let them.
        db.exec(QStringLiteral("INSERT INTO quotas_socios (id, id_assoc, id_modalidade, id_socio, ano, mes, mes_num, "
                               "montante, total_pago, total_divida, desconto, total_total, enabled) VALUES "
                               "(1, 1, 1, 1, ?1, 'Janeiro', 1, 12.5, 0, 12.5, 0, 12.5, 0), "
                               "(2, 1, 1, 1, ?1, 'Fevereiro', 2, 12.5, 5, 7.5, 0, 12.5, 0), "
                               "(3, 1, 1, 1, ?1, 'Julho', 7, 12.5, 0, 12.5, 0, 12.5, 0), "
                               "(4, 1, 1, 2, ?1, 'Março', 3, 17.5, 0, 17.5, 0, 17.5, 0), "
                               "(5, 1, 1, 3, ?1, 'Abril', 4, 8, 0, 8, 0, 8, 0), "
                               "(6, 1, 1, 4, ?1, 'Maio', 5, 6, 0, 6, 0, 6, 0), "
                               "(7, 1, 1, 5, ?1, 'Janeiro', 1, 10, 10, 0, 0, 10, 1)")
                    .replace(QStringLiteral("?1"), QString::number(Year)));
    }

    // The parameters bind in order: Ana's account and date, Rui's account and date, Eva's account
    // (her signing date is a literal NULL), then Rita's account and date. Every mandate starts
    // with usado 0, which the plan below shows as FRST.
    void addMandates()
    {
        inst().db().exec(
            "INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, referencia, data_assinatura, tipo, usado) VALUES "
            "(1, 'Ana Lopes', ?, 'CN-1-1', ?, 'RCUR', 0), (2, 'Rui Matos', ?, 'CN-2-1', ?, 'RCUR', 0), "
            "(3, 'Eva Neves', ?, 'CN-3-1', NULL, 'RCUR', 0), (5, 'Rita Gil', ?, 'CN-5-1', ?, 'RCUR', 0)",
            {AnaIban, QDate(Year, 1, 10), RuiIban, QDate(Year, 2, 1), AnaIban, RitaIban, QDate(Year, 1, 15)});
    }

    // The first column of the first row as an integer, or -1 when the query gives no row at all.
    qint64 scalar(const QString &sql)
    {
        QSqlQuery q = inst().db().exec(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    // A money column in cents.
    qint64 cents(const QString &sql)
    {
        // The query becomes a subquery that is multiplied by 100 and rounded, so money is compared
        // as whole cents: a debt of 32.5 reads 3250.
        return scalar(QStringLiteral("SELECT ROUND((") + sql + QStringLiteral(")*100)"));
    }

    // Holds the CSV, XML and answer files for the whole run.
    QTemporaryDir dir_;

    // Truncate lets each data row write the same name with new content. When the file cannot be
    // opened, the path returned is empty and nothing is written.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(bytes);
        return path;
    }

private slots:
    // inst() is called only for its effect, so the shared installation exists before the first
    // init.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        inst();
    }
    // Runs before each test. The fixed ids of makeClub need a register emptied of the previous
    // test's rows.
    void init()
    {
        inst().activate();
        inst().reset();
        makeClub();
    }

    // Each message is a fragment of the error output. The command fails with it before any folder
    // is read.
    void wrongArgumentsAreToldBeforeAnythingOpens_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString D = QStringLiteral("--data"), A = QStringLiteral("--ate"), X = QStringLiteral("--xml");
        QTest::newRow("nothing to do") << QStringList{} << "Faltam argumentos.";
        QTest::newRow("unknown operation") << QStringList{"cobrar"} << "Operação desconhecida: cobrar";
        QTest::newRow("mandates without a file") << QStringList{"mandatos"} << "Faltam argumentos de sepa mandatos.";
        // The date in the windows' dd/MM/yyyy form and a day that does not exist give the same
        // message as each other.
        QTest::newRow("date as the windows write it")
            << QStringList{"cobranca", D, "05/01/2027", A, "2026-12", X, "c.xml"} << "--data) escreve-se AAAA-MM-DD";
        QTest::newRow("date that does not exist")
            << QStringList{"cobranca", D, "2027-02-30", A, "2026-12", X, "c.xml"} << "--data) escreve-se AAAA-MM-DD";
        QTest::newRow("month 13") << QStringList{"cobranca", D, "2027-01-05", A, "2026-13", X, "c.xml"}
                                  << "--ate) escreve-se AAAA-MM";
        // The month must have two digits: "2026-1" is refused like month 13.
        QTest::newRow("month without its zero")
            << QStringList{"cobranca", D, "2027-01-05", A, "2026-1", X, "c.xml"} << "--ate) escreve-se AAAA-MM";
        QTest::newRow("no month") << QStringList{"cobranca", D, "2027-01-05", X, "c.xml"} << "--ate AAAA-MM";
        QTest::newRow("no file") << QStringList{"cobranca", D, "2027-01-05", A, "2026-12"} << "--xml FICHEIRO.xml";
        QTest::newRow("file not xml") << QStringList{"cobranca", D, "2027-01-05", A, "2026-12", X, "c.txt"}
                                      << "deve terminar em .xml";
        QTest::newRow("activity not a code")
            << QStringList{"cobranca", D, "2027-01-05", A, "2026-12", "--modalidade", "vela", "--verificar"}
            << "--modalidade é o código de uma modalidade.";
        QTest::newRow("receipts on a collection")
            << QStringList{"cobranca", D, "2027-01-05", A, "2026-12", "--verificar", "--recibos"}
            << "--recibos não serve para sepa cobranca.";
        QTest::newRow("collection not a number")
            << QStringList{"confirmar", "primeira"} << "primeira não é o número de uma cobrança";
        QTest::newRow("answer without its file")
            << QStringList{"resposta", "1"} << "Faltam argumentos de sepa resposta.";
        // The listing of collections takes no argument, so any word after it is one too many.
        QTest::newRow("argument too many") << QStringList{"cobrancas", "todas"} << "Argumento a mais: todas.";
    }
    void wrongArgumentsAreToldBeforeAnythingOpens()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // A folder that is none: it is never looked at.
        const CommandResult r = RunTesselmar(QStringList{"sepa"} + args, "/nonexistent");
        QCOMPARE(r.status, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.err.contains("Utilização: tesselmar sepa mandatos FICHEIRO.csv | sepa cobranca"), qPrintable(r.err));
    }

    void helpListsTheCommand()
    {
        // Help goes to standard output with status 0, without an installation folder.
        const CommandResult r = RunTesselmar({"--help"}, "/nonexistent");
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains("sepa cobranca --data AAAA-MM-DD --ate AAAA-MM"), qPrintable(r.out));
    }

    // Good lines stored in any case; the status says whether all were.
    void mandatesImported_data()
    {
        // The columns are the CSV content, the status expected, prefixes of output lines in their
        // order, a fragment of the error output (empty when none may be written), and how many
        // mandates end up stored.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("stored");
        const QByteArray header = "codigo_interno;nome_devedor;iban;bic;referencia;data_assinatura;tipo\n";
        // The bic field is left empty, and the signing date is written in ISO form.
        const QByteArray ana = "1;Ana Lopes;" + AnaIban.toLatin1() + ";;CN-1-1;" + Iso(QDate(Year, 1, 10)).toLatin1() +
                               ";RCUR\n";
        // The name differs from the member's and the account is written in groups with spaces, for
        // a one-off type; the test checks it is stored compact, with the name and type from the
        // file.
        const QByteArray rui = "2;Joaquim Matos;PT50 0035 0123 0000 1234 5677 7;;CN-2-1;" +
                               Iso(QDate(Year, 2, 1)).toLatin1() + ";OOFF\n";
        // Check digits of the NIB wrong.
        const QByteArray eva = "3;Eva Neves;PT50003300004567890123400;;CN-3-1;" + Iso(QDate(Year, 3, 1)).toLatin1() +
                               ";RCUR\n";
        QTest::newRow("every line good") << header + ana + rui << 0 << QStringList{"2 autorizações importadas"}
                                         << QString() << 2;
        QTest::newRow("one line refused")
            << header + ana + eva + rui << 1 << QStringList{"Linha 3:", "2 autorizações importadas"}
            << "1 linha do ficheiro foi recusada" << 2;
        QTest::newRow("only a bad line") << header + eva << 1 << QStringList{"Linha 2:", "0 autorizações importadas"}
                                         << "recusada" << 0;
        // A wrong header refuses the whole file: no output lines and nothing stored.
        QTest::newRow("wrong header") << "codigo;nome;iban\n" + ana << 1 << QStringList{} << "primeira linha" << 0;
    }
    void mandatesImported()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, status);
        QFETCH(QStringList, out);
        QFETCH(QString, err);
        QFETCH(int, stored);
        // The lock is held as the open windows would hold it; the import must still run.
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const QString file = writeFile("autorizacoes.csv", content);
        const CommandResult r = RunTesselmar({"sepa", "mandatos", file}, inst().folder());
        QCOMPARE(r.status, status);
        const QStringList lines = Lines(r.out);
        // Each expected line starts a line of the output, in order; the
        // count of the stored ones is the last.
        int at = 0;
        for (const QString &expected : out) {
            while (at < lines.size() && !lines[at].startsWith(expected))
                ++at;
            QVERIFY2(at < lines.size(), qPrintable(expected + " not in:\n" + r.out));
        }
        // The count must be the very last line, whole and not just a prefix, since scripts read
        // it.
        if (!out.isEmpty())
            QCOMPARE(lines.last(), out.last());
        if (err.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // The count of mandates stored is checked even when the status is 1, because good lines
        // are kept whatever the others do.
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_mandato"), stored);
        if (stored == 2) {
            QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_mandato WHERE id_socio = 2 AND iban = '" + RuiIban +
                            "' AND tipo = 'OOFF' AND nome_devedor = 'Joaquim Matos'"),
                     1);
        }
    }

    void missingFileIsAFailure()
    {
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        // The arguments are well formed, so a missing file is a failure (1) rather than a usage
        // error (2), and the message names the file.
        const CommandResult r = RunTesselmar({"sepa", "mandatos", dir_.filePath("nenhum.csv")}, inst().folder());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("nenhum.csv"), qPrintable(r.err));
    }

    // Creditor data or a date the bank would refuse: 1, the reason and
    // the date that would do, no file, nothing stored.
    void blockedCollectionWritesNothing_data()
    {
        // The columns are an SQL change made before running (empty for none), the collection date,
        // extra arguments, and a fragment of the error output.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("message");
        // Starting a week past the first valid date and walking forward makes the Saturday certain
        // to lie in the future. The expected message names the business day that follows it.
        const QDate first = FirstCollectionDate();
        QDate saturday = first.addDays(7);
        while (saturday.dayOfWeek() != Qt::Saturday)
            saturday = saturday.addDays(1);
        QTest::newRow("no creditor identifier")
            << "UPDATE associacao SET sepa_id_credor = NULL" << first << QStringList{} << "Nada foi escrito";
        QTest::newRow("creditor identifier check digits wrong")
            << "UPDATE associacao SET sepa_id_credor = 'PT74ZZZ123456'" << first << QStringList{} << "Nada foi escrito";
        QTest::newRow("club IBAN invalid") << "UPDATE associacao SET iban = 'PT50000700000000000012346'" << first
                                           << QStringList{} << "Nada foi escrito";
        QTest::newRow("no club IBAN") << "UPDATE associacao SET iban = NULL" << first << QStringList{}
                                      << "Nada foi escrito";
        QTest::newRow("a Saturday") << QString() << saturday << QStringList{}
                                    << "--data " + Iso(NextTarget2BusinessDay(saturday));
        // A collection dated today is too soon; the message proposes the first date that would do.
        QTest::newRow("today") << QString() << QDate::currentDate() << QStringList{} << "--data " + Iso(first);
        QTest::newRow("unknown activity")
            << QString() << first << QStringList{"--modalidade", "99"} << "A modalidade 99 não existe.";
    }
    void blockedCollectionWritesNothing()
    {
        QFETCH(QString, change);
        QFETCH(QDate, date);
        QFETCH(QStringList, extra);
        QFETCH(QString, message);
        // The mandates are in place, so only the changed creditor data, the date or the activity
        // can block the collection.
        addMandates();
        if (!change.isEmpty())
            inst().db().exec(change);
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const QString xml = dir_.filePath("bloqueada.xml");
        // Removed first, so the check that no file exists afterwards holds whatever an earlier run
        // left behind.
        QFile::remove(xml);
        // Checking and writing must refuse alike, with status 1 and the same reason.
        for (const QString &mode : {QStringLiteral("--verificar"), QStringLiteral("--xml")}) {
            QStringList args{"sepa", "cobranca", "--data", Iso(date), "--ate", Until};
            args << mode;
            if (mode == QLatin1String("--xml"))
                args << xml;
            const CommandResult r = RunTesselmar(args + extra, inst().folder());
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            // The last output line must not be the "cobranca " line that scripts take as success.
            // When the output is empty, value() of index -1 gives an empty string, which passes.
            QVERIFY(!Lines(r.out).value(Lines(r.out).size() - 1).startsWith("cobranca "));
        }
        // Nothing is left behind: no file, no collection and no collection lines.
        QVERIFY(!QFile::exists(xml));
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_cobranca"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_cobranca_linha"), 0);
    }

    // The whole cycle from a script: checked, written (a valid file, the
    // line scripts read), not collected twice, listed, confirmed (the dues
    // paid by direct debit, the debts right, a second confirmation
    // refused), then a debit the bank returned puts its due back.
    void collectionWrittenConfirmedAndReturned()
    {
        // Without the schema the written file cannot be validated, so the whole cycle is skipped
        // rather than half tested.
        if (Pain008SchemaFile().isEmpty())
            QSKIP("The pain.008.001.02 schema is not beside the source tree (../shared/schemas): the file cannot be "
                  "validated.");
        addMandates();
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const QDate date = FirstCollectionDate();
        const QStringList choice{"sepa", "cobranca", "--data", Iso(date), "--ate", Until};

        // Checking shows Ana 20,00 (January plus February's rest) and Rui 17,50, both FRST. Eva is
        // left out with a reason. Zé, with no mandate, and Rita, owing nothing, are not named at
        // all, and nothing is stored.
        const CommandResult plan = RunTesselmar(choice + QStringList{"--verificar"}, inst().folder());
        QCOMPARE(plan.status, 0);
        QVERIFY2(plan.err.isEmpty(), qPrintable(plan.err));
        QVERIFY2(plan.out.contains("  Nº 1 Ana Lopes | FRST | 20,00 € | CN-1-1 | "), qPrintable(plan.out));
        QVERIFY2(plan.out.contains("  Nº 2 Rui Matos | FRST | 17,50 € | CN-2-1 | "), qPrintable(plan.out));
        QVERIFY2(plan.out.contains("Ficam de fora: 1 sócio.\n  Nº 3 Eva Neves: "), qPrintable(plan.out));
        QVERIFY2(!plan.out.contains("Zé Pinto") && !plan.out.contains("Rita Gil"), qPrintable(plan.out));
        QVERIFY2(
            plan.out.contains(QStringLiteral("Cobrança de %1: 2 débitos, 37,50 €.").arg(date.toString("dd/MM/yyyy"))),
            qPrintable(plan.out));
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_cobranca"), 0);

        const QString xml = dir_.filePath("cobranca1.xml");
        QFile::remove(xml);
        const CommandResult made = RunTesselmar(choice + QStringList{"--xml", xml}, inst().folder());
        QCOMPARE(made.status, 0);
        QVERIFY2(made.err.isEmpty(), qPrintable(made.err));
        // The new collection's number is the highest id, and the last output line must carry it
        // with the same count and total as the check.
        const qint64 id = scalar("SELECT MAX(id) FROM sepa_cobranca");
        QCOMPARE(Lines(made.out).last(), QStringLiteral("cobranca %1: 2 débitos, 37,50 €").arg(id));
        // Members left out are also shown when the file is written.
        QVERIFY2(made.out.contains("Eva Neves"), qPrintable(made.out));
        const QString invalid = Pain008ValidationErrors(xml);
        QVERIFY2(invalid.isEmpty(), qPrintable(invalid));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM sepa_cobranca WHERE id = %1 AND estado = 'enviada' AND "
                                       "debitos = 2 AND total_centimos = 3750")
                            .arg(id)),
                 1);
        // Three dues are tied to the collection: Ana's January and February and Rui's March.
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_cobranca_quota"), 3);

        // Waiting for the bank, its dues are in no other collection; the
        // file of a collection is never written over.
        const QString second = dir_.filePath("cobranca2.xml");
        QFile::remove(second);
        // The same choice into a new file fails, because those dues wait in the first collection;
        // rerunning into the first file is refused because it exists.
        const CommandResult again = RunTesselmar(choice + QStringList{"--xml", second}, inst().folder());
        QCOMPARE(again.status, 1);
        QVERIFY(!QFile::exists(second));
        const CommandResult over = RunTesselmar(choice + QStringList{"--xml", xml}, inst().folder());
        QCOMPARE(over.status, 1);
        QVERIFY2(over.err.contains("já existe"), qPrintable(over.err));
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_cobranca"), 1);

        const CommandResult listed = RunTesselmar({"sepa", "cobrancas"}, inst().folder());
        QCOMPARE(listed.status, 0);
        // One line per collection: number, date, state, count, total.
        QCOMPARE(Lines(listed.out), QStringList{QStringLiteral("cobranca %1 | %2 | enviada | 2 débitos | 37,50 €")
                                                    .arg(id)
                                                    .arg(date.toString("dd/MM/yyyy"))});

        const CommandResult confirmed = RunTesselmar({"sepa", "confirmar", QString::number(id)}, inst().folder());
        QCOMPARE(confirmed.status, 0);
        QVERIFY2(confirmed.err.isEmpty(), qPrintable(confirmed.err));
        // By default no receipts are made: three dues paid for two members.
        QVERIFY2(confirmed.out.startsWith("Quotas pagas: 3\nSócios: 2\nRecibos: 0\n"), qPrintable(confirmed.out));
        // January, February and March paid in full, by direct debit on the
        // collection date; July and the others untouched.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM quotas_socios q JOIN pagamento_tipo t ON t.id = "
                                       "q.id_pagamento_tipo WHERE t.nome = 'Débito Directo' AND q.data_pagamento = "
                                       "'%1' AND ROUND(q.total_pago * 100) = ROUND(q.total_total * 100) AND "
                                       "ROUND(q.total_divida * 100) = 0")
                            .arg(Iso(date))),
                 3);
        // The debt left is Ana's July 12.50, Eva's 8.00 and Zé's 6.00, so 2650 cents; Ana owes
        // 1250 and Rui nothing.
        QCOMPARE(cents("SELECT SUM(total_divida) FROM quotas_socios"), 1250 + 800 + 600);
        QCOMPARE(cents("SELECT divida FROM socio WHERE id = 1"), 1250);
        QCOMPARE(cents("SELECT divida FROM socio WHERE id = 2"), 0);
        QCOMPARE(cents("SELECT divida FROM modalidade_socio WHERE id_socio = 1"), 1250);
        // Both mandates debited are now marked used.
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_mandato WHERE usado = 1"), 2);

        // A second confirmation is refused and pays nothing twice: total_pago is still January
        // 12.50, February 12.50 (5 before plus 7.50), March 17.50 and Rita's 10.00.
        const CommandResult twice = RunTesselmar({"sepa", "confirmar", QString::number(id)}, inst().folder());
        QCOMPARE(twice.status, 1);
        QVERIFY(!twice.err.isEmpty());
        QCOMPARE(cents("SELECT SUM(total_pago) FROM quotas_socios"), 1250 + 1250 + 1750 + 1000);

        // The bank returned Rui's debit, and names one that is not of this
        // collection.
        QSqlQuery e2e = inst().db().exec("SELECT end_to_end FROM sepa_cobranca_linha WHERE id_socio = 2");
        QVERIFY(e2e.next());
        // A bank answer rejecting Rui's debit, plus a second rejection with an id no line of this
        // collection has.
        const QByteArray answer =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001.03\"><CstmrPmtStsRpt>"
            "<GrpHdr><MsgId>RESP-1</MsgId><CreDtTm>2027-01-08T10:00:00</CreDtTm></GrpHdr>"
            "<OrgnlGrpInfAndSts><OrgnlMsgId>X</OrgnlMsgId><OrgnlMsgNmId>pain.008.001.02</OrgnlMsgNmId>"
            "</OrgnlGrpInfAndSts><OrgnlPmtInfAndSts><OrgnlPmtInfId>P1</OrgnlPmtInfId>"
            "<TxInfAndSts><OrgnlEndToEndId>" +
            e2e.value(0).toString().toUtf8() +
            "</OrgnlEndToEndId><TxSts>RJCT</TxSts><StsRsnInf><Rsn><Cd>AM04</Cd></Rsn></StsRsnInf></TxInfAndSts>"
            "<TxInfAndSts><OrgnlEndToEndId>OUTRA-COBRANCA-9</OrgnlEndToEndId><TxSts>RJCT</TxSts><StsRsnInf><Rsn>"
            "<Cd>MD01</Cd></Rsn></StsRsnInf></TxInfAndSts></OrgnlPmtInfAndSts></CstmrPmtStsRpt></Document>\n";
        const CommandResult returned = RunTesselmar(
            {"sepa", "resposta", QString::number(id), writeFile("resposta.xml", answer)}, inst().folder());
        // One unmatched rejection makes the status 1, yet Rui's return is still applied: March is
        // unpaid again and his debt is back to 1750, while Ana's stays 1250.
        QCOMPARE(returned.status, 1);
        QVERIFY2(returned.out.contains("Devolvido: Rui Matos: " + ReturnReasonText("AM04")), qPrintable(returned.out));
        QVERIFY2(returned.out.contains("Sem débito correspondente: ") && returned.out.contains("OUTRA-COBRANCA-9"),
                 qPrintable(returned.out));
        QVERIFY2(returned.err.contains("1 devolução da resposta não corresponde"), qPrintable(returned.err));
        QCOMPARE(cents("SELECT total_pago FROM quotas_socios WHERE id = 4"), 0);
        QCOMPARE(cents("SELECT divida FROM socio WHERE id = 2"), 1750);
        QCOMPARE(cents("SELECT divida FROM socio WHERE id = 1"), 1250);
        // The returned line keeps the bank's reason code.
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_cobranca_linha WHERE estado = 'devolvida' AND motivo = 'AM04'"), 1);
    }

    // Receipts asked for: one per member paid.
    void confirmationWithReceipts()
    {
        addMandates();
        InstanceLock windows;
        QVERIFY(windows.tryAcquire());
        const QString xml = dir_.filePath("recibos.xml");
        QFile::remove(xml);
        // The collection is written exactly as in the full cycle, with no check run first.
        const CommandResult made = RunTesselmar(
            {"sepa", "cobranca", "--data", Iso(FirstCollectionDate()), "--ate", Until, "--xml", xml}, inst().folder());
        QCOMPARE(made.status, 0);
        const QString id = QString::number(scalar("SELECT MAX(id) FROM sepa_cobranca"));
        const CommandResult confirmed = RunTesselmar({"sepa", "confirmar", id, "--recibos"}, inst().folder());
        QCOMPARE(confirmed.status, 0);
        // Asking for receipts makes one per member paid: two, not one per due.
        QVERIFY2(confirmed.out.startsWith("Quotas pagas: 3\nSócios: 2\nRecibos: 2\n"), qPrintable(confirmed.out));
        QCOMPARE(scalar("SELECT COUNT(*) FROM recibo_header"), 2);
        // Each of the two paid lines points to its receipt.
        QCOMPARE(scalar("SELECT COUNT(*) FROM sepa_cobranca_linha WHERE id_recibo IS NOT NULL"), 2);

        // An unknown collection number fails with status 1 and names the number.
        const CommandResult unknown = RunTesselmar({"sepa", "confirmar", "999"}, inst().folder());
        QCOMPARE(unknown.status, 1);
        QVERIFY2(unknown.err.contains("A cobrança 999 não existe"), qPrintable(unknown.err));
    }

    // Stops the shared installation once, after every test has run.
    void cleanupTestCase() { inst().stop(); }
};

QTEST_MAIN(TestSepaCommand)
#include "tst_sepa_command.moc"
