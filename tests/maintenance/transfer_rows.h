#pragma once
// What the export and import tests share: a small register of entities and
// their documents, every stored row of a table as text for comparing, and
// the round trip of a table object through a file.
#include "platform/prompt/prompt.h"
#include "support/module_fixture.h"

#include <QDate>
#include <QFile>
#include <QProgressBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QtTest>

namespace transfer_test {

// Every row of `table` by id: "column=value" joined by "|", null as "∅".
inline QStringList storedRows(ModuleFixture &f, const QString &table)
{
    QStringList rows;
    QSqlQuery q = f->_db.exec(QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(table));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.record().fieldName(i) + QLatin1Char('=') +
                         (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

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

// Entities with accents, nulls and a last column left empty, and documents
// with amounts and dates, of one association.
inline void seedRegister(ModuleFixture &f, bool withLineBreak)
{
    f.addAssociation();
    const qint64 a = addEntity(f, {"Câmara Municipal de Évora", "CME", 266777000, QVariant(), "Évora",
                                   withLineBreak ? "Praça do Giraldo\nnº 1" : "Praça do Giraldo, nº 1", 501234567});
    const qint64 b = addEntity(f, {"Associação € Cultural", QVariant(), QVariant(), "geral@cultura.pt", "Sé",
                                   QVariant(), QVariant()});
    addEntity(f, {"Junta de Freguesia de São João", "JFSJ", 219876543, QVariant(), "Lisboa", "Rua Direita"});
    addDocument(f, a, "FT 2024/1", 12.5, QDate(2024, 3, 1), QDate(2024, 3, 15));
    addDocument(f, a, "FT 2024/2", 1234.56, QDate(2024, 4, 2));
    addDocument(f, b, "Recibo 7", 0.1, QDate(2023, 12, 31));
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
    QProgressBar bar;
    QVERIFY(exportTo(t, &bar));
    QCOMPARE(bar.value(), t.rowCount());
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

} // namespace transfer_test
