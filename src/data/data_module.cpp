/*
 * Holds the single data module: one database connection and the table objects (DataSet) that the
 * windows and commands read and write through. The constructor creates the tables in a fixed
 * order, links the detail tables to their masters and fixes the dues fields. OpenAllTables later
 * defines and opens the rest in that same order. Writes are grouped by openScope and closeScope (a
 * transaction, then savepoints below it), which RunInTransaction and recalculateDebts use through
 * WriteScope. After a rollback or a debt recomputation, only the rows that may differ are read
 * again. Shutdown flushes pending edits and closes everything.
 */
#include "data/data_module.h"

#include "data/debt_sums.h"
#include "data/rules.h"
#include "data/schema.h"
#include "data/write_scope.h"
#include "platform/dataset/format.h"
#include "platform/globals.h"
#include "platform/memory.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QSqlQuery>

using ds::DataSet;
using ds::Field;

namespace {

// Set by the constructor and cleared by the destructor only if it still points to that object;
// DM() returns it, and it is null before construction.
TDMDB *theModule = nullptr;

// Input masks and the two-decimal edit format shared by several tables; each one is applied by
// field name.
const QString DateMask = QStringLiteral("!99/99/0000;1;_");
const QString PhoneMask = QStringLiteral("999999999");
const QString PostalMask = QStringLiteral("0000-999");
const QString Amount = QStringLiteral("0.00");

// Field names that the table does not have are not checked here; what field() does with them is up
// to DataSet.
void setMask(DataSet *t, std::initializer_list<const char *> fields, const QString &mask)
{
    for (const char *f : fields)
        t->field(QString::fromLatin1(f)).editMask = mask;
}

void setFormat(DataSet *t, const char *field, const QString &display, const QString &edit = {})
{
    Field &f = t->field(QString::fromLatin1(field));
    f.displayFormat = display;
    f.editFormat = edit;
}

// The first column of every row of a query.
QVariantList firstColumn(ds::Connection &db, const QString &sql)
{
    QVariantList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << q.value(0);
    return out;
}

} // namespace

TDMDB *DM() { return theModule; }

// The order of the make calls is the order of items_, which OpenAllTables follows and reports to
// its onItem callback by index.
TDMDB::TDMDB(QObject *parent) : QObject(parent)
{
    theModule = this;

    // The trace log is cut by deletion once it passes 1 MiB.
    const QString log = AppDir() + QStringLiteral("AppData/mysql_log.log");
    const QFileInfo info(log);
    // Deleted when larger than 1048576 bytes, so the log starts again empty rather than being
    // shortened.
    if (info.exists() && info.size() > 1048576)
        QFile::remove(log);
    _db.trace().setFile(log);
    _db.trace().setActive(true);
    // Passwords never reach the trace (nor the error report that sends it).
    _db.trace().setSecretColumns(SecretColumns());

    BackupOnExit = true;
    DebtRecalcSuspended = true;

    ztAssociacao = make("ztAssociacao", "associacao", "Associação");
    ztSocio_Tipo = make("ztSocio_Tipo", "socio_tipo", "Tipo de Sócio");
    ztSocio = make("ztSocio", "socio", "Sócio");
    ztPagTipo = make("ztPagTipo", "pagamento_tipo", "Tipo de Pagamento");
    ztPagOpcao = make("ztPagOpcao", "pagamento_opcao", "Opção de Pagamento");
    ztUtilizadores = make("ztUtilizadores", "utilizadores", "Utilizadores");
    ztModalidade = make("ztModalidade", "modalidade", "Modalidade");
    ztEmails = make("ztEmails", "emails", "Emails");
    // ztModalidade_Socio and ztSocio_Mod read the same table, modalidade_socio: the first as the
    // enrolments of an activity, the second as the enrolments of a member.
    ztModalidade_Socio = make("ztModalidade_Socio", "modalidade_socio", "Lista de Inscrições (Modalidades)");
    ztSocio_Mod = make("ztSocio_Mod", "modalidade_socio", "Lista de Inscrições (Sócios)");
    ztRecibo = make("ztRecibo", "recibo_header", QString());
    ztQuotasSocios = make("ztQuotasSocios", "quotas_socios", "Quotas de Sócios");
    ztGmailAccount = make("ztGmailAccount", "gmail_account", "Contas Gmail");
    ztAssoc_Cargos = make("ztAssoc_Cargos", "associacao_cargos", "Cargos de Órgãos Sociais");
    ztEntidade = make("ztEntidade", "entidade", "Entidade");
    ztEntidade_Docs = make("ztEntidade_Docs", "entidade_documentos", "Entidade");
    ztSocio_Familiares = make("ztSocio_Familiares", "socio_familiares", "Familiares de Sócio");
    ztSocio_Fam = make("ztSocio_Fam", "socio_familiares", QString());
    ztReceitaTipo = make("ztReceitaTipo", "receita_tipo", "Tipos de Receita");
    ztReceitaDetalhes = make("ztReceitaDetalhes", "receita_detalhes", QString());

    // These two are skipped by OpenAllTables and are opened when needed.
    ztEmails->setOpenAtStart(false);
    ztRecibo->setOpenAtStart(false);

    const QStringList id{QStringLiteral("id")};
    const QStringList idAssoc{QStringLiteral("id_assoc")};
    ztModalidade->setMaster(ztAssociacao, id, idAssoc);
    // The key has two columns because an enrolment belongs to an activity within an association.
    ztModalidade_Socio->setMaster(ztModalidade, {QStringLiteral("id"), QStringLiteral("id_assoc")},
                                  {QStringLiteral("id_modalidade"), QStringLiteral("id_assoc")});
    ztSocio_Mod->setMaster(ztSocio, id, {QStringLiteral("id_socio")});
    ztRecibo->setMaster(ztAssociacao, id, idAssoc);
    const QStringList enrolmentKey{QStringLiteral("id_assoc"), QStringLiteral("id_modalidade"),
                                   QStringLiteral("id_socio")};
    // Each due follows its enrolment through the full three-column key and is shown in month
    // order.
    ztQuotasSocios->setMaster(ztModalidade_Socio, enrolmentKey, enrolmentKey);
    ztQuotasSocios->setSort(QStringLiteral("mes_num"), DataSet::Order::Ascending);
    ztAssoc_Cargos->setMaster(ztAssociacao, id, idAssoc);
    ztEntidade_Docs->setMaster(ztAssociacao, id, idAssoc);
    ztSocio_Familiares->setMaster(ztSocio, id, {QStringLiteral("id_socio")});
    ztSocio_Fam->setMaster(ztSocio, id, {QStringLiteral("id_agregado")});
    ztReceitaDetalhes->setMaster(ztAssociacao, id, idAssoc);

    zQuery = new DataSet(QStringLiteral("zQuery"), this);
    zQuery->setConnection(&_db);
    zQuerySocios = new DataSet(QStringLiteral("zQuerySocios"), this);
    zQuerySocios->setConnection(&_db);
    // The members' id, name and debt, used as the lookup source for the family lists.
    zQuerySocios->setSql(QStringLiteral("SELECT id, nome, divida FROM socio"));

    // A table kept in memory (no connection is set): a name, a debt and a paid amount for each of
    // the 12 months, both totals, and the year. That makes 28 fields.
    RxQuadroContas = new DataSet(QStringLiteral("RxQuadroContas"), this);
    {
        QList<Field> fields;
        auto plain = [](const QString &name, ds::FieldType type, int size = 0) {
            Field f;
            f.name = name;
            f.type = type;
            f.size = size;
            return f;
        };
        fields << plain(QStringLiteral("socio_nome"), ds::FieldType::String, 80);
        static const char *months[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                       "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
        auto amount = [&](const QString &name) {
            Field f = plain(name, ds::FieldType::Double);
            f.displayFormat = EuroFormat();
            fields << f;
        };
        for (const char *m : months) {
            amount(QString::fromLatin1(m) + QStringLiteral("_divida"));
            amount(QString::fromLatin1(m) + QStringLiteral("_pago"));
        }
        amount(QStringLiteral("Total_divida"));
        amount(QStringLiteral("Total_pago"));
        fields << plain(QStringLiteral("ano"), ds::FieldType::Integer);
        RxQuadroContas->setFields(fields);
    }

    // The dues table object's fields and lookups are fixed here; start-up
    // only opens it.
    DefineTableFields(ztQuotasSocios, *FindTable(QStringLiteral("quotas_socios")));
    setFormat(ztQuotasSocios, "montante", EuroFormat(), Amount);
    setFormat(ztQuotasSocios, "total_pago", EuroFormat(), Amount);
    setFormat(ztQuotasSocios, "total_divida", EuroFormat());
    // The discount is shown with one decimal and a percent sign, and is edited as a plain number.
    setFormat(ztQuotasSocios, "desconto", QStringLiteral("0.0 %"), QStringLiteral("0.0"));
    setFormat(ztQuotasSocios, "total_total", EuroFormat());
    setMask(ztQuotasSocios, {"data_pagamento"}, DateMask);
    AddLookupField(ztQuotasSocios, QStringLiteral("nome_pagtipo"), 80, QStringLiteral("id_pagamento_tipo"), ztPagTipo,
                   QStringLiteral("id"), QStringLiteral("nome"));
    AddLookupField(ztQuotasSocios, QStringLiteral("nome_pagopcao"), 80, QStringLiteral("id_pagamento_opcao"),
                   ztPagOpcao, QStringLiteral("id"), QStringLiteral("nome"));

    installRules();
}

TDMDB::~TDMDB()
{
    HideProgress();
    if (theModule == this)
        theModule = nullptr;
}

// Every table made here shares the one connection and joins items_. The query tables and
// RxQuadroContas are made directly, so they are not in items_.
DataSet *TDMDB::make(const QString &name, const QString &table, const QString &caption)
{
    auto *t = new DataSet(name, this);
    t->setConnection(&_db);
    t->setTableName(table);
    t->setCaption(caption);
    items_ << t;
    return t;
}

// Looks first in items_ and then in the three tables made outside it; returns null for an unknown
// name.
DataSet *TDMDB::table(const QString &name) const
{
    for (DataSet *t : items_)
        if (t->name() == name)
            return t;
    for (DataSet *t : {zQuery, zQuerySocios, RxQuadroContas})
        if (t->name() == name)
            return t;
    return nullptr;
}

// Attaches the validation rules for each group of tables. The calls are made once, from the
// constructor, after every table exists.
void TDMDB::installRules()
{
    InstallMemberRules(*this);
    InstallActivityRules(*this);
    InstallEnrolmentRules(*this);
    InstallDueRules(*this);
    InstallReceiptRules(*this);
    InstallOtherRules(*this);
}

// ---------------------------------------------------------------- set-up

void TDMDB::DefineTableFields(DataSet *table, const TableDef &def)
{
    QList<Field> fields;
    for (const ColumnDef &c : def.columns) {
        Field f;
        f.name = c.name;
        f.type = c.type;
        f.size = c.size;
        f.notNull = c.notNull;
        // Only the column named id is read-only; the other columns take their type, size and
        // not-null rule from the schema definition.
        f.readOnly = c.name == QLatin1String("id");
        fields << f;
    }
    table->setFields(fields);
}

// A computed text field: the value of keyField in this table is matched against sourceKey in
// source, and resultField of the matching row is shown.
void TDMDB::AddLookupField(DataSet *table, const QString &name, int size, const QString &keyField, DataSet *source,
                           const QString &sourceKey, const QString &resultField)
{
    Field f;
    f.name = name;
    f.type = ds::FieldType::String;
    f.size = size;
    f.lookup = ds::LookupDef{source, keyField, sourceKey, resultField};
    table->addLookupField(f);
}

void TDMDB::AddLookupFloatField(DataSet *table, const QString &name, const QString &displayFormat,
                                const QString &keyField, DataSet *source, const QString &sourceKey,
                                const QString &resultField)
{
    Field f;
    f.name = name;
    f.type = ds::FieldType::Double;
    f.displayFormat = displayFormat;
    f.lookup = ds::LookupDef{source, keyField, sourceKey, resultField};
    table->addLookupField(f);
}

// onItem, when given, is called for every table in items_, including the ones that are skipped, so
// a progress count can reach the total.
void TDMDB::OpenAllTables(const std::function<void(int, const QString &)> &onItem)
{
    auto define = [this](DataSet *t) { DefineTableFields(t, *FindTable(t->tableName())); };
    auto phones = [](DataSet *t) { setMask(t, {"telemovel", "telefone", "fax"}, PhoneMask); };
    auto enrolments = [this](DataSet *t) {
        setMask(t, {"data_adesao", "data_saida"}, DateMask);
        setFormat(t, "promocao", QStringLiteral("0.00 %"));
        setFormat(t, "divida", EuroFormat());
        setFormat(t, "total_pago", EuroFormat());
    };

    const QString id = QStringLiteral("id"), nome = QStringLiteral("nome"), divida = QStringLiteral("divida");
    for (int i = 0; i < items_.size(); ++i) {
        DataSet *t = items_[i];
        if (onItem)
            onItem(i, t->caption());
        // Tables without a connection, or marked not to open at start, are passed over.
        if (!t->connection() || !t->openAtStart())
            continue;
        if (t == ztUtilizadores || t == ztQuotasSocios) {
            // Fields fixed elsewhere: only opened, and a failure is recorded
            // without stopping the start-up.
            try {
                t->open();
            } catch (const std::exception &) {
                SetLastError(QStringLiteral("LigarTabelas"),
                             QStringLiteral("Impossível ligar tabela!\r\nNome: ") + t->name());
            }
            continue;
        }
        // Fields come from the schema definition of the table's own name before masks, formats and
        // lookups are applied, because those look the fields up by name.
        define(t);
        if (t == ztAssociacao) {
            phones(t);
            setMask(t, {"codigo_postal"}, PostalMask);
            setMask(t, {"nif"}, PhoneMask);
        } else if (t == ztSocio) {
            phones(t);
            setMask(t, {"codigo_postal"}, PostalMask);
            setMask(t, {"nif", "BICC"}, PhoneMask);
            // The bank account number is masked as 21 digits.
            setMask(t, {"NIB"}, QString(21, QLatin1Char('9')));
            setFormat(t, "divida", EuroFormat());
            AddLookupField(t, QStringLiteral("socio_tipo_nome"), 80, QStringLiteral("tipo_socio"), ztSocio_Tipo, id,
                           nome);
        } else if (t == ztModalidade_Socio) {
            enrolments(t);
            AddLookupField(t, QStringLiteral("codigo_interno"), 11, QStringLiteral("id_socio"), ztSocio, id,
                           QStringLiteral("codigo_interno"));
            AddLookupField(t, QStringLiteral("socio_nome"), 80, QStringLiteral("id_socio"), ztSocio, id, nome);
            // With the number, the NIF tells namesakes apart.
            AddLookupField(t, QStringLiteral("socio_nif"), 9, QStringLiteral("id_socio"), ztSocio, id,
                           QStringLiteral("nif"));
        } else if (t == ztSocio_Mod) {
            enrolments(t);
            AddLookupField(t, QStringLiteral("nome_modalidade"), 80, QStringLiteral("id_modalidade"), ztModalidade,
                           id, nome);
        } else if (t == ztEntidade) {
            phones(t);
            setMask(t, {"codigo_postal"}, PostalMask);
            setMask(t, {"nif"}, PhoneMask);
        } else if (t == ztEntidade_Docs) {
            setFormat(t, "montante_documento", EuroFormat(), Amount);
            setMask(t, {"data_emissao", "prazo_pagamento", "data_pagamento"}, DateMask);
            AttachDatePartsRule(*t, QStringLiteral("data_emissao"));
            AddLookupField(t, QStringLiteral("nome_entidade"), 80, QStringLiteral("id_entidade"), ztEntidade, id,
                           nome);
            AddLookupField(t, QStringLiteral("tipo_pagamento"), 80, QStringLiteral("id_pagamento_tipo"), ztPagTipo,
                           id, nome);
        } else if (t == ztSocio_Familiares) {
            // zQuerySocios is reopened with its fields cleared, so that they are taken from its
            // query, before the family lookups point at it. ztSocio_Fam, created right after this
            // table, relies on that reopening.
            zQuerySocios->close();
            zQuerySocios->setFields({});
            zQuerySocios->open();
            setFormat(zQuerySocios, "divida", EuroFormat());
            AddLookupField(t, nome, 80, QStringLiteral("id_agregado"), zQuerySocios, id, nome);
            AddLookupFloatField(t, divida, EuroFormat(), QStringLiteral("id_agregado"), zQuerySocios, id, divida);
        } else if (t == ztSocio_Fam) {
            AddLookupField(t, nome, 80, QStringLiteral("id_socio"), zQuerySocios, id, nome);
            AddLookupFloatField(t, divida, EuroFormat(), QStringLiteral("id_socio"), zQuerySocios, id, divida);
        } else if (t == ztReceitaDetalhes) {
            setFormat(t, "montante", EuroFormat(), Amount);
            setMask(t, {"data"}, DateMask);
            AttachDatePartsRule(*t, QStringLiteral("data"));
            AddLookupField(t, QStringLiteral("nome_tipo_receita"), 80, QStringLiteral("id_receita_tipo"),
                           ztReceitaTipo, id, nome);
        }
        // For every table other than the two only-opened ones, an open failure is not caught here
        // and propagates to the caller.
        t->open();
    }
}

// ---------------------------------------------------------------- services

bool TDMDB::ExecSQL(const QString &sql)
{
    // Returns false after recording the error when used alone. Inside a transaction it rethrows
    // instead, so the enclosing scope rolls back.
    try {
        _db.exec(sql);
        return true;
    } catch (const std::exception &) {
        SetLastError(QStringLiteral("SQL_EXECUTE"), QStringLiteral("Impossível executar Query!"));
        if (inTransaction())
            throw;
        return false;
    }
}

// Depth 0 starts a transaction; deeper levels set a savepoint named after the level. For example,
// at depth 1 the next scope is level 2 and runs SAVEPOINT scope_2.
int TDMDB::openScope()
{
    const int level = transactionDepth_ + 1;
    _db.exec(level == 1 ? QStringLiteral("START TRANSACTION")
                        : QStringLiteral("SAVEPOINT scope_") + QString::number(level));
    transactionDepth_ = level;
    return level;
}

// Only the innermost scope can close. A call for any other level does nothing.
void TDMDB::closeScope(int level, bool commit, const QList<ds::DataSet *> &touched)
{
    if (level != transactionDepth_)
        return; // an inner scope left open cannot happen with scopes on the stack
    const QString savepoint = QStringLiteral("scope_") + QString::number(level);
    if (commit) {
        _db.exec(level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
        transactionDepth_ = level - 1;
        return;
    }
    // The depth drops before the rollback is sent, so a failing ROLLBACK still leaves the count
    // matching the scopes that remain.
    transactionDepth_ = level - 1;
    try {
        _db.exec(level == 1 ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
    } catch (const std::exception &) {
        SetLastError(QStringLiteral("RunInTransaction"), QStringLiteral("ROLLBACK"));
    }
    // The table objects show the stored rows again: pending cached changes
    // and edits are dropped, and the rows the rules had removed come back.
    // Inside an outer action only what this scope touched is read again, so
    // the outer action's own pending work stays.
    QList<ds::DataSet *> tables = touched;
    // The whole transaction is undone, so the enrolment, dues and receipt tables, which rules may
    // have changed, are re-read as well.
    if (level == 1)
        for (ds::DataSet *t : {ztSocio_Mod, ztModalidade_Socio, ztQuotasSocios, ztRecibo})
            if (!tables.contains(t))
                tables << t;
    for (ds::DataSet *t : tables) {
        if (!t || !t->isActive())
            continue;
        try {
            if (t->isEditing())
                t->cancel();
            // Cached changes are dropped; otherwise the table reads its rows again.
            if (t->updatesPending())
                t->cancelUpdates();
            else
                t->refresh();
        } catch (...) {
            // What failed is told by the caller; the next re-read shows the rows.
        }
    }
}

// When already inside a transaction, every failure is rethrown, so the outermost call alone
// decides what to show and rolls everything back. When alone, it returns false after its own
// message, or silently when a rule refused or the connection was lost.
bool TDMDB::RunInTransaction(const std::function<void()> &work, const QString &failureText,
                             const QList<ds::DataSet *> &reread)
{
    const bool nested = inTransaction();
    QString reason;
    try {
        WriteScope scope(*this, reread);
        work();
        scope.commit();
        return true;
    } catch (const ds::AbortOperation &) {
        // A rule refused with its own message; nothing stays.
        if (nested)
            throw;
        return false;
    } catch (const WorkCancelled &) {
        // The user stopped the work; everything it wrote is rolled back.
        if (nested)
            throw;
        HideProgress();
        ShowMessageDialog(CancelledText(), MsgKind::Information, mbOK);
        return false;
    } catch (const ds::DbError &e) {
        if (nested)
            throw;
        // A lost server has been told once, in its own words.
        if (e.connectionLost())
            return false;
        // Only the database and other exception paths reach the error dialog below, with the
        // failureText followed by the reason.
        reason = e.message();
    } catch (const std::exception &e) {
        if (nested)
            throw;
        reason = QString::fromUtf8(e.what());
    }
    SetLastError(QStringLiteral("RunInTransaction"), reason);
    ShowMessageDialog(failureText + QStringLiteral("\r\n\r\n") + reason, MsgKind::Error, mbOK);
    return false;
}

bool TDMDB::DeleteRecord(ds::DataSet &t)
{
    // The delete question is asked only when a stored row is current: not for an empty table, and
    // not for a row still being inserted.
    if (t.isActive() && t.state() != ds::DataSet::State::Insert && !t.isEmpty()) {
        const auto questions = deleteQuestions_.constFind(&t);
        if (questions != deleteQuestions_.constEnd() && *questions && !(*questions)(t))
            return false;
    }
    return RunInTransaction(
        [&t]() {
            // The removal goes through cached updates so it can be applied and committed inside
            // the transaction. On any failure the cache is dropped and the table goes back to
            // direct mode before the rethrow.
            t.setCachedUpdates(true);
            try {
                t.cancel();
                t.remove();
                t.applyUpdates();
                t.commitUpdates();
            } catch (...) {
                t.cancelUpdates();
                t.setCachedUpdates(false);
                throw;
            }
            t.setCachedUpdates(false);
        },
        QStringLiteral("Não foi possível apagar o registo; nada foi apagado."), {&t});
}

// Only one progress exists at a time; a new one replaces and closes the previous one.
WorkProgress *TDMDB::ShowProgress(const QString &caption, int maximum, bool cancellable)
{
    HideProgress();
    progress_ = std::make_unique<WorkProgress>(caption, maximum, cancellable);
    return progress_.get();
}

void TDMDB::HideProgress() { progress_.reset(); }

void TDMDB::RefreshAllTables()
{
    for (DataSet *t : items_) {
        if (!t->isActive())
            continue;
        // Controls are turned back on even if the refresh throws, so a failed re-read does not
        // leave the windows frozen.
        t->disableControls();
        try {
            t->refresh();
        } catch (...) {
            t->enableControls();
            throw;
        }
        t->enableControls();
    }
}

void TDMDB::FlushAllTables()
{
    // Any open edit is posted and all cached changes are written before the table goes back to
    // direct mode. A failure stops the loop and propagates.
    for (DataSet *t : items_) {
        if (!t->isActive())
            continue;
        t->setCachedUpdates(true);
        if (t->isEditing())
            t->post();
        t->applyUpdates();
        t->commitUpdates();
        t->setCachedUpdates(false);
    }
}

// True for every due whose month and year are not after today. For example, in March 2026 (M=3,
// Y=2026), May 2025 passes the second clause, February 2025 passes the first, and April 2026 fails
// both.
QString FallenDueCondition()
{
    const QDate today = QDate::currentDate();
    const QString M = QString::number(today.month()), Y = QString::number(today.year());
    return QStringLiteral("((mes_num<=") + M + QStringLiteral(" AND ano<=") + Y + QStringLiteral(")") +
           QStringLiteral(" OR (mes_num>=") + M + QStringLiteral(" AND ano<") + Y + QStringLiteral("))");
}

// Nothing is read when the table is closed or no key changed.
void TDMDB::rereadRows(DataSet *t, const QString &keyField, const QVariantList &keys)
{
    if (!t->isActive() || keys.isEmpty())
        return;
    // Past a quarter of the rows held, one plain re-read costs less.
    if (keys.size() * 4 > t->rowCount())
        t->refresh();
    else
        t->refreshRows(keyField, keys);
}

void TDMDB::RecalculateAllDebts() { recalculateDebts(0); }

// An activity code of 0 or below does nothing here; only RecalculateAllDebts passes 0, meaning all
// activities.
void TDMDB::RecalculateActivityDebts(qint64 activity)
{
    if (activity > 0)
        recalculateDebts(activity);
}

void TDMDB::recalculateDebts(qint64 activity)
{
    // Scoped to one activity: its enrolments, and the members enrolled in it.
    const QString activityId = QString::number(activity);
    // For activity 7 the enrolment filter becomes "ms.id_modalidade=7 AND ", and the member
    // filters keep only members with an enrolment in activity 7. For activity 0 all three filters
    // are empty.
    const QString enrolmentScope = activity > 0 ? QStringLiteral("ms.id_modalidade=") + activityId + QStringLiteral(" AND ")
                                                : QString();
    const QString enrolledMembers =
        QStringLiteral("(SELECT id_socio FROM modalidade_socio WHERE id_modalidade=") + activityId + QLatin1Char(')');
    const QString memberSumScope =
        activity > 0 ? QStringLiteral(" AND id_socio IN ") + enrolledMembers : QString();
    const QString memberScope = activity > 0 ? QStringLiteral("s.id IN ") + enrolledMembers + QStringLiteral(" AND ")
                                             : QString();

    // Three steps: two for the enrolment re-reads and one for the members.
    ShowProgress(QStringLiteral("Actualização de Dívidas"), 3)->setText(QStringLiteral("Actualizando Dívidas..."));

    // Without an association there are no enrolments to add up.
    const QVariant assoc = ztAssociacao->isActive() ? ztAssociacao->value(QStringLiteral("id")) : QVariant();
    const qint64 assocId = assoc.isNull() ? 0 : assoc.toLongLong();

    // Set-based: every enrolment's fallen-due debt and paid total in one
    // pass over the dues, every member's debt in one pass over the
    // enrolments of the current association (the rule's SQL is debt_sums').
    // Only the rows whose stored value differs are written, and their ids
    // kept for the re-reads.
    using namespace debt_sums;
    QVariantList enrolments, members;
    try {
        // Inside an action that writes, part of it (a savepoint); alone, its
        // own transaction.
        WriteScope scope(*this);
        _db.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS recalc_enrolments, recalc_members"));
        // Only the enrolments whose stored debt or paid total differs from the computed one enter
        // the temporary table; <=> also compares NULLs, so a NULL stored value counts as
        // different.
        _db.exec(QStringLiteral("CREATE TEMPORARY TABLE recalc_enrolments (PRIMARY KEY (id)) ENGINE=MEMORY AS "
                                "SELECT ms.id, ") +
                 EnrolmentDebt() + QStringLiteral(" AS divida, ") + EnrolmentPaid() +
                 QStringLiteral(" AS total_pago FROM ") + EnrolmentDuesFrom(activity) + QStringLiteral(" WHERE ") +
                 enrolmentScope + QStringLiteral("(NOT (ms.divida <=> ") + EnrolmentDebt() +
                 QStringLiteral(") OR NOT (ms.total_pago <=> ") + EnrolmentPaid() + QStringLiteral("))"));
        _db.exec(QStringLiteral("UPDATE modalidade_socio ms JOIN recalc_enrolments r ON r.id=ms.id "
                                "SET ms.divida=r.divida, ms.total_pago=r.total_pago"));
        // Runs after the enrolment update, so each member's debt is summed from enrolments that
        // already hold their new values.
        _db.exec(QStringLiteral("CREATE TEMPORARY TABLE recalc_members (PRIMARY KEY (id)) ENGINE=MEMORY AS "
                                "SELECT s.id, ") +
                 MemberDebt() + QStringLiteral(" AS divida FROM ") +
                 MemberDebtsFrom(assocId, QStringLiteral("modalidade_socio"), memberSumScope) +
                 QStringLiteral(" WHERE ") + memberScope + QStringLiteral("NOT (s.divida <=> ") + MemberDebt() +
                 QStringLiteral(")"));
        _db.exec(QStringLiteral("UPDATE socio s JOIN recalc_members r ON r.id=s.id SET s.divida=r.divida"));
        // The changed ids are kept before the temporary tables are dropped; they decide what is
        // read again below.
        enrolments = firstColumn(_db, QStringLiteral("SELECT id FROM recalc_enrolments"));
        members = firstColumn(_db, QStringLiteral("SELECT id FROM recalc_members"));
        _db.exec(QStringLiteral("DROP TEMPORARY TABLE recalc_enrolments, recalc_members"));
        scope.commit();
    } catch (const std::exception &) {
        // Nothing half-done stays: the stored debts are as they were, and
        // the next recomputation (or start) puts them right. Inside an
        // action, that action fails with it.
        try {
            _db.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS recalc_enrolments, recalc_members"));
        } catch (const std::exception &) {
        }
        SetLastError(QStringLiteral("RecalculateAllDebts"), QStringLiteral("Impossível executar Query!"));
        // Outside a transaction the failure ends here, recorded only, and the empty id lists make
        // the re-reads below do nothing.
        if (inTransaction()) {
            HideProgress();
            throw;
        }
    }

    try {
        rereadRows(ztModalidade_Socio, QStringLiteral("id"), enrolments);
        rereadRows(ztSocio_Mod, QStringLiteral("id"), enrolments);
        // Advances past the two enrolment re-reads.
        if (progress_)
            progress_->setValue(progress_->value() + 2);
        rereadRows(ztSocio, QStringLiteral("id"), members);
        if (progress_)
            progress_->step();
        rereadRows(zQuerySocios, QStringLiteral("id"), members);
        // The family lists show debts from zQuerySocios; they are short.
        if (!members.isEmpty())
            for (DataSet *t : {ztSocio_Familiares, ztSocio_Fam})
                if (t->isActive())
                    t->refresh();
    } catch (...) {
        HideProgress();
        throw;
    }
    HideProgress();
    TrimMemory();
}

// The tables are refreshed and any pending changes flushed before the maintenance statement runs.
// All tables are then closed before the connection itself.
void TDMDB::Shutdown()
{
    if (_db.isOpen()) {
        RefreshAllTables();
        FlushAllTables();
        // ExecSQL records a failure without throwing here, since no transaction is open, so
        // shutdown goes on to close the tables.
        ExecSQL(QStringLiteral("OPTIMIZE TABLE associacao, associacao_cargos, emails,entidade, entidade_documentos, "
                               "gmail_account, modalidade,modalidade_socio, pagamento_opcao, pagamento_tipo,"
                               "quotas_socios, recibo_header, socio, socio_tipo, utilizadores"));
    }
    for (DataSet *t : items_)
        t->close();
    zQuery->close();
    zQuerySocios->close();
    _db.close();
}
