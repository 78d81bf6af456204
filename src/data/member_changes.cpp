/*
 * Logs changes to a member's watched fields in socio_alteracao, written as the user reads the
 * values. Fields gives each watched field its caption and display kind. MemberChangeValueText
 * renders that text in C++ and valueTextSql renders the same in SQL, so form edits and imported
 * rows compare alike. A form save goes through MemberChangeRecorder: noteSave before the row is
 * posted and recordSave after it, with the noted changes held in between.
 */
#include "data/member_changes.h"

#include "data/data_module.h"
#include "data/program_user.h"

#include <QDate>
#include <QSqlQuery>

namespace {

enum class Kind { Text, Number, Date, YesNo };

// One watched column: its name in socio, its caption for the log and how its values are shown.
struct Watched {
    const char *field;
    const char *caption;
    Kind kind;
};

// In the member form's order.
const Watched Fields[] = {
    {"nome", "Nome", Kind::Text},
    {"data_nascimento", "Data de nascimento", Kind::Date},
    {"nif", "N.I.F", Kind::Number},
    {"BICC", "B.I/C.C", Kind::Number},
    {"NIB", "N.I.B", Kind::Text},
    {"localidade", "Localidade", Kind::Text},
    {"codigo_postal", "Cod. Postal", Kind::Text},
    {"morada", "Morada", Kind::Text},
    {"telefone", "Telefone", Kind::Number},
    {"telemovel", "Telemóvel", Kind::Number},
    {"fax", "Fax", Kind::Number},
    {"email", "Email", Kind::Text},
    {"consentimento_dados", "Consentimento de dados", Kind::Date},
    {"consentimento_imagem", "Consentimento de imagem", Kind::YesNo},
    {"consentimento_imagem_data", "Data do consentimento de imagem", Kind::Date},
    {"consentimento_comunicacoes", "Consentimento de comunicações", Kind::YesNo},
    {"consentimento_comunicacoes_data", "Data do consentimento de comunicações", Kind::Date},
};

// A linear search of Fields. The pointer is into the static table, so it stays valid, and an
// unknown field gives null.
const Watched *watched(const QString &field)
{
    for (const Watched &w : Fields)
        if (field == QLatin1String(w.field))
            return &w;
    return nullptr;
}

// The login as the log's column takes it.
QString logUser(const QString &user) { return user.left(20); }

// The SQL text of a value of `field` as MemberChangeValueText writes it.
QString valueTextSql(Kind kind, const QString &expr)
{
    // Matches MemberChangeValueText. A date is shown as dd/mm/yyyy, 1 and 0 as Sim and Não with
    // any other value as its number, and a number as its text. An empty text becomes NULL, so it
    // equals a missing value.
    switch (kind) {
    case Kind::Date:
        return QStringLiteral("DATE_FORMAT(%1, '%d/%m/%Y')").arg(expr);
    case Kind::YesNo:
        return QStringLiteral("CASE %1 WHEN 1 THEN 'Sim' WHEN 0 THEN 'Não' ELSE CAST(%1 AS CHAR) END").arg(expr);
    case Kind::Number:
        return QStringLiteral("CAST(%1 AS CHAR)").arg(expr);
    case Kind::Text:
        break;
    }
    return QStringLiteral("NULLIF(%1, '')").arg(expr);
}

// Texts compared exactly: letter case and accents count as a change.
QString exactly(const QString &text)
{
    // This is used on both sides of <=>, which is null-safe: two NULLs count as equal, and a NULL
    // against a value counts as a change.
    return QStringLiteral("CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_bin").arg(text);
}

const QString InsertColumns = QStringLiteral(
    "INSERT INTO socio_alteracao (id_socio, data_hora, utilizador, campo, valor_antigo, valor_novo) ");

} // namespace

const QStringList &WatchedMemberFields()
{
    static const QStringList fields = [] {
        QStringList out;
        for (const Watched &w : Fields)
            out << QString::fromLatin1(w.field);
        return out;
    }();
    return fields;
}

bool IsWatchedMemberField(const QString &field) { return watched(field) != nullptr; }

QString MemberFieldCaption(const QString &field)
{
    // The creation marker has a caption of its own, and a field that is not watched is shown by
    // its name.
    if (field == QLatin1String(MemberCreatedField))
        return QStringLiteral("Registo criado");
    const Watched *w = watched(field);
    return w ? QString::fromUtf8(w->caption) : field;
}

QString MemberChangeValueText(const QString &field, const QVariant &value)
{
    // Null, invalid and blank text all give an empty string, so a cleared field and a never-filled
    // one read the same.
    if (value.isNull() || !value.isValid() ||
        (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return QString();
    const Watched *w = watched(field);
    switch (w ? w->kind : Kind::Text) {
    case Kind::Date: {
        const QDate date = value.toDate();
        return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case Kind::YesNo:
        // A YesNo value other than 1 or 0, for example 2, is shown as its number, "2".
        if (value.toLongLong() == 1)
            return QStringLiteral("Sim");
        if (value.toLongLong() == 0)
            return QStringLiteral("Não");
        return QString::number(value.toLongLong());
    case Kind::Number:
        return QString::number(value.toLongLong());
    case Kind::Text:
        break;
    }
    const QString text = value.toString();
    return text.isEmpty() ? QString() : text;
}

QList<MemberChange> MemberChanges(TDMDB &dm, qint64 member)
{
    QList<MemberChange> out;
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT id, data_hora, utilizador, campo, valor_antigo, valor_novo "
                       "FROM socio_alteracao WHERE id_socio = ? ORDER BY data_hora DESC, id DESC"),
        {member});
    while (q.next()) {
        MemberChange c;
        c.id = q.value(0).toLongLong();
        c.member = member;
        c.when = q.value(1).toDateTime();
        c.user = q.value(2).toString();
        c.field = q.value(3).toString();
        c.before = q.value(4).toString();
        c.after = q.value(5).toString();
        out << c;
    }
    return out;
}

int ClearMemberChangeValues(TDMDB &dm, qint64 member)
{
    // The rows are kept, so who changed which field and when stays in the log; only the values are
    // cleared.
    QSqlQuery q = dm._db.exec(QStringLiteral("UPDATE socio_alteracao SET valor_antigo = NULL, valor_novo = NULL "
                                             "WHERE id_socio = ?"),
                              {member});
    return q.numRowsAffected();
}

void MemberChangeRecorder::noteSave(TDMDB &dm, const ds::DataSet &members)
{
    // Every call starts afresh, so anything an earlier call noted without a recordSave is dropped.
    noted_ = true;
    created_ = members.state() == ds::DataSet::State::Insert;
    member_ = 0;
    changes_.clear();
    // A new member is only logged as created. A table object that is neither inserting nor editing
    // notes nothing, and recordSave then writes nothing.
    if (created_ || members.state() != ds::DataSet::State::Edit)
        return;
    member_ = members.value(QStringLiteral("id")).toLongLong();
    // The fields this edit changes, as the user sees their values.
    QStringList changed;
    // Comparing shown texts means that, for example, an empty text replaced by NULL is not a
    // change.
    for (const QString &field : WatchedMemberFields())
        if (members.hasField(field) &&
            MemberChangeValueText(field, members.oldValue(field)) != MemberChangeValueText(field, members.value(field)))
            changed << field;
    if (changed.isEmpty() || member_ <= 0)
        return;
    // Each one's value before is the stored one, whatever the table object
    // read when the edit began.
    QStringList columns;
    for (const QString &field : std::as_const(changed))
        columns << QLatin1Char('`') + field + QLatin1Char('`');
    // One statement reads the stored values of all the changed fields. The column names come only
    // from Fields and are quoted with backticks.
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT %1 FROM socio WHERE id = ?").arg(columns.join(QStringLiteral(", "))), {member_});
    const bool stored = q.next();
    for (int i = 0; i < changed.size(); ++i) {
        const QString &field = changed[i];
        // If the member row is not found, the value the table object held before the edit is used
        // instead.
        const QString before = stored ? MemberChangeValueText(field, q.value(i))
                                      : MemberChangeValueText(field, members.oldValue(field));
        const QString after = MemberChangeValueText(field, members.value(field));
        // A field whose stored value already equals the new one is not logged.
        if (before != after)
            changes_ << Noted{field, before, after};
    }
}

void MemberChangeRecorder::recordSave(TDMDB &dm, const ds::DataSet &members)
{
    // This runs once per noteSave: noted_ is cleared here, so a second call writes nothing.
    if (!noted_)
        return;
    noted_ = false;
    const QString user = logUser(ProgramUser());
    if (created_) {
        created_ = false;
        // The id is read after the post, when a new row has its number.
        const qint64 id = members.value(QStringLiteral("id")).toLongLong();
        // A row kept for later (cached updates) has no number yet.
        if (id > 0)
            RecordMembersCreated(dm._db, {id}, user);
        return;
    }
    if (changes_.isEmpty())
        return;
    // All the noted changes go into one multi-row insert. An empty text is bound as a null string,
    // so the column holds NULL.
    QStringList rows;
    QVariantList binds;
    for (const Noted &c : std::as_const(changes_)) {
        rows << QStringLiteral("(?, NOW(), ?, ?, ?, ?)");
        binds << member_ << user << c.field << (c.before.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : c.before)
              << (c.after.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : c.after);
    }
    changes_.clear();
    dm._db.exec(InsertColumns + QStringLiteral("VALUES ") + rows.join(QStringLiteral(", ")), binds);
}

int RecordImportedMemberChanges(ds::Connection &db, const QString &rows, const QString &match,
                                const QList<ImportedMemberField> &fields, const QString &user)
{
    int logged = 0;
    for (const ImportedMemberField &f : fields) {
        const Watched *w = watched(f.field);
        if (!w)
            continue;
        // The old value is read from socio through s, so this must run before the import writes
        // the new values; otherwise old and new match and nothing is logged. rows is joined on
        // match and narrowed by f.given, and each field gets one statement logging every member
        // whose shown value changes.
        const QString before = valueTextSql(w->kind, QStringLiteral("s.`%1`").arg(f.field));
        const QString after = valueTextSql(w->kind, f.value);
        QSqlQuery q = db.exec(InsertColumns +
                                  QStringLiteral("SELECT s.id, NOW(), ?, ?, %1, %2 FROM socio s JOIN %3 ON "
                                                 "%4 WHERE %5 AND NOT (%6 <=> %7) ORDER BY s.id")
                                      .arg(before, after, rows, match, f.given, exactly(before), exactly(after)),
                              {logUser(user), f.field});
        logged += qMax(0, q.numRowsAffected());
    }
    return logged;
}

void RecordMembersCreated(ds::Connection &db, const QList<qint64> &members, const QString &user)
{
    // An empty list returns early, since IN () is not valid SQL.
    if (members.isEmpty())
        return;
    QStringList ids;
    for (qint64 id : members)
        ids << QString::number(id);
    // Only ids found in socio get a row, and both of its values are NULL.
    db.exec(InsertColumns + QStringLiteral("SELECT id, NOW(), ?, ?, NULL, NULL FROM socio WHERE id IN (%1) ORDER BY id")
                                .arg(ids.join(QLatin1Char(','))),
            {logUser(user), QString::fromLatin1(MemberCreatedField)});
}
