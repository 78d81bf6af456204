#pragma once
// The register of direct-debit mandates (autorizações de débito, ADC): per
// member, who pays (the member, a parent, the family's payer), from which
// account, under which reference, signed when, recurrent or one-off, and
// whether it was revoked or has served a collection. A member may have had
// several over time; at most one is active. Each function reads and writes
// with its own statements; writes are one transaction each.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlQuery;
class TDMDB;

inline constexpr const char *MandateRecurrent = "RCUR";
inline constexpr const char *MandateOneOff = "OOFF";

struct Mandate {
    qint64 id = 0; // 0 for one not stored yet
    qint64 member = 0;
    QString debtorName;
    QString iban; // compact, capitals
    QString bic;  // empty when not known
    QString reference;
    QDate signedOn; // null when the signed form has not come back
    QString type = MandateRecurrent;
    QDate revokedOn;       // null while active
    bool used = false;     // has served a confirmed collection
    QString collectedIban; // the account of its last confirmed collection
    QString collectedBic;
    bool active() const { return revokedOn.isNull(); }
};

// The mandate's columns as a SELECT lists them (each after `alias.` when
// given), and a mandate read back from the first twelve values of a row so
// selected.
QString MandateSelectList(const QString &alias = QString());
Mandate MandateFromRow(const QSqlQuery &q);

// The member's mandates, the active one first, then the newest.
QList<Mandate> MemberMandates(TDMDB &dm, qint64 member);
std::optional<Mandate> FindMandate(TDMDB &dm, qint64 id);
// The member's active mandate, if any.
std::optional<Mandate> ActiveMandate(TDMDB &dm, qint64 member);

// A new mandate for the member, not stored: the member's name as debtor,
// the next free reference "<codigo_interno>-<n>" (the member's id when it
// has no codigo_interno), recurrent, signed today; from the member's NIB,
// when it has a valid one, the IBAN "PT50" + NIB.
Mandate NewMandate(TDMDB &dm, qint64 member, const QDate &today = QDate::currentDate());

// What stops the mandate from being stored, one Portuguese line each: no
// debtor name, an IBAN or BIC that fails its check, a reference that is
// badly formed or already another mandate's, the reference of a mandate
// that has served a collection changed, a signature date in the future, an unknown type, a second active mandate
// of the member. Empty when it can be stored.
QStringList MandateProblems(TDMDB &dm, const Mandate &m, const QDate &today = QDate::currentDate());

// Stores the mandate (new when id is 0) after MandateProblems, in one
// transaction; returns its id, or 0 with `problems` filled when refused.
// Throws ds::DbError when the database fails.
qint64 SaveMandate(TDMDB &dm, const Mandate &m, QStringList *problems);
// Revokes the mandate on `on`; it serves no collection made after.
void RevokeMandate(TDMDB &dm, qint64 id, const QDate &on);
// Deletes a mandate that never served a collection; false (nothing done)
// for one that did or is in a collection.
bool DeleteMandate(TDMDB &dm, qint64 id);

// Mandates imported from a `;`-separated UTF-8 file whose first line is
// codigo_interno;nome_devedor;iban;bic;referencia;data_assinatura;tipo
// (tipo RCUR or OOFF, the date as AAAA-MM-DD). Every line is checked as
// MandateProblems checks a mandate typed in (a member found by its
// codigo_interno; two lines of the file for one member, or one reference
// twice, refused); the good lines are stored in one transaction.
struct MandateImport {
    int stored = 0;
    QStringList refused; // "Linha 4: <reason>", in file order
    QString error;       // the file could not be read or has the wrong header; nothing stored
    bool allStored() const { return error.isEmpty() && refused.isEmpty(); }
};
MandateImport ImportMandates(TDMDB &dm, const QString &file, const QDate &today = QDate::currentDate());
