#pragma once
// The data module: the one connection, every shared table object, the
// query objects, the in-memory payment-board table, the flags, the services
// and (through the rules_*.cpp files) the save and delete rules.
#include "platform/dataset/connection.h"
#include "platform/dataset/dataset.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class WorkProgress;
struct TableDef;

class TDMDB : public QObject {
    Q_OBJECT
public:
    // Creation: cuts the trace log when above 1 MiB, starts the trace, sets
    // BackupOnExit and DebtRecalcSuspended.
    explicit TDMDB(QObject *parent = nullptr);
    ~TDMDB() override;

    static constexpr const char *GeneralActivity = "MODALIDADE GERAL";

    ds::Connection _db;

    // Table objects, in the module's order.
    ds::DataSet *ztAssociacao, *ztSocio_Tipo, *ztSocio, *ztPagTipo, *ztPagOpcao, *ztUtilizadores, *ztModalidade,
        *ztEmails, *ztModalidade_Socio, *ztSocio_Mod, *ztRecibo, *ztQuotasSocios, *ztGmailAccount, *ztAssoc_Cargos,
        *ztEntidade, *ztEntidade_Docs, *ztSocio_Familiares, *ztSocio_Fam, *ztReceitaTipo, *ztReceitaDetalhes;
    // Query objects and the in-memory table.
    ds::DataSet *zQuery, *zQuerySocios, *RxQuadroContas;

    // The table objects in the module's order (what start-up opens).
    const QList<ds::DataSet *> &items() const { return items_; }
    ds::DataSet *table(const QString &name) const;

    // Flags.
    bool DebtRecalcSuspended = true;
    bool BackupOnExit = true;
    bool FirstActivation = false;
    // While false, changing montante, total_pago or desconto of a due does
    // not recompute its totals (the dues windows detach it during bulk work).
    bool DueTotalsRuleAttached = true;
    // Name of the activity row when its edit began (protects the general
    // activity).
    QString RememberedActivityName;

    // --- set-up (start-up)
    // Defines the stored fields of a table object as the table's columns.
    void DefineTableFields(ds::DataSet *table, const TableDef &def);
    void AddLookupField(ds::DataSet *table, const QString &name, int size, const QString &keyField,
                        ds::DataSet *source, const QString &sourceKey, const QString &resultField);
    void AddLookupFloatField(ds::DataSet *table, const QString &name, const QString &displayFormat,
                             const QString &keyField, ds::DataSet *source, const QString &sourceKey,
                             const QString &resultField);
    // Sets up and opens every table object in order; `onItem` is told each
    // caption before its table object is opened (status line and progress).
    void OpenAllTables(const std::function<void(int index, const QString &caption)> &onItem = {});

    // --- register facts read with their own queries, so no filter, sort
    // or current row a window left on a table object changes them
    // (general_activity.cpp)
    // The id of the association being kept (the stored one when the record
    // is being typed), 0 when there is none.
    qint64 CurrentAssociationId();
    // Activities stored for the association.
    int ActivityCount();
    // The id of the association's general activity, 0 when there is none.
    qint64 GeneralActivityId();
    // The association's activities (id, name) in the order they were made.
    QList<QPair<qint64, QString>> ActivityList();
    // Makes the general activity when the association has no activity at
    // all (its first save); true when it was made.
    bool EnsureGeneralActivity();
    // Enrols the member in the general activity unless already enrolled.
    void EnrolInGeneralActivity(qint64 member);
    // The same for many members at once, in one statement.
    void EnrolInGeneralActivity(const QList<qint64> &members);
    // Moves `t` to the row with this id, lifting a filter a window left on
    // it when that filter hides the row. False when no such row is held.
    static bool ShowRow(ds::DataSet &t, const QVariant &id);

    // --- services
    // Runs one statement. Outside a transaction a failure is recorded for
    // the error report and answered false; inside one it is thrown, so the
    // action it belongs to is rolled back instead of committed half done.
    bool ExecSQL(const QString &sql);
    // The progress of the module's long work (shown when the program
    // installed its window): one at a time, until HideProgress. Work that
    // can be undone is `cancellable`.
    WorkProgress *ShowProgress(const QString &caption, int maximum, bool cancellable = false);
    void HideProgress();
    // The progress shown; null when none is.
    WorkProgress *progress() const { return progress_.get(); }
    void RefreshAllTables();
    void FlushAllTables();
    void RecalculateAllDebts();
    // The same for the enrolments of one activity and the members enrolled
    // in it: after work that changed only that activity's dues.
    void RecalculateActivityDebts(qint64 activity);
    void RecalculateEnrolmentDebt(ds::DataSet &dues);
    void RecalculateDueTotals(ds::DataSet &dues);

    // Runs `work` inside one WriteScope: what it writes is committed
    // together, or, when it throws, rolled back. After a failure the table
    // objects in `reread` (and those the rules touch) are read again, so
    // they show what is stored, the user is told `failureText` with the
    // reason, and false is returned. A rule that refused with its own
    // message (ds::Abort) rolls back without a second message; work the
    // user cancelled (WorkCancelled) rolls back, closes the progress shown
    // and says "Operação cancelada; nada foi alterado.". Inside
    // another transaction `work` runs as a savepoint of it; its failure is
    // rolled back to that savepoint and thrown on, so the outer action
    // fails as a whole.
    bool RunInTransaction(const std::function<void()> &work, const QString &failureText,
                          const QList<ds::DataSet *> &reread = {});
    bool inTransaction() const { return transactionDepth_ > 0; }
    // Deletes the current row of `t` (its delete rules included) as one
    // cached operation inside one transaction: the row, and whatever its
    // rules delete with it, go together or not at all. The questions the
    // rules ask (SetDeleteQuestions) come first, before anything is opened;
    // a question answered so that nothing may go cancels the deletion.
    bool DeleteRecord(ds::DataSet &t);
    using DeleteQuestions = std::function<bool(ds::DataSet &)>;
    void SetDeleteQuestions(ds::DataSet *t, DeleteQuestions questions) { deleteQuestions_[t] = std::move(questions); }

    // The data module's part of the program's end: re-read, store, optimise
    // and close. The exit backup and the server stop follow (app).
    void Shutdown();

private:
    ds::DataSet *make(const QString &name, const QString &table, const QString &caption);
    // Re-reads the rows of `t` whose `keyField` is one of `keys`, or all of
    // them when that is most of them.
    // Every debt, or (activity > 0) those one activity's dues make up.
    void recalculateDebts(qint64 activity);
    void rereadRows(ds::DataSet *t, const QString &keyField, const QVariantList &keys);
    void installRules();
    // The transaction steps of WriteScope: open answers the scope's level
    // (1 for the transaction, more for savepoints); close commits or rolls
    // that level back, and after a rollback re-reads `touched` (and, for the
    // whole transaction, the enrolment, dues and receipt table objects).
    friend class WriteScope;
    int openScope();
    void closeScope(int level, bool commit, const QList<ds::DataSet *> &touched);

    QList<ds::DataSet *> items_;
    QHash<ds::DataSet *, DeleteQuestions> deleteQuestions_;
    std::unique_ptr<WorkProgress> progress_;
    int transactionDepth_ = 0;
};

// The dues that have fallen due today: every due of an earlier year and this
// year's up to this month (SQL condition on `mes_num` and `ano`).
QString FallenDueCondition();

// The program's one data module (null before it is created).
TDMDB *DM();
