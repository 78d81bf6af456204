/*
 * Keeps SEPA direct-debit mandates in sepa_mandato: it reads them in one column order, proposes a
 * new one for a member, checks, saves, revokes and deletes them, and imports them from a
 * ';'-separated UTF-8 file. Every check first normalizes the mandate, then gathers what the
 * register holds into a Facts value, and describeProblems turns both into messages; a write
 * happens only when that list is empty. SaveMandate and ImportMandates read those facts inside a
 * WriteScope, with FOR UPDATE on the member row and then its mandate rows, and commit it on every
 * path that returns normally. MandateProblems reads the same facts unlocked, for display only.
 */
#include "data/sepa_mandates.h"

#include "data/data_module.h"
#include "data/write_scope.h"
#include "domain/identity.h"
#include "domain/sepa_rules.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStringDecoder>

namespace {

// Compared with the DbError code in SaveMandate; a failed write with any other code is rethrown.
constexpr int DuplicateKey = 1062;
// NewMandate cuts the proposed name to this length, and describeProblems refuses a longer one.
constexpr int DebtorNameLength = 70; // the column, and what the file's debtor name takes

} // namespace

// Public and read by the list of every member's mandates too
// (data/sepa_mandate_list), so both read a mandate one way.
QString MandateSelectList(const QString &alias)
{
    // The order is positional: MandateFromRow reads indexes 0 to 11 in this order, and
    // ListMandates reads its extra columns at 12 and 13, so any change here must be made there
    // too. With alias "m" the result reads "m.id, m.id_socio, ...".
    QStringList columns;
    for (const char *c : {"id", "id_socio", "nome_devedor", "iban", "bic", "referencia", "data_assinatura", "tipo",
                          "data_revogacao", "usado", "iban_cobrado", "bic_cobrado"})
        columns << (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QString::fromLatin1(c);
    return columns.join(QStringLiteral(", "));
}

Mandate MandateFromRow(const QSqlQuery &q)
{
    Mandate m;
    m.id = q.value(0).toLongLong();
    m.member = q.value(1).toLongLong();
    m.debtorName = q.value(2).toString();
    m.iban = q.value(3).toString();
    m.bic = q.value(4).toString();
    m.reference = q.value(5).toString();
    // A NULL date gives an invalid QDate, so an unsigned or unrevoked mandate has an invalid
    // signedOn or revokedOn.
    m.signedOn = q.value(6).toDate();
    m.type = q.value(7).toString();
    m.revokedOn = q.value(8).toDate();
    // Any non-zero value counts as used.
    m.used = q.value(9).toInt() != 0;
    m.collectedIban = q.value(10).toString();
    m.collectedBic = q.value(11).toString();
    return m;
}

namespace {

// The active mandate first, then the newest.
QList<Mandate> readMandates(TDMDB &dm, const QString &where, const QVariantList &binds)
{
    QList<Mandate> out;
    // `where` is pasted into the SQL, so callers pass fixed text with '?' marks and the values in
    // binds. "data_revogacao IS NOT NULL" is 0 for unrevoked rows and 1 for revoked ones, so
    // unrevoked rows sort first, and within each group the highest id comes first.
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT ") + MandateSelectList() +
                                  QStringLiteral(" FROM sepa_mandato WHERE ") + where +
                                  QStringLiteral(" ORDER BY data_revogacao IS NOT NULL, id DESC"),
                              binds);
    while (q.next())
        out << MandateFromRow(q);
    return out;
}

// The mandate as it is stored: IBAN and BIC compact in capitals, the rest
// as typed without the spaces around.
Mandate normalized(Mandate m)
{
    m.debtorName = m.debtorName.trimmed();
    m.iban = IBANCompact(m.iban);
    // For example " deut de ff " becomes "DEUTDEFF".
    m.bic = m.bic.simplified().remove(QLatin1Char(' ')).toUpper();
    m.reference = m.reference.trimmed();
    // The type is kept in capitals, and describeProblems compares it in that form.
    m.type = m.type.trimmed().toUpper();
    return m;
}

// Empty text and invalid dates are bound as SQL NULL, so an optional BIC or date is stored as NULL
// and not as an empty text or a bad date.
QVariant orNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }
QVariant orNull(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }

// How a member is named in messages: the internal code, else the id.
QString memberNumber(const QVariant &code, qint64 id)
{
    const QString text = code.toString().trimmed();
    return text.isEmpty() ? QString::number(id) : text;
}

// What the register holds that bears on one mandate.
struct Facts {
    bool memberFound = false;
    bool referenceTaken = false;
    QString referenceOwner; // the number of the member whose mandate has the reference
    bool otherActive = false;
    QString activeReference; // the member's other active mandate
    bool stored = false;     // a mandate with the id exists
    bool storedUsed = false;
    QString storedReference;
};

QString takenText(const QString &reference, const QString &owner)
{
    // The owner is empty when it is not known, as on SaveMandate's duplicate-key path, and the
    // shorter message is then used.
    return owner.isEmpty() ? QStringLiteral("A referência %1 já é de outra autorização: escolha outra.").arg(reference)
                           : QStringLiteral("A referência %1 já é de outra autorização (sócio n.º %2): escolha outra.")
                                 .arg(reference, owner);
}

// Every problem found is collected, not just the first, so the user sees them all at once. `m`
// must already be normalized, because the checks compare capitals and trimmed texts.
QStringList describeProblems(const Mandate &m, const Facts &f, const QDate &today)
{
    QStringList out;
    if (!f.memberFound)
        out << QStringLiteral("O sócio da autorização não existe: escolha um sócio do registo.");
    // Id 0 means a mandate not yet stored; a non-zero id with no stored row was deleted after it
    // was read.
    if (m.id != 0 && !f.stored)
        out << QStringLiteral("A autorização já não existe (foi apagada entretanto): feche a janela e abra-a de novo.");
    if (m.debtorName.isEmpty())
        out << QStringLiteral("Falta o nome do devedor: escreva o nome do titular da conta a debitar.");
    else if (m.debtorName.size() > DebtorNameLength)
        out << QStringLiteral("O nome do devedor tem %1 caracteres e o banco aceita até %2: abrevie-o.")
                   .arg(m.debtorName.size())
                   .arg(DebtorNameLength);
    if (m.iban.isEmpty())
        out << QStringLiteral("Falta o IBAN da conta a debitar.");
    else if (const QString problem = IBANProblem(m.iban); !problem.isEmpty())
        out << QStringLiteral("O IBAN %1 não serve. %2").arg(IBANPrinted(m.iban), problem);
    // The BIC is optional and is checked only when given.
    if (!m.bic.isEmpty())
        if (const QString problem = BICProblem(m.bic); !problem.isEmpty())
            out << QStringLiteral("O BIC %1 não serve. %2").arg(m.bic, problem);
    // At most one reference problem is reported: missing, malformed, or taken by another mandate,
    // in that order.
    if (m.reference.isEmpty()) {
        out << QStringLiteral("Falta a referência da autorização (por exemplo, o número do sócio seguido de -1).");
    } else if (const QString problem = MandateReferenceProblem(m.reference); !problem.isEmpty()) {
        out << QStringLiteral("A referência %1 não serve. %2").arg(m.reference, problem);
    } else if (f.referenceTaken) {
        out << takenText(m.reference, f.referenceOwner);
    }
    // The comparison is exact and case-sensitive on the normalized text. A reference that differs
    // only in spacing around it does not trip this check, because normalized trims it first.
    if (f.stored && f.storedUsed && m.reference != f.storedReference)
        out << QStringLiteral("A autorização %1 já serviu uma cobrança e o banco conhece-a por essa referência, que "
                              "não pode mudar: para outra referência, revogue esta autorização e crie uma nova.")
                   .arg(f.storedReference);
    // An unset date is allowed and skips this check.
    if (m.signedOn.isValid() && m.signedOn > today)
        out << QStringLiteral("A data de assinatura não pode ser futura: escreva o dia em que o devedor assinou.");
    if (m.type != QLatin1String(MandateRecurrent) && m.type != QLatin1String(MandateOneOff))
        out << QStringLiteral("O tipo da autorização é RCUR (recorrente) ou OOFF (uma só cobrança), não \"%1\".")
                   .arg(m.type);
    // Another unrevoked mandate of the member blocks the save only when the mandate being checked
    // is itself active.
    if (m.active() && f.otherActive)
        out << QStringLiteral("O sócio já tem uma autorização activa (%1): revogue-a antes de criar outra.")
                   .arg(f.activeReference);
    return out;
}

// The facts of one mandate read from the register; `lock` takes the
// member's row and mandate rows for the transaction, so no other one
// stores a mandate of the member until it ends.
Facts readFacts(TDMDB &dm, const Mandate &m, bool lock)
{
    // FOR UPDATE is added to the member, mandate-list and stored-row reads, but not to the
    // reference lookup. The locks last until the caller's WriteScope ends.
    const QString forUpdate = lock ? QStringLiteral(" FOR UPDATE") : QString();
    Facts f;
    f.memberFound = dm._db.exec(QStringLiteral("SELECT id FROM socio WHERE id = ?") + forUpdate, {m.member}).next();
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT id, referencia, data_revogacao FROM sepa_mandato WHERE id_socio = ?") + forUpdate,
        {m.member});
    // The mandate's own row is skipped. When several other unrevoked rows exist, activeReference
    // keeps the last one read.
    while (q.next())
        if (q.value(0).toLongLong() != m.id && q.value(2).isNull()) {
            f.otherActive = true;
            f.activeReference = q.value(1).toString();
        }
    // A new mandate (id 0) has no stored row to compare against.
    if (m.id != 0) {
        q = dm._db.exec(QStringLiteral("SELECT usado, referencia FROM sepa_mandato WHERE id = ?") + forUpdate, {m.id});
        if (q.next()) {
            f.stored = true;
            f.storedUsed = q.value(0).toInt() != 0;
            f.storedReference = q.value(1).toString();
        }
    }
    if (!m.reference.isEmpty()) {
        // `m.id <> ?` leaves out the mandate's own row. For a new mandate it binds 0, so every row
        // with the reference counts. LIMIT 1 keeps only one owner to name.
        q = dm._db.exec(QStringLiteral("SELECT m.id_socio, s.codigo_interno FROM sepa_mandato m LEFT JOIN socio s ON "
                                       "s.id = m.id_socio WHERE m.referencia = ? AND m.id <> ? LIMIT 1"),
                        {m.reference, m.id});
        if (q.next()) {
            f.referenceTaken = true;
            f.referenceOwner = memberNumber(q.value(1), q.value(0).toLongLong());
        }
    }
    return f;
}

// `count` placeholders for an IN list.
QString placeholders(qsizetype count)
{
    // For example, a count of 3 gives "?, ?, ?". Callers call it only for non-empty lists, since 0
    // would give an empty IN ().
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The fields of one line; a field in double quotes may hold ';' and doubled
// quotes, as spreadsheets write them.
QStringList splitLine(const QString &line)
{
    // A quote opens a quoted field only when the field so far is blank, and the blanks before it
    // are dropped. Anything after the closing quote is added to the same field. For example,
    // a;"b;c";"d""e" gives a, b;c and d"e. An empty line gives one empty field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// The header row must equal these names, in this order, after trimming and lower-casing.
// ImportMandates reads the fields of each data line by these positions, 0 to 6.
const QStringList ImportHeader{
    QStringLiteral("codigo_interno"), QStringLiteral("nome_devedor"),    QStringLiteral("iban"), QStringLiteral("bic"),
    QStringLiteral("referencia"),     QStringLiteral("data_assinatura"), QStringLiteral("tipo")};

// One data line of an import file.
struct ImportLine {
    int number = 0;
    // Lines with parsed false carry only the field-count problem and skip the mandate checks.
    bool parsed = false; // its fields were read (the right number of them)
    QString code;
    Mandate mandate;
    QStringList problems;
};

QStringList otherLines(const QList<int> &lines, int self)
{
    QStringList out;
    for (int n : lines)
        if (n != self)
            out << QString::number(n);
    return out;
}

} // namespace

QList<Mandate> MemberMandates(TDMDB &dm, qint64 member)
{
    return readMandates(dm, QStringLiteral("id_socio = ?"), {member});
}

std::optional<Mandate> FindMandate(TDMDB &dm, qint64 id)
{
    // The lookup is by primary key, so the list holds at most one mandate.
    const QList<Mandate> found = readMandates(dm, QStringLiteral("id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional<Mandate>(found.first());
}

std::optional<Mandate> ActiveMandate(TDMDB &dm, qint64 member)
{
    // When a member has more than one unrevoked mandate, the one with the highest id is returned,
    // because of readMandates' order.
    const QList<Mandate> found = readMandates(dm, QStringLiteral("id_socio = ? AND data_revogacao IS NULL"), {member});
    return found.isEmpty() ? std::nullopt : std::optional<Mandate>(found.first());
}

Mandate NewMandate(TDMDB &dm, qint64 member, const QDate &today)
{
    // The proposal is not stored: id stays 0, the signing date is today and the type is recurrent.
    Mandate m;
    m.member = member;
    m.signedOn = today;
    m.type = QString::fromLatin1(MandateRecurrent);
    QString prefix;
    QSqlQuery q = dm._db.exec(QStringLiteral("SELECT nome, codigo_interno, NIB FROM socio WHERE id = ?"), {member});
    // When the member is missing, the name and IBAN stay empty and the prefix falls back to the
    // member id.
    if (q.next()) {
        m.debtorName = q.value(0).toString().trimmed().left(DebtorNameLength);
        // The code as a bank takes it in a reference.
        prefix = SepaText(q.value(1).toString().trimmed(), 30).trimmed();
        // Whitespace is removed before CheckNIB. "PT50" is prepended only when the NIB passes that
        // check.
        const QString nib = q.value(2).toString().remove(QRegularExpression(QStringLiteral("\\s")));
        if (CheckNIB(nib))
            m.iban = QStringLiteral("PT50") + nib;
    }
    if (prefix.isEmpty())
        prefix = QString::number(member);

    // The member's references of the shape "<prefix>-<n>" give the next n;
    // one of that shape another member holds is skipped.
    QString like = prefix;
    // The backslash is escaped first, so the backslashes added for '%' and '_' are not doubled.
    // For example, "A_1" becomes "A\_1", and the LIKE text becomes "A\_1-%".
    like.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    // The prefix matches literally, followed by a dash and one to nine digits, so toInt stays
    // within int range. For example, prefix "12" matches "12-3" but not "12-3a".
    const QRegularExpression shape(QStringLiteral("^") + QRegularExpression::escape(prefix) +
                                       QStringLiteral("-(\\d{1,9})$"),
                                   QRegularExpression::CaseInsensitiveOption);
    int last = 0;
    QSet<QString> taken;
    // The query reads all of the member's references, plus every reference of any member that
    // starts with "<prefix>-".
    q = dm._db.exec(QStringLiteral("SELECT id_socio, referencia FROM sepa_mandato WHERE id_socio = ? OR referencia "
                                   "LIKE ?"),
                    {member, like + QStringLiteral("-%")});
    while (q.next()) {
        const QString reference = q.value(1).toString();
        // Every reference read is kept in capitals, so the proposal avoids an existing one
        // whatever its case.
        taken.insert(reference.toUpper());
        const QRegularExpressionMatch match = shape.match(reference);
        // Only the member's own references of the shape raise `last`.
        if (match.hasMatch() && q.value(0).toLongLong() == member)
            last = qMax(last, match.captured(1).toInt());
    }
    // For example, a member holding 12-1 and 12-2 while another member holds 12-3 gives last 2; 3
    // is taken, so the result is "12-4".
    int n = last + 1;
    while (taken.contains(QStringLiteral("%1-%2").arg(prefix).arg(n).toUpper()))
        ++n;
    m.reference = QStringLiteral("%1-%2").arg(prefix).arg(n);
    return m;
}

QStringList MandateProblems(TDMDB &dm, const Mandate &mandate, const QDate &today)
{
    // These facts are read without locks, so SaveMandate may later find problems that are not
    // listed here.
    const Mandate m = normalized(mandate);
    return describeProblems(m, readFacts(dm, m, false), today);
}

qint64 SaveMandate(TDMDB &dm, const Mandate &mandate, QStringList *problems)
{
    // `problems` may be null. The function returns the stored id, or 0 when nothing was written.
    if (problems)
        problems->clear();
    const Mandate m = normalized(mandate);
    // The scope is opened before the facts are read, so the locks taken by readFacts hold until
    // the write is committed.
    WriteScope scope(dm);
    // Checked with the member's mandates locked: two saves of one member
    // cannot both find no active mandate.
    const QStringList found = describeProblems(m, readFacts(dm, m, true), QDate::currentDate());
    if (!found.isEmpty()) {
        scope.commit(); // nothing written; the locks go
        if (problems)
            *problems = found;
        return 0;
    }
    // The order matches the column list of both statements. revokedOn is included, so an update
    // can also set or clear the revocation.
    const QVariantList values{m.member,    m.debtorName,       m.iban, orNull(m.bic),
                              m.reference, orNull(m.signedOn), m.type, orNull(m.revokedOn)};
    qint64 id = m.id;
    try {
        if (id == 0) {
            // For a new row, the id comes from lastInsertId on the insert's query.
            id = dm._db
                     .exec(QStringLiteral("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, bic, referencia, "
                                          "data_assinatura, tipo, data_revogacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           values)
                     .lastInsertId()
                     .toLongLong();
        } else {
            // The id is appended as the ninth value, for the WHERE.
            dm._db.exec(
                QStringLiteral("UPDATE sepa_mandato SET id_socio = ?, nome_devedor = ?, iban = ?, bic = ?, "
                               "referencia = ?, data_assinatura = ?, tipo = ?, data_revogacao = ? WHERE id = ?"),
                values + QVariantList{id});
        }
    } catch (const ds::DbError &e) {
        // Another user stored the reference since it was checked.
        if (e.code() != DuplicateKey)
            throw;
        scope.commit(); // the statement that failed wrote nothing
        // Who stored the reference is not read here, so the message names no owner.
        if (problems)
            *problems = {takenText(m.reference, QString())};
        return 0;
    }
    scope.commit();
    return id;
}

void RevokeMandate(TDMDB &dm, qint64 id, const QDate &on)
{
    WriteScope scope(dm);
    // Only an unrevoked row changes, so a second revocation keeps the first date. An invalid `on`
    // means today, and an unknown id changes nothing.
    dm._db.exec(QStringLiteral("UPDATE sepa_mandato SET data_revogacao = ? WHERE id = ? AND data_revogacao IS NULL"),
                {on.isValid() ? on : QDate::currentDate(), id});
    scope.commit();
}

bool DeleteMandate(TDMDB &dm, qint64 id)
{
    WriteScope scope(dm);
    // The row is locked while the check runs. It is deletable only if it exists, is not used and
    // no sepa_cobranca_linha row points to it.
    QSqlQuery q = dm._db.exec(
        QStringLiteral("SELECT m.usado, EXISTS (SELECT 1 FROM sepa_cobranca_linha l WHERE l.id_mandato = m.id) FROM "
                       "sepa_mandato m WHERE m.id = ? FOR UPDATE"),
        {id});
    // An unknown id gives false, just as a mandate in use does.
    const bool deletable = q.next() && q.value(0).toInt() == 0 && q.value(1).toInt() == 0;
    if (deletable)
        dm._db.exec(QStringLiteral("DELETE FROM sepa_mandato WHERE id = ?"), {id});
    // The scope is committed whether or not a row was deleted.
    scope.commit();
    return deletable;
}

MandateImport ImportMandates(TDMDB &dm, const QString &file, const QDate &today)
{
    // Problems with the file as a whole return in `error` before the database is read. Otherwise
    // each data line is either stored or listed in `refused`. A database error leaves stored at 0
    // with nothing written.
    MandateImport out;
    const QString shown = QDir::toNativeSeparators(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("Não foi possível ler o ficheiro %1: %2.").arg(shown, f.errorString());
        return out;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(f.readAll());
    // hasError() reports invalid UTF-8 found while decoding the whole file.
    if (decoder.hasError()) {
        out.error = QStringLiteral("O ficheiro %1 não está em UTF-8: grave-o de novo com essa codificação (na folha "
                                   "de cálculo, \"CSV UTF-8\").")
                        .arg(shown);
        return out;
    }
    // The byte-order mark that "CSV UTF-8" exports start with is dropped; left in place, the first
    // header name would not match.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Splitting on '\n' and then dropping a trailing '\r' reads both Unix and Windows line ends.
    QStringList rows = text.split(QLatin1Char('\n'));
    for (QString &row : rows)
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);

    // An empty file gives a header of one empty name, which fails the comparison below.
    QStringList header = splitLine(rows.value(0));
    for (QString &name : header)
        name = name.trimmed().toLower();
    if (header != ImportHeader) {
        out.error = QStringLiteral("A primeira linha do ficheiro %1 tem de ser exactamente \"%2\" (os nomes das "
                                   "colunas, por esta ordem, separados por ';'): nada foi importado.")
                        .arg(shown, ImportHeader.join(QLatin1Char(';')));
        return out;
    }

    // The lines as read, before anything in the register is looked at.
    QList<ImportLine> lines;
    QHash<QString, QList<int>> linesOfCode, linesOfReference; // by the text in capitals
    for (int i = 1; i < rows.size(); ++i) {
        QStringList fields = splitLine(rows.at(i));
        // Lines with nothing but blanks and separators, such as ";;;;;;", are skipped without a
        // message.
        if (fields.join(QString()).trimmed().isEmpty())
            continue;
        // Trailing empty fields beyond seven are dropped; for example, nine fields with the last
        // two blank become seven.
        while (fields.size() > ImportHeader.size() && fields.last().trimmed().isEmpty())
            fields.removeLast();
        ImportLine line;
        line.number = i + 1;
        if (fields.size() != ImportHeader.size()) {
            line.problems << QStringLiteral("Tem %1 campos separados por ';' e são precisos %2, pela ordem da "
                                            "primeira linha.")
                                 .arg(fields.size())
                                 .arg(ImportHeader.size());
            lines << line;
            continue;
        }
        line.parsed = true;
        line.code = fields.at(0).trimmed();
        Mandate &m = line.mandate;
        m.debtorName = fields.at(1);
        m.iban = fields.at(2);
        m.bic = fields.at(3);
        m.reference = fields.at(4);
        m.type = fields.at(6);
        // The code and date are trimmed separately, since normalized does not touch them.
        m = normalized(m);
        const QString date = fields.at(5).trimmed();
        if (!date.isEmpty()) {
            // The format is strict, so a date written in any other form is reported and the
            // signing date stays invalid.
            m.signedOn = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            if (!m.signedOn.isValid())
                line.problems
                    << QStringLiteral("A data de assinatura \"%1\" não é uma data no formato AAAA-MM-DD.").arg(date);
        }
        if (line.code.isEmpty())
            line.problems << QStringLiteral("Falta o código interno do sócio.");
        else
            linesOfCode[line.code.toUpper()] << line.number;
        if (!m.reference.isEmpty())
            linesOfReference[m.reference.toUpper()] << line.number;
        lines << line;
    }

    try {
        WriteScope scope(dm);
        // The members the file names, by code.
        QHash<QString, QList<qint64>> membersOfCode;
        QList<qint64> members;
        if (!linesOfCode.isEmpty()) {
            QVariantList codes;
            for (auto it = linesOfCode.cbegin(); it != linesOfCode.cend(); ++it)
                codes << it.key();
            // Rows are keyed by UPPER(TRIM(codigo_interno)), so they meet the keys built from
            // line.code in capitals.
            QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id, UPPER(TRIM(codigo_interno)) FROM socio WHERE "
                                                     "TRIM(codigo_interno) IN (") +
                                          placeholders(codes.size()) + QStringLiteral(")"),
                                      codes);
            while (q.next()) {
                // A code shared by several members collects every id, and the lines that use it
                // are refused as ambiguous.
                membersOfCode[q.value(1).toString()] << q.value(0).toLongLong();
                members << q.value(0).toLongLong();
            }
        }
        // Their active mandates, read with their rows and mandates locked
        // as a save of one mandate locks them.
        QHash<qint64, QString> activeOf;
        if (!members.isEmpty()) {
            QVariantList ids;
            for (qint64 id : members)
                ids << id;
            // Member rows are locked before their mandate rows, in the same order readFacts uses
            // for a single save.
            dm._db.exec(QStringLiteral("SELECT id FROM socio WHERE id IN (") + placeholders(ids.size()) +
                            QStringLiteral(") FOR UPDATE"),
                        ids);
            QSqlQuery q = dm._db.exec(QStringLiteral("SELECT id_socio, referencia, data_revogacao FROM sepa_mandato "
                                                     "WHERE id_socio IN (") +
                                          placeholders(ids.size()) + QStringLiteral(") FOR UPDATE"),
                                      ids);
            // Only unrevoked mandates are kept; when a member has several, the last one read wins.
            while (q.next())
                if (q.value(2).isNull())
                    activeOf.insert(q.value(0).toLongLong(), q.value(1).toString());
        }
        // The references of the file already stored, and whose they are.
        QHash<QString, QString> ownerOfReference;
        if (!linesOfReference.isEmpty()) {
            QVariantList references;
            for (auto it = linesOfReference.cbegin(); it != linesOfReference.cend(); ++it)
                references << it.key();
            QSqlQuery q = dm._db.exec(QStringLiteral("SELECT m.referencia, m.id_socio, s.codigo_interno FROM "
                                                     "sepa_mandato m LEFT JOIN socio s ON s.id = m.id_socio WHERE "
                                                     "m.referencia IN (") +
                                          placeholders(references.size()) + QStringLiteral(")"),
                                      references);
            while (q.next())
                ownerOfReference.insert(q.value(0).toString().toUpper(),
                                        memberNumber(q.value(2), q.value(1).toLongLong()));
        }

        // It holds pointers into `lines`, which gains no elements after this point, so the
        // pointers stay valid until the inserts.
        QList<const ImportLine *> good;
        for (ImportLine &line : lines) {
            // A line with an empty code, whether unparsed or missing its code, skips the member
            // lookup; its problem was recorded while reading.
            if (!line.code.isEmpty()) {
                const QList<qint64> found = membersOfCode.value(line.code.toUpper());
                if (found.isEmpty())
                    line.problems << QStringLiteral("Não há nenhum sócio com o código interno %1: verifique-o na "
                                                    "ficha do sócio.")
                                         .arg(line.code);
                else if (found.size() > 1)
                    line.problems << QStringLiteral("Há %1 sócios com o código interno %2: corrija a ficha de um "
                                                    "deles antes de importar.")
                                         .arg(found.size())
                                         .arg(line.code);
                else
                    line.mandate.member = found.first();
                // Every line that repeats a code gets this message, so none of them is stored.
                const QStringList others = otherLines(linesOfCode.value(line.code.toUpper()), line.number);
                if (!others.isEmpty())
                    line.problems << QStringLiteral("O sócio n.º %1 está também na linha %2: deixe uma só linha "
                                                    "por sócio.")
                                         .arg(line.code, others.join(QStringLiteral(", ")));
            }
            const Mandate &m = line.mandate;
            if (line.parsed) {
                const QStringList others = otherLines(linesOfReference.value(m.reference.toUpper()), line.number);
                if (!m.reference.isEmpty() && !others.isEmpty())
                    line.problems << QStringLiteral("A referência %1 está também na linha %2: cada autorização tem "
                                                    "a sua.")
                                         .arg(m.reference, others.join(QStringLiteral(", ")));
                // The id stays 0 and stored stays false, since an import only inserts new rows.
                Facts facts;
                // A line whose code matched no member keeps member 0, so the active-mandate check
                // below is skipped for it.
                facts.memberFound = true; // an unknown code is said above
                const auto owner = ownerOfReference.constFind(m.reference.toUpper());
                if (owner != ownerOfReference.cend()) {
                    facts.referenceTaken = true;
                    facts.referenceOwner = *owner;
                }
                const auto active = activeOf.constFind(m.member);
                if (m.member != 0 && active != activeOf.cend()) {
                    facts.otherActive = true;
                    facts.activeReference = *active;
                }
                // These are the same checks SaveMandate applies, here with the date passed in by
                // the caller.
                line.problems << describeProblems(m, facts, today);
            }
            // A refused line lists all its problems, joined by spaces, after its line number.
            if (line.problems.isEmpty())
                good << &line;
            else
                out.refused
                    << QStringLiteral("Linha %1: %2").arg(line.number).arg(line.problems.join(QLatin1Char(' ')));
        }

        // The good lines, a few hundred rows per statement.
        constexpr int PerStatement = 200;
        // Each statement binds 7 values per row, so 200 rows give 1400 values. For example, 450
        // good lines give statements of 200, 200 and 50 rows.
        for (qsizetype first = 0; first < good.size(); first += PerStatement) {
            QStringList rowMarks;
            QVariantList values;
            for (qsizetype i = first; i < qMin(good.size(), first + PerStatement); ++i) {
                const Mandate &m = good.at(i)->mandate;
                rowMarks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
                values << m.member << m.debtorName << m.iban << orNull(m.bic) << m.reference << orNull(m.signedOn)
                       << m.type;
            }
            // No revocation date or used flag is written, so the table's own defaults apply to
            // those columns.
            dm._db.exec(QStringLiteral("INSERT INTO sepa_mandato (id_socio, nome_devedor, iban, bic, referencia, "
                                       "data_assinatura, tipo) VALUES ") +
                            rowMarks.join(QStringLiteral(", ")),
                        values);
        }
        // The count is set only after the commit, so a DbError leaves it at 0.
        scope.commit();
        out.stored = int(good.size());
    } catch (const ds::DbError &e) {
        // Lines already listed in `refused` stay in the result next to this error.
        out.stored = 0;
        out.error = QStringLiteral("A base de dados recusou a importação e nada foi guardado: %1").arg(e.message());
    }
    return out;
}
