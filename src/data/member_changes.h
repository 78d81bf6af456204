#pragma once
// The log of changes to a member's personal fields (`socio_alteracao`): who
// changed which field when, with the value before and after. A save of the
// member table object writes it through its rules (MemberChangeRecorder);
// the set-based import of members writes it with one statement per field
// (RecordImportedMemberChanges). A new member gets one row "criado" without
// values, so the log also says who entered the member and when.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDMDB;
namespace ds {
class Connection;
class DataSet;
} // namespace ds

// The field of the row that says the member was entered.
inline constexpr const char *MemberCreatedField = "criado";

// The member's personal fields whose changes are logged, in the form's order.
const QStringList &WatchedMemberFields();
bool IsWatchedMemberField(const QString &field);
// What the log's readers call a field: "Nome", "N.I.F", "Data de
// nascimento", "Registo criado"; an unknown field as it is named.
QString MemberFieldCaption(const QString &field);

// A value of a watched field as the log keeps it: dates as dd/MM/yyyy, the
// yes/no consents as "Sim"/"Não", numbers in digits, texts as they are;
// a null or empty value gives a null text.
QString MemberChangeValueText(const QString &field, const QVariant &value);

struct MemberChange {
    qint64 id = 0;
    qint64 member = 0;
    QDateTime when;
    QString user;
    QString field;  // a watched field, or MemberCreatedField
    QString before; // empty: nothing (or cleared)
    QString after;
};

// A member's logged changes, newest first.
QList<MemberChange> MemberChanges(TDMDB &dm, qint64 member);

// Empties the values before and after of every logged change of the member
// (its data erased: the log keeps who changed which field when). The number
// of rows touched.
int ClearMemberChangeValues(TDMDB &dm, qint64 member);

// What one save of the member table object changes, noted before the row is
// written and logged after, so the log rows go in the save's transaction
// and a save the server refuses logs nothing. The member rules hold one.
class MemberChangeRecorder {
public:
    // Before the save (the last step of the before-save rule): the watched
    // fields this edit changes, each with the value stored before; for a
    // new member, that it is new.
    void noteSave(TDMDB &dm, const ds::DataSet &members);
    // After the save: one row per change noted (a new member: "criado"),
    // by ProgramUser(). What was noted is used once.
    void recordSave(TDMDB &dm, const ds::DataSet &members);

private:
    struct Noted {
        QString field;
        QString before;
        QString after;
    };
    bool noted_ = false;
    bool created_ = false;
    qint64 member_ = 0;
    QList<Noted> changes_;
};

// A watched field as an import gives it, in SQL over the import's rows
// (alias r): the value it stores and the condition that it gives one.
struct ImportedMemberField {
    QString field;
    QString value; // e.g. "r.v3"
    QString given; // e.g. "r.a3 = 1"
};

// Before an import updates stored members from a table of rows: logs, with
// one INSERT … SELECT per watched field among `fields`, every stored member
// (alias s) whose field the import changes. `rows` is the rows' table with
// its alias r ("import_rows r"), `match` ties a row to its member
// ("r.id = s.id AND r.is_new = 0"). The number of rows logged.
int RecordImportedMemberChanges(ds::Connection &db, const QString &rows, const QString &match,
                                const QList<ImportedMemberField> &fields, const QString &user);
// Logs that the members were entered (one "criado" row each), in one
// statement.
void RecordMembersCreated(ds::Connection &db, const QList<qint64> &members, const QString &user);
