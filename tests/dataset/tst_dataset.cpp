// The table-object layer on its own, against a real private server: plain
// DataSets over tables of the schema, without the data module's rules.
#include "data/schema.h"
#include "platform/dataset/connection.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/dataset_model.h"
#include "platform/dataset/format.h"
#include "support/test_installation.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using ds::DataSet;
using ds::Field;

namespace {

// Builds the field list for a DataSet from the schema's column definitions, one Field per column
// in schema order. Name, type, size and not-null are copied over, so each DataSet's positional
// value lists below follow the table's column order.
QList<Field> fieldsOf(const QString &table)
{
    QList<Field> out;
    for (const ColumnDef &c : FindTable(table)->columns) {
        Field f;
        f.name = c.name;
        f.type = c.type;
        f.size = c.size;
        f.notNull = c.notNull;
        out << f;
    }
    return out;
}

// Reads straight from the server, bypassing any DataSet, so the checks see what was really stored.
// It returns the first column of the first row, or an invalid QVariant when the query gives no
// rows.
QVariant scalar(ds::Connection &db, const QString &sql)
{
    QSqlQuery q = db.exec(sql);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

// Exercises DataSet against the test installation's server. init() empties the installation before
// every test, so each test starts from empty tables and can check absolute counts.
class TestDataSet : public QObject {
    Q_OBJECT

    ds::Connection *db = nullptr;

    // Returns an unopened DataSet that the caller owns. It is bound to the shared connection and
    // given the schema's fields for tableName. The first argument is only the object's name; the
    // second names the server table.
    std::unique_ptr<DataSet> table(const QString &name, const QString &tableName)
    {
        auto t = std::make_unique<DataSet>(name);
        t->setConnection(db);
        t->setTableName(tableName);
        t->setFields(fieldsOf(tableName));
        return t;
    }

    // Members and, as their detail, their enrolments; both open.
    std::pair<std::unique_ptr<DataSet>, std::unique_ptr<DataSet>> membersWithEnrolments()
    {
        auto members = table("ztSocio", "socio");
        auto enrolments = table("ztSocio_Mod", "modalidade_socio");
        // Links enrolments.id_socio to members.id. From here on the detail shows only the
        // enrolments of the master's current row.
        enrolments->setMaster(members.get(), {"id"}, {"id_socio"});
        members->open();
        enrolments->open();
        return {std::move(members), std::move(enrolments)};
    }

private slots:
    void initTestCase()
    {
        TestInstallation::instance();
        // Keeps a pointer to the installation's connection so tests can run SQL alongside the
        // DataSets, for example changes made "by someone else".
        db = &TestInstallation::instance().db();
    }
    // The COUNT checks below depend on this reset. For example, the zero at the end of
    // insertEditDeleteReachTheServer and the single row read in queryObjectDefinesItsFields.
    void init() { TestInstallation::instance().reset(); }

    void insertEditDeleteReachTheServer()
    {
        auto kinds = table("ztSocio_Tipo", "socio_tipo");
        kinds->open();
        QCOMPARE(kinds->state(), DataSet::State::Browse);
        QVERIFY(kinds->isEmpty());

        // append moves the DataSet into Insert state. post then writes the row, and the id read
        // back afterwards is the one the server assigned, hence the check that it is positive.
        kinds->append();
        QCOMPARE(kinds->state(), DataSet::State::Insert);
        kinds->setValue("nome", "Efectivo");
        QVERIFY(kinds->post());
        const qint64 id = kinds->value("id").toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(scalar(*db, QString("SELECT nome FROM socio_tipo WHERE id=%1").arg(id)).toString(), "Efectivo");

        // Setting a value in browse state starts an edit.
        kinds->setValue("nome", "Honorário");
        QCOMPARE(kinds->state(), DataSet::State::Edit);
        // cancel drops the pending edit and restores the value last stored, "Efectivo", without
        // touching the server.
        kinds->cancel();
        QCOMPARE(kinds->value("nome").toString(), "Efectivo");
        kinds->setValue("nome", "Honorário");
        kinds->post();
        QCOMPARE(scalar(*db, QString("SELECT nome FROM socio_tipo WHERE id=%1").arg(id)).toString(), "Honorário");

        // An update writes only the changed columns: a change made by someone
        // else to another column survives.
        auto members = table("ztSocio", "socio");
        members->open();
        // Values go by field position. The null first value leaves the id to the server, and
        // 912345678 lands in the column that the telemovel check below reads back.
        members->appendRecord({QVariant(), "A1", "Ana", QVariant(), 912345678});
        const qint64 member = members->value("id").toLongLong();
        // Changes localidade behind the DataSet's back. If the following post wrote every column,
        // it would overwrite 'Braga' with the DataSet's stale value.
        db->exec(QString("UPDATE socio SET localidade='Braga' WHERE id=%1").arg(member));
        members->setValue("nome", "Ana Maria");
        members->post();
        QCOMPARE(scalar(*db, QString("SELECT localidade FROM socio WHERE id=%1").arg(member)).toString(), "Braga");
        QCOMPARE(scalar(*db, QString("SELECT telemovel FROM socio WHERE id=%1").arg(member)).toInt(), 912345678);

        // Deletes the current row on the server as well as locally; the COUNT of 0 below confirms
        // it.
        kinds->remove();
        QVERIFY(kinds->isEmpty());
        QCOMPARE(scalar(*db, "SELECT COUNT(*) FROM socio_tipo").toInt(), 0);
    }

    void refreshKeepsTheCurrentRow()
    {
        auto kinds = table("k", "socio_tipo");
        kinds->open();
        for (const char *n : {"A", "B", "C"})
            kinds->appendRecord({QVariant(), n});
        kinds->locate("nome", "B");
        const QVariant id = kinds->value("id");
        db->exec("INSERT INTO socio_tipo (nome) VALUES ('D')");
        // Re-reads the whole table, so the externally inserted 'D' makes 4 rows. The cursor is put
        // back on the row with B's id rather than staying at a position.
        kinds->refresh();
        QCOMPARE(kinds->rowCount(), 4);
        QCOMPARE(kinds->value("id"), id);
    }

    void cursorAndLocate()
    {
        auto kinds = table("k", "socio_tipo");
        kinds->open();
        // An empty open DataSet is at both ends at once.
        QVERIFY(kinds->eof() && kinds->bof());
        for (const char *n : {"Alfa", "beta", "Gama"})
            kinds->appendRecord({QVariant(), n});

        QStringList seen;
        for (kinds->first(); !kinds->eof(); kinds->next())
            seen << kinds->value("nome").toString();
        QCOMPARE(seen, QStringList({"Alfa", "beta", "Gama"}));
        // The loop runs next() off the last row. That sets eof but leaves recNo on the last row,
        // index 2 of 3.
        QCOMPARE(kinds->recNo(), 2);
        kinds->prior();
        QCOMPARE(kinds->recNo(), 1);
        kinds->first();
        kinds->prior();
        // prior() on the first row does not wrap; it only raises bof.
        QVERIFY(kinds->bof());

        // locate matches case-sensitively by default, so "BETA" misses "beta". Passing true as the
        // third argument makes the match ignore case.
        QVERIFY(!kinds->locate("nome", "BETA"));
        QCOMPARE(kinds->recNo(), 0); // a failed locate leaves the cursor
        QVERIFY(kinds->locate("nome", "BETA", true));
        QCOMPARE(kinds->value("nome").toString(), "beta");
        QVERIFY(kinds->locate("nome", "Gama"));

        // bookmark captures the current row, here Gama, so gotoBookmark can return to it after the
        // cursor has moved.
        const QVariant mark = kinds->bookmark();
        kinds->first();
        QVERIFY(kinds->gotoBookmark(mark));
        QCOMPARE(kinds->value("nome").toString(), "Gama");

        // Moving off a row being edited stores it.
        kinds->setValue("nome", "Gama 2");
        kinds->first();
        QCOMPARE(scalar(*db, "SELECT COUNT(*) FROM socio_tipo WHERE nome='Gama 2'").toInt(), 1);
    }

    // Hooks fire in a fixed order: beforeInsert, afterInsert (where defaults such as 'padrão' can
    // be filled), beforePost, afterPost. A ds::Abort thrown from a hook makes the operation fail
    // quietly instead of raising.
    void hooksRunInOrderAndAbortSilently()
    {
        auto kinds = table("k", "socio_tipo");
        QStringList calls;
        kinds->beforeInsert = [&](DataSet &) { calls << "beforeInsert"; };
        kinds->afterInsert = [&](DataSet &t) {
            calls << "afterInsert";
            t.setValue("nome", "padrão");
        };
        kinds->beforePost = [&](DataSet &t) {
            calls << "beforePost";
            if (t.value("nome").toString() == "recusar")
                ds::Abort();
        };
        kinds->afterPost = [&](DataSet &) { calls << "afterPost"; };
        kinds->beforeDelete = [&](DataSet &) {
            calls << "beforeDelete";
            ds::Abort();
        };
        kinds->open();
        kinds->append();
        QCOMPARE(kinds->value("nome").toString(), "padrão");
        QVERIFY(kinds->post());
        QCOMPARE(calls, QStringList({"beforeInsert", "afterInsert", "beforePost", "afterPost"}));

        calls.clear();
        // The row stored above is in browse state, so this setValue opens an edit. beforePost then
        // sees 'recusar' and aborts.
        kinds->setValue("nome", "recusar");
        QVERIFY(!kinds->post());
        QCOMPARE(kinds->state(), DataSet::State::Edit); // aborted: still editing, nothing stored
        QCOMPARE(scalar(*db, "SELECT nome FROM socio_tipo").toString(), "padrão");
        kinds->cancel();

        // beforeDelete always aborts, so remove leaves the row both locally and on the server.
        kinds->remove();
        QCOMPARE(kinds->rowCount(), 1);
        QCOMPARE(scalar(*db, "SELECT COUNT(*) FROM socio_tipo").toInt(), 1);

        // A save error goes to the error hook, which may drop it.
        kinds->beforePost = {};
        kinds->append();
        kinds->clearValue("nome"); // NOT NULL column
        // Without an onPostError handler the DbError propagates to the caller. With a handler
        // returning Abort, post returns false and the row stays in Insert state for correction or
        // cancel.
        QVERIFY_THROWS_EXCEPTION(ds::DbError, kinds->post());
        kinds->onPostError = [](DataSet &, const ds::DbError &) { return DataSet::ErrorAction::Abort; };
        QVERIFY(!kinds->post());
        QCOMPARE(kinds->state(), DataSet::State::Insert);
        kinds->cancel();
        QCOMPARE(kinds->rowCount(), 1);
    }

    void detailFollowsItsMaster()
    {
        auto [members, enrolments] = membersWithEnrolments();
        QVERIFY(enrolments->isEmpty());

        members->appendRecord({QVariant(), "1", "Ana"});
        const QVariant ana = members->value("id");
        // append on the detail fills id_socio from the master's current id, so new enrolments
        // belong to Ana without setting the key by hand.
        enrolments->append();
        QCOMPARE(enrolments->value("id_socio"), ana); // filled by the link
        enrolments->setValue("id_assoc", 1);
        enrolments->setValue("id_modalidade", 7);
        enrolments->post();

        // Appending Rui moves the master's cursor to him. He has no enrolments, so the detail
        // empties; locating Ana again brings back her one row.
        members->appendRecord({QVariant(), "2", "Rui"});
        QVERIFY(enrolments->isEmpty());
        members->locate("id", ana);
        QCOMPARE(enrolments->rowCount(), 1);
        QCOMPARE(enrolments->value("id_modalidade").toInt(), 7);

        // While the master's controls are suspended the detail stays put, and
        // follows when they resume.
        members->disableControls();
        // While controls are disabled the master's move to Rui is not passed on, and the detail
        // still shows Ana's single enrolment. enableControls then resyncs it to Rui's empty set.
        members->locate("nome", "Rui");
        QCOMPARE(enrolments->rowCount(), 1);
        members->enableControls();
        QVERIFY(enrolments->isEmpty());

        // A master row not yet stored has no detail rows.
        members->append();
        QVERIFY(enrolments->isEmpty());
        members->cancel();
    }

    // Re-reading some rows: changed values repaint in place and the details
    // stay; rows that left or joined reset the view; a filter still holds.
    void refreshingSomeRows()
    {
        auto [members, enrolments] = membersWithEnrolments();
        for (const char *name : {"Ana", "Rui", "Eva"})
            members->appendRecord({QVariant(), "1", name});
        members->locate("nome", "Rui");
        const QVariant rui = members->value("id");
        // Rui's only enrolment, given positionally. The check after the partial refresh uses it to
        // show the detail was not reloaded.
        enrolments->appendRecord({QVariant(), 1, 7, rui});
        const QVariant ana = members->lookup("nome", "Ana", "id");
        const QVariant eva = members->lookup("nome", "Eva", "id");

        QSignalSpy resets(members.get(), &DataSet::rowsReset);
        QSignalSpy changes(members.get(), &DataSet::rowChanged);
        QSignalSpy detailResets(enrolments.get(), &DataSet::rowsReset);
        // Positional ? placeholders are bound in order from the list. Ana and Rui get debt 5; Eva
        // gets 9 but is not among the keys refreshed next.
        db->exec("UPDATE socio SET divida = 5 WHERE id IN (?, ?)", {ana, rui});
        db->exec("UPDATE socio SET divida = 9 WHERE id = ?", {eva});
        // Only rows whose id is listed are re-read. Ana and Rui each raise one rowChanged (two in
        // all), with no rowsReset. Eva keeps the debt the DataSet last read, so the 9 written on
        // the server does not show.
        members->refreshRows("id", {ana, rui});
        QCOMPARE(members->value("nome").toString(), "Rui"); // still the current row
        QCOMPARE(members->value("divida").toDouble(), 5.0);
        QCOMPARE(members->lookup("id", ana, "divida").toDouble(), 5.0);
        QVERIFY(members->lookup("id", eva, "divida").toDouble() != 9.0); // not asked for
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(detailResets.size(), 0);
        QCOMPARE(enrolments->rowCount(), 1);

        // Nothing changed: nothing is said.
        members->refreshRows("id", {ana});
        QCOMPARE(changes.size(), 2);

        // A row gone from the table leaves; a filter decides what shows.
        db->exec("DELETE FROM socio WHERE id = ?", {ana});
        members->setFilter("divida = 5");
        members->setFiltered(true);
        resets.clear();
        // Ana no longer exists on the server, so her row leaves and a rowsReset is emitted. Eva is
        // re-read with debt 9, which fails the filter divida = 5. Only Rui remains, and the cursor
        // stays on him.
        members->refreshRows("id", {ana, eva});
        QVERIFY(!resets.isEmpty());
        QCOMPARE(members->rowCount(), 1);
        QCOMPARE(members->value("nome").toString(), "Rui");
    }

    void lookupsAndFormats()
    {
        auto kinds = table("ztSocio_Tipo", "socio_tipo");
        auto members = table("ztSocio", "socio");
        Field lookup;
        lookup.name = "socio_tipo_nome";
        lookup.size = 80;
        // The lookup shows kinds.nome for the kinds row whose id equals this row's tipo_socio. It
        // is an extra field, not a stored column.
        lookup.lookup = {kinds.get(), "tipo_socio", "id", "nome"};
        members->addLookupField(lookup);
        members->field("divida").displayFormat = "0.00 €";
        kinds->open();
        members->open();
        kinds->appendRecord({QVariant(), "Atleta"});
        members->appendRecord({QVariant(), "1", "Ana"});
        // Setting the key announces the lookup field too, so widgets on it follow.
        QSignalSpy announced(members.get(), &ds::DataSet::fieldChanged);
        members->setValue("tipo_socio", kinds->value("id"));
        // One fieldChanged for tipo_socio itself and a second, at index 1, for the dependent
        // lookup field.
        QCOMPARE(announced.size(), 2);
        QCOMPARE(announced.at(1).at(0).toString(), "socio_tipo_nome");
        members->setValue("divida", 12.5);
        members->setValue("data_nascimento", QDate(1990, 3, 4));
        members->post();
        QCOMPARE(members->value("socio_tipo_nome").toString(), "Atleta");
        QCOMPARE(members->fields().last().name, "socio_tipo_nome"); // after the stored fields
        // The display format adds its " €" suffix to the stored double. The date below shows as
        // day/month/year, so 4 March 1990 becomes "04/03/1990".
        QVERIFY(members->displayText("divida").endsWith(" €"));
        QCOMPARE(members->displayText("data_nascimento"), "04/03/1990");

        // A renamed kind shows at once.
        kinds->setValue("nome", "Sénior");
        // Renaming the kind changes the member's lookup value right away, with no refresh of
        // members.
        kinds->post();
        QCOMPARE(members->value("socio_tipo_nome").toString(), "Sénior");

        // Typed amounts may use either decimal mark and carry the euro sign.
        members->setText("divida", "7,25 €");
        QCOMPARE(members->value("divida").toDouble(), 7.25);
        members->setText("divida", "8.5");
        QCOMPARE(members->value("divida").toDouble(), 8.5);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, members->setText("divida", "doze"));
        members->cancel();
    }

    void filterAndSort()
    {
        auto members = table("ztSocio", "socio");
        members->open();
        const QList<QPair<QString, double>> rows{{"Rui", 0}, {"ana", 10}, {"Bruno", 0}, {"Anabela", 5.5}};
        for (const auto &r : rows) {
            // appendRecord stores the row at once. The setValue that follows opens an edit on it,
            // and post writes the debt.
            members->appendRecord({QVariant(), QVariant(), r.first});
            members->setValue("divida", r.second);
            members->post();
        }
        // Filters use * as the wildcard, and the match ignores case: 'an*' lets through "ana" and
        // "Anabela". The text takes effect only once setFiltered(true) is called; changing it
        // while filtered applies at once.
        members->setFilter("nome LIKE 'an*'");
        QCOMPARE(members->rowCount(), 4); // not yet on
        members->setFiltered(true);
        QCOMPARE(members->rowCount(), 2);
        members->setFilter("divida<>0");
        QCOMPARE(members->rowCount(), 2);
        // divida=0 keeps Rui and Bruno; the previous filter divida<>0 kept ana (10) and Anabela
        // (5.5).
        members->setFilter("divida=0");
        QCOMPARE(members->rowCount(), 2);
        members->setFiltered(false);

        // The first toggle on a field sorts ascending, ignoring case: ana, Anabela, Bruno, Rui. A
        // second toggle on the same field reverses it. Moving to another field starts ascending
        // again, so debts 0, 0, 5.5, 10 put ana last.
        members->toggleSort("nome");
        QCOMPARE(members->sortOrder(), DataSet::Order::Ascending);
        QCOMPARE(members->value(0, "nome").toString(), "ana");
        QCOMPARE(members->value(3, "nome").toString(), "Rui");
        members->toggleSort("nome");
        QCOMPARE(members->sortOrder(), DataSet::Order::Descending);
        QCOMPARE(members->value(0, "nome").toString(), "Rui");
        members->toggleSort("divida");
        QCOMPARE(members->sortOrder(), DataSet::Order::Ascending);
        QCOMPARE(members->value(3, "nome").toString(), "ana");

        // A filter that cannot be parsed is rejected with std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, members->setFilter("nome LIKE"));
    }

    // A stored row takes the place a full rebuild of the view gives it: by
    // the sort value, ties in storage order, and out when the filter no
    // longer lets it through; the cursor stays on it.
    void storedRowTakesItsPlace_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("edited"); // empty: a new row
        QTest::addColumn<QString>("newName");
        QTest::addColumn<double>("newDebt");
        QTest::newRow("name up, moves to the end") << "nome" << false << "" << "Bruno" << "Zulmira" << 0.0;
        QTest::newRow("name down, moves to the start") << "nome" << true << "" << "Bruno" << "Zulmira" << 0.0;
        // Rui goes from 0 to 5.5 and ties with Anabela. Rui was stored earlier, so in ascending
        // order he comes before her.
        QTest::newRow("tie on debt, storage order") << "divida" << false << "" << "Rui" << "Rui" << 5.5;
        QTest::newRow("tie on debt, descending") << "divida" << true << "" << "ana" << "ana" << 0.0;
        QTest::newRow("new row in a sorted view") << "nome" << false << "" << "" << "Carla" << 1.0;
        QTest::newRow("new row, no sort") << "" << false << "" << "" << "Carla" << 1.0;
        QTest::newRow("no sort, value changed") << "" << false << "" << "Bruno" << "Bruna" << 3.0;
        // Rui's debt becomes 2, so divida=0 no longer lets him through and he drops out of the
        // placed rows. The cursor check at the end is skipped because his name is absent.
        QTest::newRow("leaves the filter") << "nome" << false << "divida=0" << "Rui" << "Rui" << 2.0;
        QTest::newRow("new row outside the filter") << "nome" << false << "divida=0" << "" << "Carla" << 1.0;
    }
    void storedRowTakesItsPlace()
    {
        QFETCH(QString, sortField);
        QFETCH(bool, descending);
        QFETCH(QString, filter);
        QFETCH(QString, edited);
        QFETCH(QString, newName);
        QFETCH(double, newDebt);
        auto members = table("ztSocio", "socio");
        members->open();
        const QList<QPair<QString, double>> rows{{"Rui", 0}, {"ana", 10}, {"Bruno", 0}, {"Anabela", 5.5}, {"Eva", 0}};
        for (const auto &r : rows) {
            members->appendRecord({QVariant(), QVariant(), r.first});
            members->setValue("divida", r.second);
            members->post();
        }
        if (!filter.isEmpty()) {
            members->setFilter(filter);
            members->setFiltered(true);
        }
        const auto order = descending ? DataSet::Order::Descending : DataSet::Order::Ascending;
        if (!sortField.isEmpty())
            members->setSort(sortField, order);
        auto names = [&]() {
            QStringList out;
            for (int i = 0; i < members->rowCount(); ++i)
                out << members->value(i, "nome").toString();
            return out;
        };
        // An empty "edited" column means the stored row is a new one. Otherwise the named row is
        // found and edited in place.
        if (edited.isEmpty()) {
            members->append();
        } else {
            QVERIFY(members->locate("nome", edited));
            members->edit();
        }
        members->setValue("nome", newName);
        members->setValue("divida", newDebt);
        QVERIFY(members->post());
        const QStringList placed = names();
        const QString current = members->value("nome").toString();

        // The same rows with the view built anew.
        members->setSort(QStringLiteral("id"), DataSet::Order::Ascending);
        if (sortField.isEmpty())
            members->setSort(QString(), DataSet::Order::None);
        else
            members->setSort(sortField, order);
        QCOMPARE(placed, names());
        // The cursor follows the stored row only when the row is still visible after the post.
        if (placed.contains(newName))
            QCOMPARE(current, newName);
    }

    void cachedUpdatesWaitForApply()
    {
        auto kinds = table("k", "socio_tipo");
        kinds->open();
        // With cached updates on, inserts and edits stay in the DataSet. updatesPending reports
        // them, and the server sees nothing until applyUpdates and commitUpdates run.
        kinds->setCachedUpdates(true);
        kinds->appendRecord({QVariant(), "Pendente"});
        QVERIFY(kinds->updatesPending());
        QCOMPARE(scalar(*db, "SELECT COUNT(*) FROM socio_tipo").toInt(), 0);
        kinds->applyUpdates();
        kinds->commitUpdates();
        QCOMPARE(scalar(*db, "SELECT COUNT(*) FROM socio_tipo").toInt(), 1);
        // The id is known only after the cached insert has reached the server.
        QVERIFY(kinds->value("id").toInt() > 0);

        kinds->setValue("nome", "Alterado");
        kinds->post();
        // cancelUpdates drops the cached, unapplied edit and brings back the last applied value,
        // "Pendente".
        kinds->cancelUpdates();
        QCOMPARE(kinds->value("nome").toString(), "Pendente");
        kinds->setCachedUpdates(false);
    }

    void inMemoryTable()
    {
        // Has no connection: rows exist only in memory. After removing the first row the cursor
        // lands on Rui, and close() discards every row, so reopening gives an empty table.
        DataSet board("RxQuadroContas");
        Field name;
        name.name = "socio_nome";
        Field owed;
        owed.name = "Total_divida";
        owed.type = ds::FieldType::Double;
        board.setFields({name, owed});
        board.open();
        board.appendRecord({"Ana", 12.0});
        board.appendRecord({"Rui", 3.5});
        QCOMPARE(board.rowCount(), 2);
        board.first();
        board.remove();
        QCOMPARE(board.value("socio_nome").toString(), "Rui");
        board.close();
        board.open();
        QVERIFY(board.isEmpty());
    }

    void queryObjectDefinesItsFields()
    {
        db->exec("INSERT INTO socio (nome, divida) VALUES ('Ana', 3.5)");
        // Given SQL instead of a table and fields, the DataSet takes its fields from the result
        // columns on open. It types divida as Double from the server's column type.
        DataSet query("zQuerySocios");
        query.setConnection(db);
        query.setSql("SELECT id, nome, divida FROM socio");
        query.open();
        QCOMPARE(query.fields().size(), 3);
        QCOMPARE(query.field("divida").type, ds::FieldType::Double);
        QCOMPARE(query.value("nome").toString(), "Ana");
    }

    void quotedTextsReachSqlLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << "D'Almeida";
        QTest::newRow("backslash") << "C:\\fotos\\";
        QTest::newRow("percent") << "50% desconto";
        QTest::newRow("underscore") << "a_b";
        // This text must come back as one stored name; the total of 2 rows below shows none of its
        // statements ran.
        QTest::newRow("semicolon") << "x'; DROP TABLE socio; --";
    }
    void quotedTextsReachSqlLiterally()
    {
        QFETCH(QString, text);
        db->exec("INSERT INTO socio (nome) VALUES (" + ds::SqlQuote(text) + ")");
        // The decoy would also match a LIKE pattern whose % or _ kept their wildcard meaning. For
        // example, '%50%desconto%' matches "decoy ab 50 desconto". A count of 1 therefore shows
        // SqlLikeText escaped them.
        db->exec("INSERT INTO socio (nome) VALUES ('decoy ab 50 desconto')");
        QCOMPARE(scalar(*db, "SELECT nome FROM socio WHERE nome=" + ds::SqlQuote(text)).toString(), text);
        QCOMPARE(scalar(*db, "SELECT COUNT(*) FROM socio WHERE nome LIKE '%" + ds::SqlLikeText(text) + "%'").toInt(), 1);
        QCOMPARE(scalar(*db, "SELECT COUNT(*) FROM socio").toInt(), 2);
    }

    void gridModelFollowsTheCursor()
    {
        auto kinds = table("k", "socio_tipo");
        kinds->open();
        for (const char *n : {"A", "B", "C"})
            kinds->appendRecord({QVariant(), n});
        ds::DataSetModel model(kinds.get());
        model.setColumns({"nome"}, {"Nome"});
        QItemSelectionModel selection(&model);
        // Binds the selection to the DataSet's cursor both ways. The current index starts on row
        // 2, where the last appendRecord left the cursor, and choosing row 0 in the selection
        // moves recNo to 0.
        model.bindSelection(&selection);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome");
        QCOMPARE(selection.currentIndex().row(), 2);
        selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(kinds->recNo(), 0);
        kinds->last();
        QCOMPARE(selection.currentIndex().row(), 2);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // While controls are disabled, the two refreshes raise no modelReset. Enabling them emits
        // a single reset covering both.
        kinds->disableControls();
        kinds->refresh();
        kinds->refresh();
        QCOMPARE(reset.count(), 0);
        kinds->enableControls();
        QCOMPARE(reset.count(), 1);
    }
};

QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
