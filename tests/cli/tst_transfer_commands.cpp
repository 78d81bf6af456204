// The commands exportar, importar and sql run as the built program, on the
// test installation's server: beside "the windows" (this process holding
// the folder's lock, the command a guest on the fixture's server) or with
// the windows closed (the fixture's server stopped, the command starting
// and stopping its own). A table exported to .csv or .xlsx comes back
// unchanged; an edited file changes, adds and refuses exactly its lines;
// --simular writes nothing; a row refused on storing undoes the import.
#include "app/instance_lock.h"
#include "maintenance/transfer_rows.h"
#include "support/command_run.h"
#include "support/module_fixture.h"
#include "support/test_files.h"
#include "support/test_installation.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class Windows { Open, Closed };

} // namespace

Q_DECLARE_METATYPE(Windows)

namespace {

// Runs the program's command line on the test installation, the windows
// open (this process holds the folder's lock) or closed (no server runs
// until the command starts its own; the fixture's starts again after).
CommandResult runCommand(const QStringList &args, Windows windows)
{
    TestInstallation &inst = TestInstallation::instance();
    if (windows == Windows::Open) {
        InstanceLock lock;
        if (!lock.tryAcquire())
            qWarning("the folder's lock is held by someone else");
        return RunTesselmar(args, inst.folder());
    }
    inst.stop();
    CommandResult result = RunTesselmar(args, inst.folder());
    inst.activate();
    return result;
}

// Every row of `table` by id, as the transfer tests compare them.
QStringList storedRows(const QString &table)
{
    return transfer_test::storedRows(TestInstallation::instance().db(), table);
}

QVariant scalar(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = TestInstallation::instance().db().exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

// Three members of one association, stored through the member rules.
void seedMembers()
{
    ModuleFixture f;
    f.addAssociation();
    for (const char *name : {"Ana Sousa", "Bruno Lopes", "Carla Dias"})
        f.addMember(QString::fromUtf8(name));
    ds::DataSet &members = *f->ztSocio;
    members.locate(QStringLiteral("nome"), QStringLiteral("Ana Sousa"));
    members.setValue(QStringLiteral("email"), QStringLiteral("ana@exemplo.pt"));
    members.setValue(QStringLiteral("data_nascimento"), QDate(1980, 2, 29));
    members.setValue(QStringLiteral("observacoes"), QStringLiteral("Sócia fundadora; \"Évora\"\r\nsegunda linha"));
    members.post();
}

// The edits a user makes to an exported members file: one name changed,
// a new member with an id of its own, and five lines refused (an id that
// is no number, a name longer than the column, a telephone that is no
// number, the new member's id once more, a new member without a name).
const char *EditWorkbook = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for row in ws.iter_rows(min_row=2):
    if row[2].value == "Bruno Lopes":
        row[2].value = "Bruno Lopes Alves"
ws.append([100, None, "Diana Reis"])
ws.append(["x7", None, "Eva"])
ws.append([101, None, "A" * 81])
ws.append([102, None, "Fábio", "abc"])
ws.append([100, None, "Diana Duplicada"])
ws.append([103])
wb.save(sys.argv[1])
)";

bool editMembersFile(const QString &file)
{
    if (file.endsWith(QLatin1String(".xlsx"))) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(EditWorkbook), file});
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            qWarning() << python.readAllStandardError();
            return false;
        }
        return true;
    }
    QString text = QString::fromUtf8(ReadFile(file));
    if (!text.contains(QLatin1String(";Bruno Lopes;")))
        return false;
    text.replace(QLatin1String(";Bruno Lopes;"), QLatin1String(";Bruno Lopes Alves;"));
    text += QStringLiteral(
                "100;;Diana Reis\r\nx7;;Eva\r\n101;;%1\r\n102;;Fábio;abc\r\n100;;Diana Duplicada\r\n103;;\r\n")
                .arg(QString(81, QLatin1Char('A')));
    return WriteFile(file, text.toUtf8());
}

} // namespace

class TstTransferCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestInstallation::instance(); }
    void init()
    {
        TestInstallation::instance().activate();
        TestInstallation::instance().reset();
        QVERIFY(dir_.isValid());
    }

    void membersRoundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Windows>("windows");
        // The file line of the first line added to the file: in the CSV
        // file Ana's two-line observations take two lines.
        QTest::addColumn<int>("added");
        QTest::newRow("csv, windows open") << "csv" << Windows::Open << 6;
        QTest::newRow("xlsx, windows closed") << "xlsx" << Windows::Closed << 5;
    }
    void membersRoundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(Windows, windows);
        QFETCH(int, added);
        seedMembers();
        const QStringList members = storedRows(QStringLiteral("socio"));
        const QString file = dir_.filePath(QStringLiteral("socios.") + kind);

        CommandResult r = runCommand({QStringLiteral("exportar"), QStringLiteral("socio"), file}, windows);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Exportadas 3 linhas da tabela socio para %1").arg(file));
        QVERIFY(QFile::exists(file));

        // Read back as written: nothing to change.
        r = runCommand({QStringLiteral("importar"), QStringLiteral("socio"), file}, windows);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Linhas: 0 acrescentadas, 0 alteradas, 3 sem alterações, 0 recusadas.")),
                 qPrintable(r.out));
        QCOMPARE(storedRows(QStringLiteral("socio")), members);

        QVERIFY(editMembersFile(file));
        const QString counts = QStringLiteral("Linhas: 1 acrescentada, 1 alterada, 2 sem alterações, 5 recusadas.");
        const QStringList refusals = {
            QStringLiteral("Linha %1 recusada: o primeiro valor (\"x7\") não é um número inteiro.").arg(added + 1),
            QStringLiteral("Linha %1 recusada: o valor da coluna \"nome\" tem 81 caracteres e a coluna aceita até 80.")
                .arg(added + 2),
            QStringLiteral("Linha %1 recusada: 'abc' não é um valor válido para o campo 'telefone'.").arg(added + 3),
            QStringLiteral("Linha %1 recusada: o registo com o id 100 já é dado pela linha %2 do ficheiro.")
                .arg(added + 4)
                .arg(added),
            QStringLiteral("Linha %1 recusada: a coluna \"nome\" não pode ficar vazia.").arg(added + 5),
        };

        // Simulated: the same account, nothing written.
        const QStringList enrolments = storedRows(QStringLiteral("modalidade_socio"));
        r = runCommand({QStringLiteral("importar"), QStringLiteral("socio"), file, QStringLiteral("--simular")},
                       windows);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains(QLatin1String("nada foi alterado")) && r.out.contains(counts), qPrintable(r.out));
        for (const QString &refusal : refusals)
            QVERIFY2(r.out.contains(refusal), qPrintable(r.out));
        QVERIFY2(r.err.contains(QLatin1String("5 linhas do ficheiro seriam recusadas")), qPrintable(r.err));
        QCOMPARE(storedRows(QStringLiteral("socio")), members);
        QCOMPARE(storedRows(QStringLiteral("modalidade_socio")), enrolments);

        // Imported: the good lines stored, the refused ones told line by line.
        r = runCommand({QStringLiteral("importar"), QStringLiteral("socio"), file}, windows);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains(counts), qPrintable(r.out));
        for (const QString &refusal : refusals)
            QVERIFY2(r.out.contains(refusal), qPrintable(r.out));
        QVERIFY2(r.err.contains(QLatin1String("5 linhas do ficheiro foram recusadas")), qPrintable(r.err));
        // Open windows are told to start again to show the new rows.
        QCOMPARE(r.out.contains(QStringLiteral("O Tesselmar está aberto: reinicie-o")), windows == Windows::Open);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM socio")).toInt(), 4);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM socio WHERE nome = 'Bruno Lopes Alves'")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT nome FROM socio WHERE id = 100")).toString(),
                 QStringLiteral("Diana Reis"));
        // The member rules ran on the new member: counters 0, enrolled in
        // the general activity.
        QCOMPARE(scalar(QStringLiteral("SELECT enabled FROM socio WHERE id = 100")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM modalidade_socio WHERE id_socio = 100")).toInt(), 1);
        // The member not named in a changed line kept every value.
        QCOMPARE(scalar(QStringLiteral("SELECT observacoes FROM socio WHERE nome = 'Ana Sousa'")).toString(),
                 QStringLiteral("Sócia fundadora; \"Évora\"\r\nsegunda linha"));

        // Once more: the lines stored are now what the table holds.
        r = runCommand({QStringLiteral("importar"), QStringLiteral("socio"), file}, windows);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.contains(QStringLiteral("Linhas: 0 acrescentadas, 0 alteradas, 4 sem alterações, 5 recusadas.")),
                 qPrintable(r.out));
    }

    // Dues are the detail of the enrolment a window shows; the command
    // takes every due of every enrolment, out and back.
    void duesOfEveryEnrolmentRoundTrip()
    {
        {
            ModuleFixture f;
            f.addAssociation();
            const qint64 activity = f.addActivity(QStringLiteral("Vela"));
            for (const char *name : {"Ana Sousa", "Bruno Lopes"}) {
                const qint64 member = f.addMember(QString::fromUtf8(name));
                f.addEnrolment(activity, member);
                f.addDue(2026, 1, 10);
                f.addDue(2026, 2, 10, 10);
            }
        }
        const QString file = dir_.filePath(QStringLiteral("quotas.csv"));
        CommandResult r = runCommand({QStringLiteral("exportar"), QStringLiteral("quotas_socios"), file},
                                     Windows::Open);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(QLatin1String("Exportadas 4 linhas")), qPrintable(r.out));

        const QStringList dues = storedRows(QStringLiteral("quotas_socios"));
        r = runCommand({QStringLiteral("importar"), QStringLiteral("quotas_socios"), file}, Windows::Open);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("0 alteradas, 4 sem alterações, 0 recusadas")), qPrintable(r.out));
        QCOMPARE(storedRows(QStringLiteral("quotas_socios")), dues);

        // Bruno's January due paid in the file: that row alone changes, and
        // his enrolment's and his own debt follow it.
        QStringList lines = QString::fromUtf8(ReadFile(file)).split(QStringLiteral("\r\n"));
        const QStringList heading = lines.first().mid(1).split(QLatin1Char(';')); // after the UTF-8 mark
        QStringList due = lines[3].split(QLatin1Char(';'));
        QCOMPARE(due[heading.indexOf(QStringLiteral("total_divida"))], QStringLiteral("10"));
        due[heading.indexOf(QStringLiteral("total_pago"))] = QStringLiteral("10");
        due[heading.indexOf(QStringLiteral("total_divida"))] = QStringLiteral("0");
        due[heading.indexOf(QStringLiteral("enabled"))] = QStringLiteral("1");
        lines[3] = due.join(QLatin1Char(';'));
        QVERIFY(WriteFile(file, lines.join(QStringLiteral("\r\n")).toUtf8()));
        const QString debts = QStringLiteral("SELECT GROUP_CONCAT(CONCAT(s.nome, ':', s.divida, ':', ms.divida) ORDER "
                                             "BY s.id) FROM socio s JOIN modalidade_socio ms ON ms.id_socio = s.id "
                                             "JOIN modalidade m ON m.id = ms.id_modalidade AND m.nome = 'Vela'");
        QCOMPARE(scalar(debts).toString(), QStringLiteral("Ana Sousa:10:10,Bruno Lopes:10:10"));
        r = runCommand({QStringLiteral("importar"), QStringLiteral("quotas_socios"), file}, Windows::Open);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("0 acrescentadas, 1 alterada, 3 sem alterações, 0 recusadas")),
                 qPrintable(r.out));
        QCOMPARE(scalar(QStringLiteral("SELECT total_pago FROM quotas_socios WHERE id = ?"), {due[0].toLongLong()})
                     .toDouble(),
                 10.0);
        QCOMPARE(scalar(debts).toString(), QStringLiteral("Ana Sousa:10:10,Bruno Lopes:0:0"));
    }

    // A legacy .xls workbook goes in through the same reader as in the
    // window: simulated first, then stored, then found already there.
    void legacyWorkbookImport()
    {
        const QString fixture = QStringLiteral(TESSELMAR_SOURCE_DIR "/tests/maintenance/fixtures/entidade.xls");
        const QStringList args{QStringLiteral("importar"), QStringLiteral("entidade"), fixture};
        CommandResult r = runCommand(args + QStringList{QStringLiteral("--simular")}, Windows::Open);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Linhas: 2 acrescentadas, 0 alteradas, 0 sem alterações, 0 recusadas.")),
                 qPrintable(r.out));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM entidade")).toInt(), 0);

        r = runCommand(args, Windows::Open);
        QCOMPARE(r.status, 0);
        QCOMPARE(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(id, ':', nome, ':', localidade) ORDER BY id) FROM "
                                       "entidade"))
                     .toString(),
                 QStringLiteral("7:Câmara Municipal:Évora,8:Junta de Freguesia ç€:Sé"));
        r = runCommand(args, Windows::Open);
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Linhas: 0 acrescentadas, 0 alteradas, 2 sem alterações, 0 recusadas.")),
                 qPrintable(r.out));
    }

    // A line that passes every check but is refused on storing (a second
    // enrolment of a member in an activity) undoes the whole import.
    void refusalOnStoringUndoesEverything()
    {
        qint64 activity = 0, member = 0, enrolment = 0;
        {
            ModuleFixture f;
            f.addAssociation();
            activity = f.addActivity(QStringLiteral("Vela"));
            member = f.addMember(QStringLiteral("Ana Sousa"));
            enrolment = f.addEnrolment(activity, member);
        }
        const QString file = dir_.filePath(QStringLiteral("inscricoes.csv"));
        CommandResult r = runCommand({QStringLiteral("exportar"), QStringLiteral("modalidade_socio"), file},
                                     Windows::Open);
        QCOMPARE(r.status, 0);
        QStringList lines = QString::fromUtf8(ReadFile(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const QStringList heading = lines.first().mid(1).split(QLatin1Char(';'));
        const qsizetype left = heading.indexOf(QStringLiteral("data_saida"));
        QVERIFY(left > 0);
        // The member's enrolment in the activity: leaves it (a change), and
        // the same enrolment once more as a new row.
        qsizetype at = -1;
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (lines[i].startsWith(QString::number(enrolment) + QLatin1Char(';')))
                at = i;
        QVERIFY(at > 0);
        QStringList row = lines[at].split(QLatin1Char(';'));
        row[left] = QStringLiteral("31/12/2026");
        lines[at] = row.join(QLatin1Char(';'));
        row[0] = QStringLiteral("0");
        row[left] = QString();
        lines << row.join(QLatin1Char(';'));
        QVERIFY(WriteFile(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()));

        const QStringList enrolments = storedRows(QStringLiteral("modalidade_socio"));
        r = runCommand({QStringLiteral("importar"), QStringLiteral("modalidade_socio"), file}, Windows::Open);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("A linha %1 do ficheiro foi recusada ao guardar").arg(lines.size())),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("Nada foi importado.")), qPrintable(r.err));
        QCOMPARE(storedRows(QStringLiteral("modalidade_socio")), enrolments);
    }

    void commandErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::newRow("unknown table") << QStringList{"exportar", "socios", "x.csv"} << 1
                                       << "A tabela \"socios\" não existe";
        QTest::newRow("unknown table, import") << QStringList{"importar", "nada", "x.csv"} << 1
                                               << "Tabelas que se podem exportar: associacao, socio_tipo, socio";
        QTest::newRow("export to another kind")
            << QStringList{"exportar", "socio", "x.txt"} << 2 << "tem de terminar em .csv ou .xlsx";
        QTest::newRow("import of another kind")
            << QStringList{"importar", "socio", "x.ods"} << 2 << "tem de terminar em .csv, .xlsx ou .xls";
        QTest::newRow("empty table") << QStringList{"exportar", "socio", "x.csv"} << 1
                                     << "A tabela \"socio\" está vazia; nenhum ficheiro foi escrito.";
        QTest::newRow("folder missing") << QStringList{"exportar", "utilizadores", "nenhuma/x.xlsx"} << 1
                                        << "não existe; crie-a";
        QTest::newRow("missing file") << QStringList{"importar", "socio", "falta.csv"} << 1
                                      << "Não foi possível ler o ficheiro";
        QTest::newRow("missing script") << QStringList{"sql", "falta.sql"} << 1 << "Não foi possível ler o ficheiro";
        QTest::newRow("a value too many")
            << QStringList{"importar", "socio", "x.csv", "y.csv"} << 2 << "Argumento a mais";
    }
    void commandErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, told);
        // Relative names are the working folder's: the test's own folder.
        QStringList inDir = args;
        for (QString &a : inDir)
            if (a.contains(QLatin1Char('.')))
                a = dir_.filePath(a);
        const CommandResult r = runCommand(inDir, Windows::Open);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(told), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("x.csv"))));
    }

    void sqlScript_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<Windows>("windows");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("types");
        QTest::newRow("three statements, windows closed")
            << QByteArray("INSERT INTO socio_tipo (nome) VALUES ('Efectivo');\r\n-- comentário\r\n"
                          "INSERT INTO socio_tipo (nome) VALUES ('Honorário'); INSERT INTO socio_tipo (nome) VALUES "
                          "('Júnior');\r\n")
            << Windows::Closed << 0 << "3 instruções executadas" << 3;
        QTest::newRow("a syntax error on line 2")
            << QByteArray("INSERT INTO socio_tipo (nome) VALUES ('Efectivo');\nINSERT INTO socio_tipo (nome) VALUS "
                          "('Honorário');\nINSERT INTO socio_tipo (nome) VALUES ('Júnior');\n")
            << Windows::Open << 1 << "1 de 3 instruções do script falhou (linha 2)." << 2;
        // What the server could read as two statements is not sent.
        QTest::newRow("a backslash before a quote")
            << QByteArray("INSERT INTO socio_tipo (nome) VALUES ('a\\'; DELETE FROM socio_tipo; -- ');\n")
            << Windows::Open << 1 << "não foi executada" << 0;
        QTest::newRow("an empty file") << QByteArray() << Windows::Open << 1 << "está vazio" << 0;
    }
    void sqlScript()
    {
        QFETCH(QByteArray, script);
        QFETCH(Windows, windows);
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(int, types);
        const QString file = dir_.filePath(QStringLiteral("script.sql"));
        QVERIFY(WriteFile(file, script));
        const CommandResult r = runCommand({QStringLiteral("sql"), file}, windows);
        QCOMPARE(r.status, status);
        QVERIFY2((status == 0 ? r.out : r.err).contains(told), qPrintable(r.out + r.err));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM socio_tipo")).toInt(), types);
        QCOMPARE(r.out.contains(QStringLiteral("O Tesselmar está aberto: reinicie-o")),
                 windows == Windows::Open && types > 0);
        // The user's script stays where it was.
        QVERIFY(QFile::exists(file));
        if (status != 0 && !script.isEmpty())
            QVERIFY2(r.err.contains(QLatin1String("Primeiro erro:")), qPrintable(r.err));
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TstTransferCommands)
#include "tst_transfer_commands.moc"
