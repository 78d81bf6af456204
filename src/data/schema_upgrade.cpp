/*
 * Brings a database made by an earlier version up to the schema that SchemaTables describes. Each
 * helper first asks information_schema whether a table, column, index or column width is already
 * there, so a second run changes nothing. UpgradeDatabase runs the steps in a fixed order: tables,
 * columns, widened columns, password hashing, secondary indexes, the unique key on enrolments, and
 * the joining-fee move. The unique key is added only after identical repeated enrolments are
 * deleted in a transaction and no differing duplicates remain; otherwise a notice lists them and
 * the key waits for a later start.
 */
#include "data/schema_upgrade.h"

#include "data/joining_fees.h"
#include "data/schema.h"
#include "data/user_passwords.h"
#include "platform/dataset/connection.h"

#include <QSqlQuery>

namespace {

// Counts the column's rows in information_schema.COLUMNS of the current database (DATABASE()); a
// query that returns no row also gives false.
bool columnExists(ds::Connection &db, const QString &table, const QString &column)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                          {table, column});
    return q.next() && q.value(0).toInt() > 0;
}

// STATISTICS holds one row per indexed column, so a key over two columns counts 2; any count above
// zero means the index is there.
bool indexExists(ds::Connection &db, const QString &table, const QString &index)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_NAME = ? AND INDEX_NAME = ?"),
                          {table, index});
    return q.next() && q.value(0).toInt() > 0;
}

// Columns this version added to tables an earlier one made.
void addMissingColumns(ds::Connection &db)
{
    struct Added {
        const char *table, *column;
    };
    // Only table and column are named here; the SQL type is taken from the schema description. A
    // name missing from its table's column list adds nothing.
    for (const Added &a : {Added{"recibo_header", "motivo_anulacao"}, Added{"associacao", "iban"},
                           Added{"associacao", "aviso_intervalo_dias"}, Added{"associacao", "bic"},
                           Added{"associacao", "sepa_id_credor"}, Added{"associacao", "rgpd_retencao_anos"},
                           Added{"socio", "consentimento_dados"}, Added{"socio", "consentimento_imagem"},
                           Added{"socio", "consentimento_imagem_data"}, Added{"socio", "consentimento_comunicacoes"},
                           Added{"socio", "consentimento_comunicacoes_data"}, Added{"socio", "data_anonimizacao"},
                           Added{"utilizadores", "mudar_password"}}) {
        const QString table = QString::fromLatin1(a.table), column = QString::fromLatin1(a.column);
        // Skipping columns that exist is what lets this run at every start without an error from a
        // repeated ADD COLUMN.
        if (columnExists(db, table, column))
            continue;
        const TableDef *def = FindTable(table);
        for (const ColumnDef &c : def->columns)
            if (c.name == column)
                db.exec(QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` %3").arg(table, column, c.sqlType));
    }
}

bool tableExists(ds::Connection &db, const QString &table)
{
    // Same existence test as columnExists, against information_schema.TABLES.
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND TABLE_NAME = ?"),
                          {table});
    return q.next() && q.value(0).toInt() > 0;
}

// Tables this version added: made empty, with their keys.
void addMissingTables(ds::Connection &db)
{
    // Runs first in UpgradeDatabase, so a table made here already has every column, and
    // addMissingColumns then finds nothing to add to it.
    for (const TableDef &t : SchemaTables())
        if (!tableExists(db, t.name))
            db.exec(CreateTableSql(t));
}

// Secondary indexes this version added to tables an earlier one made.
void addMissingIndexes(ds::Connection &db)
{
    for (const TableDef &t : SchemaTables())
        for (int i = 0; i < t.indexes.size(); ++i) {
            // The existence test goes by name only, with the name from IndexName and the position
            // counted from 1; an index that is present under another name is not recognised.
            const QString name = IndexName(t.name, i + 1);
            if (indexExists(db, t.name, name))
                continue;
            QStringList cols;
            for (const QString &c : t.indexes[i])
                cols << QLatin1Char('`') + c + QLatin1Char('`');
            db.exec(QStringLiteral("ALTER TABLE `%1` ADD KEY `%2` (%3)").arg(t.name, name, cols.join(QStringLiteral(", "))));
        }
}

// The same member and activity with the same dates and discount: the
// repeated rows say nothing the oldest does not, and the dues belong to
// the member and activity, not to the row, so the younger rows go.
const QString SameEnrolment = QStringLiteral(
    "FROM modalidade_socio young JOIN modalidade_socio old ON old.id_socio = young.id_socio AND "
    "old.id_modalidade = young.id_modalidade AND old.id < young.id AND old.id_assoc <=> young.id_assoc AND "
    "old.data_adesao <=> young.data_adesao AND old.data_saida <=> young.data_saida AND "
    "old.promocao <=> young.promocao");

// The multi-table DELETE removes only the `young` rows. Because of `old.id < young.id`, in a group
// of identical rows with ids 4, 7 and 9, both 7 and 9 find an older match and go, and 4 stays.
// `<=>` is null-safe, so two NULL exit dates count as equal.
void mergeRepeatedEnrolments(ds::Connection &db)
{
    db.exec(QStringLiteral("DELETE young ") + SameEnrolment);
}

} // namespace

// Runs after the merge, so every group still counted above 1 differs in its dates, discount or
// association. The LEFT JOINs with COALESCE give a fallback label when the member or activity row
// is missing. Rows are ordered by the two labels.
QStringList DuplicateEnrolmentsToResolve(ds::Connection &db)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT COALESCE(s.nome, CONCAT('Sócio ', ms.id_socio)), COALESCE(m.nome, CONCAT('Modalidade ', "
        "ms.id_modalidade)), COUNT(*) FROM modalidade_socio ms LEFT JOIN socio s ON s.id = ms.id_socio LEFT JOIN "
        "modalidade m ON m.id = ms.id_modalidade GROUP BY ms.id_socio, ms.id_modalidade HAVING COUNT(*) > 1 "
        "ORDER BY 1, 2"));
    while (q.next())
        out << QStringLiteral("%1 em %2 (%3 inscrições)").arg(q.value(0).toString(), q.value(1).toString(),
                                                            q.value(2).toString());
    return out;
}

// Columns this version made wider: an earlier database's narrower one is
// widened, its values kept.
void widenColumns(ds::Connection &db)
{
    // Only widens: the stored CHARACTER_MAXIMUM_LENGTH is compared with the schema size, so a
    // stored 40 against a size of 255 is modified, and a wider column is left as it is. A column
    // that is not found returns no row and is skipped.
    struct Widened {
        const char *table, *column;
    };
    for (const Widened &w : {Widened{"utilizadores", "password"}}) {
        const QString table = QString::fromLatin1(w.table), column = QString::fromLatin1(w.column);
        const TableDef *def = FindTable(table);
        for (const ColumnDef &c : def->columns) {
            if (c.name != column)
                continue;
            QSqlQuery q = db.exec(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND "
                                                 "COLUMN_NAME = ?"),
                                  {table, column});
            if (q.next() && q.value(0).toInt() < c.size) {
                QString sql = c.sqlType;
                // MODIFY COLUMN replaces the whole column definition, so NOT NULL is appended when
                // the schema wants it and the SQL type does not already carry it.
                if (c.notNull && !sql.contains(QLatin1String("NOT NULL")))
                    sql += QStringLiteral(" NOT NULL");
                db.exec(QStringLiteral("ALTER TABLE `%1` MODIFY COLUMN `%2` %3").arg(table, column, sql));
            }
        }
    }
}

UpgradeResult UpgradeDatabase(ds::Connection &db)
{
    UpgradeResult result;
    addMissingTables(db);
    addMissingColumns(db);
    // Runs before HashPlainPasswords, so the password column has its schema width when the hashes
    // are written.
    widenColumns(db);
    // Plain passwords of an earlier version become hashes before anyone
    // logs in.
    HashPlainPasswords(db);
    addMissingIndexes(db);

    // One enrolment per member and activity.
    const QStringList key{QStringLiteral("id_socio"), QStringLiteral("id_modalidade")};
    const QString keyName = UniqueKeyName(QStringLiteral("modalidade_socio"), key);
    // The unique key's presence marks this step as done; once the key exists, the merge and the
    // duplicate check are not run again.
    if (!indexExists(db, QStringLiteral("modalidade_socio"), keyName)) {
        db.exec(QStringLiteral("START TRANSACTION"));
        // On any exception the deletion is rolled back and the exception goes on to the caller, so
        // the repeated rows are either all removed or all kept.
        try {
            mergeRepeatedEnrolments(db);
            db.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            db.exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        // Checked after the commit. A non-empty list leaves the table without the key, and the
        // step is tried again at the next start.
        const QStringList left = DuplicateEnrolmentsToResolve(db);
        if (left.isEmpty()) {
            db.exec(QStringLiteral("ALTER TABLE modalidade_socio ADD UNIQUE KEY `%1` (`id_socio`, `id_modalidade`)")
                        .arg(keyName));
        } else {
            result.notices << QStringLiteral(
                                  "Há sócios inscritos mais de uma vez na mesma modalidade, com datas ou promoção "
                                  "diferentes:\r\n\r\n") +
                                  left.join(QStringLiteral("\r\n")) +
                                  QStringLiteral("\r\n\r\nEnquanto assim for, as quotas destes sócios contam em "
                                                 "dobro na dívida. Na ficha de cada sócio (separador "
                                                 "\"Inscrição de Modalidades\") apague a inscrição a mais; as "
                                                 "quotas ficam com a que restar.");
        }
    }
    // Joining fees an earlier version stored under December move to their
    // month before anything reads the dues.
    MoveJoiningFeesToTheirMonth(db);
    return result;
}
