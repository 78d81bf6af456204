#pragma once
// What the export and import tests share: a small register of entities and
// their documents, every stored row of a table as text for comparing, and
// the round trip of a table object through a file.
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtTest>

namespace transfer_test {

// Every row of `table` by id: "column=value" joined by "|", null as "∅".
inline QStringList storedRows(ds::Connection &db, const QString &table)
{
    QStringList rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(table));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.record().fieldName(i) + QLatin1Char('=') +
                         (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

inline QStringList storedRows(ModuleFixture &f, const QString &table) { return storedRows(f->_db, table); }

inline qint64 addEntity(ModuleFixture &f, const QVariantList &values)
{
    static const QStringList fields{"nome", "abreviatura", "telefone", "email", "localidade", "morada", "nif"};
    ds::DataSet &t = *f->ztEntidade;
    t.append();
    for (int i = 0; i < fields.size() && i < values.size(); ++i)
        t.setValue(fields[i], values[i]);
    t.post();
    return t.value(QStringLiteral("id")).toLongLong();
}

inline qint64 addDocument(ModuleFixture &f, qint64 entity, const QString &number, double amount, const QDate &issued,
                          const QVariant &paid = {})
{
    ds::DataSet &t = *f->ztEntidade_Docs;
    t.append();
    t.setValue(QStringLiteral("id_entidade"), entity);
    t.setValue(QStringLiteral("numero_documento"), number);
    t.setValue(QStringLiteral("montante_documento"), amount);
    t.setValue(QStringLiteral("data_emissao"), issued);
    t.setValue(QStringLiteral("prazo_pagamento"), issued.addDays(30));
    t.setValue(QStringLiteral("data_pagamento"), paid);
    t.post();
    return t.value(QStringLiteral("id")).toLongLong();
}

// Texts a file must carry unchanged: line breaks of every kind, the
// separator, quotes (one opening the value), accents, the euro sign, an
// emoji, and what a workbook would read as an escape ("_x0041_").
inline const QString HardMemo = QStringLiteral("Linha 1\r\nLinha 2; \"citação\" € ç ã 😀\nLinha 3\rfim _x0041_ _x000D_");
inline const QString QuotedName = QStringLiteral("\"Os Amigos\" da Sé; Évora 😀");

// Entities with accents, nulls and a last column left empty, and documents
// with amounts and dates, of one association. With `hardTexts` their memos
// and some names hold the texts above, and a mail and a revenue with them
// are added.
inline void seedRegister(ModuleFixture &f, bool hardTexts)
{
    f.addAssociation();
    const qint64 a = addEntity(f, {hardTexts ? QuotedName : QStringLiteral("Câmara Municipal de Évora"),
                                   hardTexts ? "C;ME" : "CME",
                                   266777000, QVariant(), "Évora",
                                   hardTexts ? HardMemo : QStringLiteral("Praça do Giraldo, nº 1"), 501234567});
    const qint64 b = addEntity(f, {"Associação € Cultural", QVariant(), QVariant(), "geral@cultura.pt", "Sé",
                                   QVariant(), QVariant()});
    addEntity(f, {"Junta de Freguesia de São João", "JFSJ", 219876543, QVariant(), "Lisboa",
                  hardTexts ? QStringLiteral("\"Rua Direita\"") : QStringLiteral("Rua Direita")});
    addDocument(f, a, "FT 2024/1", 12.5, QDate(2024, 3, 1), QDate(2024, 3, 15));
    addDocument(f, a, hardTexts ? QStringLiteral("FT \"2024\";2") : QStringLiteral("FT 2024/2"), 1234.56,
                QDate(2024, 4, 2));
    addDocument(f, b, "Recibo 7", 0.1, QDate(2023, 12, 31));
    if (!hardTexts)
        return;
    f->_db.exec(QStringLiteral("UPDATE entidade_documentos SET observacoes = ? WHERE numero_documento = 'Recibo 7'"),
                {HardMemo});
    f->_db.exec(QStringLiteral("INSERT INTO emails (email_destino, assunto, mensagem, data_envio, enabled) VALUES "
                               "('a@x.pt; b@y.pt', ?, ?, '2024-05-06', 1), ('c@z.pt', 'Só \"um\"', NULL, NULL, 0)"),
                {QuotedName, HardMemo});
    f->_db.exec(QStringLiteral("INSERT INTO receita_tipo (nome) VALUES (?), ('Bar')"), {QuotedName});
    // The day's parts as storing a revenue sets them.
    f->_db.exec(QStringLiteral("INSERT INTO receita_detalhes (id_assoc, id_receita_tipo, descricao, montante, data, "
                               "ano, mes, dia, observacoes) VALUES (1, 1, 'Bar; esplanada', 99.99, '2024-06-01', "
                               "2024, 6, 1, ?), (1, 1, 'Quotização €', 5, '2024-07-02', 2024, 7, 2, ?)"),
                {HardMemo, QStringLiteral("\r\n")});
    for (ds::DataSet *t : {f->ztEntidade_Docs, f->ztEmails, f->ztReceitaTipo, f->ztReceitaDetalhes})
        t->isActive() ? t->refresh() : t->open();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The columns of a round trip's cases: the table object, its table, and the
// statement that changes the stored rows after the export.
inline void roundTripColumns()
{
    QTest::addColumn<QString>("tableObject");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("change"); // made after the export, undone by the import
}

// The round trip's cases, the same for every file kind: each table object
// whose texts hold line breaks, separators, quotes and emoji.
inline void roundTripCases()
{
    roundTripColumns();
    QTest::newRow("entities") << "ztEntidade" << "entidade"
                              << "UPDATE entidade SET nome = 'mudado', telefone = 1, localidade = NULL, "
                                 "morada = 'mudada', abreviatura = NULL";
    QTest::newRow("documents of the association")
        << "ztEntidade_Docs" << "entidade_documentos"
        << "UPDATE entidade_documentos SET montante_documento = 0, data_emissao = '2000-01-01', "
           "numero_documento = 'mudado', observacoes = NULL";
    QTest::newRow("mails") << "ztEmails" << "emails"
                           << "UPDATE emails SET email_destino = NULL, assunto = 'mudado', mensagem = 'mudada'";
    QTest::newRow("revenue types") << "ztReceitaTipo" << "receita_tipo" << "UPDATE receita_tipo SET nome = 'x'";
    QTest::newRow("revenues of the association")
        << "ztReceitaDetalhes" << "receita_detalhes"
        << "UPDATE receita_detalhes SET descricao = 'mudada', montante = 1, observacoes = NULL";
}

// Exports `t` (on its second row) with `exportTo(t, bar)`, changes the
// stored rows of `table` behind it (`change`, and its first row deleted),
// then imports the file with `importFrom(t, bar)`: every row is back as it
// was, without a message, the cursor on the row it was on and the bound
// controls released.
template <typename Export, typename Import>
void checkRoundTrip(ModuleFixture &f, ds::DataSet &t, const QString &table, const QString &change, Export exportTo,
                    Import importFrom)
{
    const QStringList before = storedRows(f, table);
    t.moveTo(1);
    const QVariant current = t.value("id");

    prompt::Script script;
    WorkProgress bar(QStringLiteral("Exportação"), 0);
    QVERIFY(exportTo(t, &bar));
    QCOMPARE(bar.value(), before.size()); // every stored row
    // The file alone brings the rows back: a row deleted, the others changed.
    f->_db.exec(change);
    f->_db.exec(QStringLiteral("DELETE FROM `%1` ORDER BY id LIMIT 1").arg(table));
    t.refresh();
    QVERIFY(storedRows(f, table) != before);
    QVERIFY(importFrom(t, &bar));
    QVERIFY(script.texts().isEmpty());
    QCOMPARE(storedRows(f, table), before);
    QCOMPARE(t.rowCount(), before.size());
    QCOMPARE(t.value("id"), current); // back on the row it was on
    QVERIFY(!t.controlsDisabled());
}

// The table objects of a register copied through files into an empty one,
// in an order its rules can follow: the association and its activities
// before the members, whom storing enrols in the general activity.
inline const QStringList CopiedTables{"ztAssociacao",    "ztModalidade", "ztSocio_Tipo", "ztSocio",
                                      "ztPagTipo",       "ztPagOpcao",   "ztEmails",     "ztEntidade",
                                      "ztEntidade_Docs", "ztReceitaTipo", "ztReceitaDetalhes"};

// Exports each of CopiedTables of a register whose texts hold HardMemo and
// QuotedName with `exportTo(t, name)`, empties the database, imports each
// file into the empty register with `importFrom(t, name)`: every stored
// value of every one of those tables is back.
template <typename Export, typename Import>
void checkCopyIntoEmptyRegister(Export exportTo, Import importFrom)
{
    prompt::Script script; // nothing to tell, out or in
    QMap<QString, QStringList> before;
    {
        ModuleFixture f;
        seedRegister(f, true);
        f->_db.exec("UPDATE associacao SET morada = ?, observacoes = ?", {HardMemo, QuotedName});
        f->_db.exec("UPDATE modalidade SET observacoes = ?", {HardMemo});
        f->_db.exec("INSERT INTO socio_tipo (nome) VALUES (?)", {QuotedName});
        f->_db.exec("INSERT INTO pagamento_tipo (nome) VALUES ('Numerário'), (?)", {QuotedName});
        f->_db.exec("INSERT INTO pagamento_opcao (nome) VALUES (?)", {HardMemo});
        f.addMember(QuotedName);
        f->_db.exec("UPDATE socio SET morada = ?, observacoes = ?, telefone = 912345678", {HardMemo, HardMemo});
        for (const QString &name : CopiedTables) {
            ds::DataSet &t = *f->table(name);
            t.isActive() ? t.refresh() : t.open();
            before[name] = storedRows(f, t.tableName());
            QVERIFY2(!before[name].isEmpty(), qPrintable(name));
            QVERIFY2(exportTo(t, name), qPrintable(name));
        }
    }
    ModuleFixture g; // the same database, emptied
    for (const QString &name : CopiedTables) {
        ds::DataSet &t = *g->table(name);
        t.isActive() ? t.refresh() : t.open();
        QVERIFY2(storedRows(g, t.tableName()).isEmpty(), qPrintable(name));
        QVERIFY2(importFrom(t, name), qPrintable(name));
    }
    QCOMPARE(script.texts(), QStringList());
    for (const QString &name : CopiedTables)
        QCOMPARE(storedRows(g, g->table(name)->tableName()), before[name]);
}

} // namespace transfer_test
