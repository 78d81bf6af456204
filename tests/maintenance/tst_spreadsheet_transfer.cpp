// The spreadsheet export and import against the real server: workbooks we
// write are read by openpyxl (values and the heading's look), workbooks
// openpyxl writes are read by us (every column of the used range), a legacy
// .xls fixture is read through freexl, a workbook read back into the
// same table changes nothing whatever its texts hold, the "_xHHHH_" escapes
// of workbook texts are decoded, and hostile workbooks (a far cell, more rows
// than an import takes, zip bombs) are refused without taking memory.
#include "maintenance/spreadsheet_reader.h"
#include "maintenance/spreadsheet_transfer.h"
#include "maintenance/transfer_rows.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "support/test_installation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace transfer_test;

namespace {

// Runs a Python script with the system's openpyxl; its standard output.
QByteArray runPython(const QString &script, const QStringList &args)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script} + args);
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning() << python.readAllStandardError();
    return python.readAllStandardOutput();
}

const char *ReadWithOpenpyxl = R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
a1 = ws["A1"]
print(json.dumps({
    "rows": [[None if v is None else str(v) for v in row] for row in ws.iter_rows(values_only=True)],
    "bold": a1.font.b, "fill": a1.fill.fgColor.rgb, "pattern": a1.fill.fill_type,
    "font": a1.font.color.rgb if a1.font.color is not None else None,
    "border": a1.border.left.color.rgb, "borderStyle": a1.border.left.style,
    "bodyBold": bool(ws["A2"].font.b),
    "widthB": ws.column_dimensions["B"].width,
}))
)";

const char *WriteWithOpenpyxl = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["id", "Nome", "telefone", "email", "localidade"])
ws.append([1, "Câmara € ç ã", 212345678, None, "Évora"])
ws.append([2, "Junta", "1 234", "NULL", "Sé"])
ws.append([3, "Clube", 219000000.0, "c@x.pt", "Porto"])
wb.save(sys.argv[1])
)";

// Writes a hostile workbook of `kind` to `file` (see the script).
void writeHostileWorkbook(const QString &file, const QString &kind)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TESSELMAR_SOURCE_DIR "/tests/maintenance/fixtures/make_hostile_workbook.py"), file,
                  kind});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qWarning() << python.readAllStandardError();
}

// What a child process's import said, or how the child ended.
struct ChildImport {
    QString outcome; // "refused", "imported", or how the child ended
    QString reason;
    QString detail;
};

// Runs the import of `file` in a child process bounded to 1 GiB more
// memory than it starts with, 256 MiB written per file and two minutes of
// processor time, so that an import that would take gigabytes ends that
// child only. The child refuses before it touches the database (the
// import ends before it stores anything when the file is refused).
ChildImport importInBoundedChild(ds::DataSet &table, const QString &file)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {"no pipe", {}, {}};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        long pages = 0;
        if (FILE *statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        const rlim_t memory = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        const rlimit as{memory, memory}, fsize{rlim_t(256) << 20, rlim_t(256) << 20}, cpu{120, 120};
        setrlimit(RLIMIT_AS, &as);
        setrlimit(RLIMIT_FSIZE, &fsize);
        setrlimit(RLIMIT_CPU, &cpu);
        QString reason;
        const bool ok = ImportFromEXCEL(table, file, nullptr, &reason);
        const QByteArray said =
            (QString(ok ? "imported" : "refused") + '\n' + reason + '\n' + LastErrorDetail).toUtf8();
        if (write(channel[1], said.constData(), size_t(said.size())) < 0)
            _exit(2);
        _exit(0);
    }
    close(channel[1]);
    QByteArray said;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return {QString("ended by signal %1").arg(WTERMSIG(status)), {}, {}};
    const QStringList parts = QString::fromUtf8(said).split('\n');
    if (parts.size() < 3)
        return {QString("ended with status %1").arg(WEXITSTATUS(status)), {}, {}};
    return {parts[0], parts[1], parts.mid(2).join('\n')};
}

} // namespace

class TestSpreadsheetTransfer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString &name) { return dir_.filePath(name); }

private slots:
    void initTestCase() { TestInstallation::instance(); }

    void exportThenImportChangesNothing_data()
    {
        roundTripCases();
    }
    void exportThenImportChangesNothing()
    {
        QFETCH(QString, tableObject);
        QFETCH(QString, table);
        QFETCH(QString, change);
        ModuleFixture f;
        seedRegister(f, true);
        checkRoundTrip(
            f, *f->table(tableObject), table, change,
            [&](ds::DataSet &t, WorkProgress *bar) {
                return ExportToEXCEL(t, path("round"), bar) && QFile::exists(path("round.xlsx"));
            },
            [&](ds::DataSet &t, WorkProgress *bar) { return ImportFromEXCEL(t, path("round.xlsx"), bar); });
    }

    void registerCopiesIntoAnEmptyOne()
    {
        checkCopyIntoEmptyRegister(
            [&](ds::DataSet &t, const QString &name) { return ExportToEXCEL(t, path(name)); },
            [&](ds::DataSet &t, const QString &name) { return ImportFromEXCEL(t, path(name + ".xlsx")); });
    }

    void openpyxlReadsWhatWeWrite()
    {
        ModuleFixture f;
        f.addAssociation();
        const qint64 id = addEntity(f, {"Câmara € ç ã; Sé", "CME", 266777000, QVariant(), "Évora"});
        addDocument(f, id, "FT 1", 12.5, QDate(2024, 3, 1));
        // A legacy name gets the format actually written.
        QVERIFY(ExportToEXCEL(*f->ztEntidade, path("ent.xls")));
        QVERIFY(!QFile::exists(path("ent.xls")));
        const QJsonObject read = QJsonDocument::fromJson(runPython(ReadWithOpenpyxl, {path("ent.xlsx")})).object();
        const QJsonArray rows = read["rows"].toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toArray().size(), 11);
        QCOMPARE(rows[0].toArray()[0].toString(), QString("id"));
        QCOMPARE(rows[0].toArray()[10].toString(), QString("nif"));
        QCOMPARE(rows[1].toArray()[0].toString(), QString::number(id));
        QCOMPARE(rows[1].toArray()[1].toString(), QString("Câmara € ç ã; Sé")); // ";" is harmless here
        QCOMPARE(rows[1].toArray()[3].toString(), QString("266777000"));
        QVERIFY(rows[1].toArray()[6].isNull());
        QVERIFY(read["bold"].toBool());
        QVERIFY(!read["bodyBold"].toBool());
        QCOMPARE(read["pattern"].toString(), QString("solid"));
        QCOMPARE(read["fill"].toString().right(6), QString("808080"));
        QCOMPARE(read["font"].toString().right(6), QString("000000"));
        QCOMPARE(read["border"].toString().right(6), QString("464646"));
        QCOMPARE(read["borderStyle"].toString(), QString("thin"));
        QVERIFY(read["widthB"].toDouble() >= 20); // fitted to "Câmara € ç ã; Sé", the heading's 20 at least

        ds::DataSet &docs = *f->ztEntidade_Docs;
        QVERIFY(ExportToEXCEL(docs, path("docs.xlsx")));
        const QJsonArray docRows =
            QJsonDocument::fromJson(runPython(ReadWithOpenpyxl, {path("docs.xlsx")})).object()["rows"].toArray();
        QCOMPARE(docRows[1].toArray()[6].toString(), QString("12.5"));
        QCOMPARE(docRows[1].toArray()[5].toString(), QString("01/03/2024"));
    }

    void weReadWhatOpenpyxlWrites()
    {
        ModuleFixture f;
        f.addAssociation();
        addEntity(f, {"Antiga", "ANT", 111111111, "a@x.pt", "Faro"});
        runPython(WriteWithOpenpyxl, {path("theirs.xlsx")});
        QList<SheetRow> cells;
        QString error;
        QVERIFY2(ReadSpreadsheet(path("theirs.xlsx"), SheetLimits{5}, &cells, &error), qPrintable(error));
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells[0], (SheetRow{1, {"id", "Nome", "telefone", "email", "localidade"}}));
        QCOMPARE(cells[1], (SheetRow{2, {"1", "Câmara € ç ã", "212345678", "", "Évora"}}));
        // One column fewer than the sheet holds is refused at its first value.
        QVERIFY(!ReadSpreadsheet(path("theirs.xlsx"), SheetLimits{4}, &cells, &error));
        QVERIFY2(error.startsWith("A célula E1 tem um valor para lá das 4 colunas da tabela (A a D)."),
                 qPrintable(error));

        prompt::Script script;
        QVERIFY(ImportFromEXCEL(*f->ztEntidade, path("theirs.xlsx")));
        QVERIFY(script.texts().isEmpty());
        const QStringList rows = storedRows(f, "entidade");
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[0].startsWith("id=1|nome=Câmara € ç ã|abreviatura=ANT|telefone=212345678|"), qPrintable(rows[0]));
        // An empty cell inside the used range empties its column.
        QVERIFY2(rows[0].contains("|email=∅|localidade=Évora|"), qPrintable(rows[0]));
        QVERIFY2(rows[1].contains("|telefone=1234|"), qPrintable(rows[1]));
        QVERIFY2(rows[1].contains("|email=∅|localidade=Sé|"), qPrintable(rows[1]));
        QVERIFY2(rows[2].contains("|telefone=219000000|"), qPrintable(rows[2]));
        QVERIFY2(rows[2].contains("|localidade=Porto|"), qPrintable(rows[2]));
    }

    // A workbook writes a character XML cannot hold as "_xHHHH_", and a
    // literal "_x" text with its "_" as "_x005F_": read back, each is the
    // character it stands for, in shared texts (rich runs too), inline
    // texts and formula results alike; what only looks like one is kept.
    void escapedCharactersAreDecoded()
    {
        const QString file = path("escapes.xlsx");
        runPython(R"(
import sys, zipfile
main = "xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'"
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("[Content_Types].xml", "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'/>")
    z.writestr("xl/workbook.xml", "<workbook " + main + " xmlns:r='http://schemas.openxmlformats.org/"
               "officeDocument/2006/relationships'><sheets><sheet name='F' sheetId='1' r:id='rId1'/></sheets>"
               "</workbook>")
    z.writestr("xl/_rels/workbook.xml.rels", "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/"
               "relationships'><Relationship Id='rId1' Target='worksheets/sheet1.xml'/></Relationships>")
    z.writestr("xl/sharedStrings.xml", "<sst " + main + "><si><t>id</t></si><si><t xml:space='preserve'>Linha 1"
               "_x000D_\nLinha 2</t></si><si><r><t>a_x000D_</t></r><r><t xml:space='preserve'>_x005F_x0041_ b</t>"
               "</r></si></sst>")
    z.writestr("xl/worksheets/sheet1.xml", "<worksheet " + main + "><sheetData><row r='1'><c r='A1' t='s'><v>0</v>"
               "</c></row><row r='2'><c r='A2'><v>1</v></c><c r='B2' t='s'><v>1</v></c><c r='C2' t='s'><v>2</v></c>"
               "<c r='D2' t='inlineStr'><is><t>x_x00e9_y _x12_ _xZZZZ_</t></is></c><c r='E2' t='str'><f>A1</f>"
               "<v>_xD83D__xDE00_</v></c></row></sheetData></worksheet>")
)",
                  {file});
        QList<SheetRow> rows;
        QString error;
        QVERIFY2(ReadSpreadsheet(file, SheetLimits{5}, &rows, &error), qPrintable(error));
        QCOMPARE(rows, (QList<SheetRow>{{1, {"id"}},
                                        {2, {"1", "Linha 1\r\nLinha 2", "a\r_x0041_ b", "xéy _x12_ _xZZZZ_", "😀"}}}));

        // openpyxl writes a text as it is given, so "_x000D_" in it is a CR
        // to every reader that follows the format.
        runPython(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.append(["id", "nome", "morada"])
wb.active.append([1, "Uma", "Rua_x000D_\nfim\r\n€ 😀"])
wb.save(sys.argv[1])
)",
                  {file});
        ModuleFixture f;
        prompt::Script script;
        QVERIFY(ImportFromEXCEL(*f->ztEntidade, file));
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(f.scalar("SELECT morada FROM entidade").toString(), QString("Rua\r\nfim\r\n€ 😀"));
    }

    void datesAsDayNumbersAreRead()
    {
        ModuleFixture f;
        seedRegister(f, false);
        const qint64 doc = f.scalar("SELECT MIN(id) FROM entidade_documentos").toLongLong();
        const QString file = path("dates.xlsx");
        runPython(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
wb.active.append(["id", "data_emissao", "data_pagamento"])
wb.active.append([int(sys.argv[2]), datetime.date(2025, 2, 28), datetime.datetime(2025, 3, 1, 18, 30)])
wb.save(sys.argv[1])
)",
                  {file, QString::number(doc)});
        QVERIFY(ImportFromEXCEL(*f->ztEntidade_Docs, file));
        QCOMPARE(f.scalar(QString("SELECT CONCAT(data_emissao, ' ', data_pagamento) FROM entidade_documentos "
                                  "WHERE id = %1").arg(doc))
                     .toString(),
                 QString("2025-02-28 2025-03-01"));
    }

    void legacyXlsIsRead()
    {
        const QString fixture = QStringLiteral(TESSELMAR_SOURCE_DIR "/tests/maintenance/fixtures/entidade.xls");
        QList<SheetRow> cells;
        QString error;
        QVERIFY2(ReadSpreadsheet(fixture, SheetLimits{11}, &cells, &error), qPrintable(error));
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells[0], (SheetRow{1, {"id", "nome", "telefone", "nif", "localidade"}}));
        QCOMPARE(cells[1], (SheetRow{2, {"7", "Câmara Municipal", "212345678", "501234567", "Évora"}}));
        QCOMPARE(cells[2], (SheetRow{3, {"8", "Junta de Freguesia ç€", "219876543", "", "Sé"}}));
        // The sheet's stated rectangle (3 rows by 5 columns) is looked at
        // before freexl loads it: more than the table could take is refused.
        QVERIFY(!ReadSpreadsheet(fixture, SheetLimits{2, 1}, &cells, &error));
        QVERIFY2(error.startsWith("A folha de cálculo ocupa 3 linhas por 5 colunas"), qPrintable(error));
        QVERIFY(!ReadSpreadsheet(fixture, SheetLimits{4}, &cells, &error));
        QVERIFY2(error.startsWith("A célula E1 tem um valor"), qPrintable(error));

        ModuleFixture f;
        QVERIFY(ImportFromEXCEL(*f->ztEntidade, fixture));
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(CONCAT(id, ':', nome, ':', localidade) ORDER BY id) FROM entidade")
                     .toString(),
                 QString("7:Câmara Municipal:Évora,8:Junta de Freguesia ç€:Sé"));
    }

    void headingNamingNoColumnFails()
    {
        ModuleFixture f;
        const QString file = path("unknown.xlsx");
        runPython(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.append(["id", "nome", "desconhecida"])
wb.active.append([1, "Uma", "x"])
wb.save(sys.argv[1])
)",
                  {file});
        prompt::Script script;
        QString reason;
        QVERIFY(!ImportFromEXCEL(*f->ztEntidade, file, nullptr, &reason));
        QCOMPARE(LastErrorPlace, QString("ImportFromEXCEL"));
        QCOMPARE(LastErrorDetail, "Impossível abrir ficheiro Excel.\r\nNome do Ficheiro: " + file);
        QVERIFY(reason.contains("desconhecida"));
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(storedRows(f, "entidade").size(), 0);

        // Not a workbook at all.
        writeFile(path("text.xlsx"), "id;nome\r\n");
        QVERIFY(!ImportFromEXCEL(*f->ztEntidade, path("text")));
        QCOMPARE(LastErrorDetail, "Impossível abrir ficheiro Excel.\r\nNome do Ficheiro: " + path("text.xlsx"));
    }

    void rowWithoutIdStopsAndKeepsEarlierRows()
    {
        ModuleFixture f;
        const QString file = path("bad.xlsx");
        runPython(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
for row in (["id", "nome"], [1, "Primeira"], [2, "Segunda"], ["dois", "Terceira"], [4, "Quarta"]):
    wb.active.append(row)
wb.save(sys.argv[1])
)",
                  {file});
        prompt::Script script;
        QVERIFY(!ImportFromEXCEL(*f->ztEntidade, file));
        QCOMPARE(script.texts(), QStringList{"A importação parou na linha 4 do ficheiro: o primeiro valor (\"dois\") "
                                             "não é um número inteiro.\r\nLinhas importadas: 2."});
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(nome ORDER BY id) FROM entidade").toString(),
                 QString("Primeira,Segunda"));
    }

    // Each of these workbooks is a few megabytes at most; read as the
    // whole rectangle up to its far cell, or inflated whole, each would take
    // gigabytes of memory or disk. The import runs in a bounded child, so
    // a reader that tried would end that child, not the machine.
    void hostileWorkbooksAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("far cell") << "far cell"
                                  << "A célula XFD1048576 tem um valor para lá das 11 colunas da tabela (A a K). "
                                     "Apague o que está à direita da coluna K";
        QTest::newRow("too many rows") << "too many rows"
                                       << "A folha de cálculo tem mais de 100000 linhas com valores, mais do que "
                                          "uma importação aceita. Divida-a";
        QTest::newRow("bomb") << "bomb"
                              << "A parte \"xl/worksheets/sheet1.xml\" do livro tem mais de 512 MB descomprimida";
        QTest::newRow("bomb stating a small size")
            << "bomb stating a small size" << "A parte \"xl/worksheets/sheet1.xml\" do livro tem mais de 512 MB";
        QTest::newRow("bomb in the shared texts")
            << "bomb in the shared texts" << "A parte \"xl/sharedStrings.xml\" do livro tem mais de 64 MB";
        QTest::newRow("one endless text") << "one endless text"
                                          << "A folha de cálculo tem um texto com mais de 4 MB seguidos";
    }

    void hostileWorkbooksAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        ModuleFixture f;
        const QString file = path("hostile.xlsx");
        QFile::remove(file);
        writeHostileWorkbook(file, kind);
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(QFileInfo(file).size() < 8 << 20);
        ds::DataSet &table = *f->ztEntidade;
        QVERIFY(table.isActive());
        QCOMPARE(table.storedFieldCount(), 11);

        const ChildImport child = importInBoundedChild(table, file);
        QCOMPARE(child.outcome, QString("refused"));
        QVERIFY2(child.reason.startsWith(said), qPrintable(child.reason));
        QVERIFY2(child.reason.contains("importe"), qPrintable(child.reason)); // what to do
        QCOMPARE(child.detail, "Impossível abrir ficheiro Excel.\r\nNome do Ficheiro: " + file);
        QCOMPARE(storedRows(f, "entidade").size(), 0);
    }

    // A row far down with few cells is read alone, not as the rows above
    // it: it imports with its own line number.
    void aFarRowWithinTheColumnsImports()
    {
        ModuleFixture f;
        const QString file = path("far.xlsx");
        runPython(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.append(["id", "nome"])
wb.active.cell(row=1048576, column=1, value=5)
wb.active.cell(row=1048576, column=2, value="Longe")
wb.save(sys.argv[1])
)",
                  {file});
        QList<SheetRow> rows;
        QString error;
        QVERIFY2(ReadSpreadsheet(file, SheetLimits{11}, &rows, &error), qPrintable(error));
        QCOMPARE(rows, (QList<SheetRow>{{1, {"id", "nome"}}, {1048576, {"5", "Longe"}}}));
        QVERIFY(ImportFromEXCEL(*f->ztEntidade, file));
        QCOMPARE(f.scalar("SELECT GROUP_CONCAT(CONCAT(id, ':', nome)) FROM entidade").toString(), QString("5:Longe"));
    }

    void emptyTableAndUnwritableFile()
    {
        ModuleFixture f;
        prompt::Script script;
        QVERIFY(!ExportToEXCEL(*f->ztEntidade, path("empty.xlsx")));
        QCOMPARE(script.texts(), QStringList{"A tabela encontra-se Vazia!"});
        QVERIFY(!QFile::exists(path("empty.xlsx")));

        addEntity(f, {"Uma"});
        const QString unwritable = path("no/such/folder/x.xlsx");
        QVERIFY(!ExportToEXCEL(*f->ztEntidade, unwritable));
        QCOMPARE(LastErrorPlace, QString("ExportToEXCEL"));
        QCOMPARE(LastErrorDetail, "Impossível finalizar ficheiro Excel.\r\nNome do Ficheiro: " + unwritable);
        QCOMPARE(script.texts().size(), 1);
    }
};

QTEST_MAIN(TestSpreadsheetTransfer)
#include "tst_spreadsheet_transfer.moc"
