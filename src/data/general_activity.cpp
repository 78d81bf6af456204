// The association's general activity and the facts the rules need about
// the register, read from the database rather than from the table objects
// windows filter and move.
#include "data/data_module.h"

#include <QDate>
#include <QSqlQuery>

namespace {

QVariant single(ds::Connection &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = db.exec(sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

qint64 TDMDB::CurrentAssociationId()
{
    // The association's record is one row; while it is being typed its key
    // is the stored one (a new record has none yet).
    if (ztAssociacao->isActive() && !ztAssociacao->isEmpty() && !ztAssociacao->isBlank(QStringLiteral("id")))
        return ztAssociacao->value(QStringLiteral("id")).toLongLong();
    return single(_db, QStringLiteral("SELECT MIN(id) FROM associacao"), {}).toLongLong();
}

int TDMDB::ActivityCount()
{
    return single(_db, QStringLiteral("SELECT COUNT(*) FROM modalidade WHERE id_assoc = ?"), {CurrentAssociationId()})
        .toInt();
}

QList<QPair<qint64, QString>> TDMDB::ActivityList()
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery q = _db.exec(QStringLiteral("SELECT id, nome FROM modalidade WHERE id_assoc = ? ORDER BY id"),
                           {CurrentAssociationId()});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

qint64 TDMDB::GeneralActivityId()
{
    return single(_db, QStringLiteral("SELECT MIN(id) FROM modalidade WHERE id_assoc = ? AND nome = ?"),
                  {CurrentAssociationId(), QString::fromLatin1(GeneralActivity)})
        .toLongLong();
}

bool TDMDB::EnsureGeneralActivity()
{
    const qint64 assoc = CurrentAssociationId();
    if (assoc <= 0 || ActivityCount() > 0)
        return false;
    _db.exec(QStringLiteral("INSERT INTO modalidade (id_assoc, nome, nome_responsavel) VALUES (?, ?, ?)"),
             {assoc, QString::fromLatin1(GeneralActivity), QStringLiteral("DESCONHECIDO")});
    if (ztModalidade->isActive()) {
        if (ztModalidade->isEditing())
            ztModalidade->cancel();
        ztModalidade->refresh();
    }
    return true;
}

void TDMDB::EnrolInGeneralActivity(qint64 member)
{
    if (member <= 0)
        return;
    // The member's enrolments held in memory (all of them, whatever a
    // filter shows) answer the common case of a member saved again without
    // a statement; otherwise one statement finds the general activity, looks
    // for the enrolment and makes it when missing.
    if (ztSocio_Mod->isActive() &&
        ztSocio_Mod->holdsRow({QStringLiteral("id_socio"), QStringLiteral("nome_modalidade")},
                              {member, QString::fromLatin1(GeneralActivity)}))
        return;
    EnrolInGeneralActivity(QList<qint64>{member});
}

void TDMDB::EnrolInGeneralActivity(const QList<qint64> &members)
{
    QStringList ids;
    for (qint64 member : members)
        if (member > 0)
            ids << QString::number(member);
    if (ids.isEmpty())
        return;
    // One statement finds the general activity and enrols those of the
    // members who are not enrolled in it yet.
    QSqlQuery q = _db.exec(
        QStringLiteral("INSERT INTO modalidade_socio (id_assoc, id_modalidade, id_socio, data_adesao, promocao, "
                       "divida, total_pago) SELECT m.id_assoc, m.id, s.id, ?, 0, 0, 0 FROM modalidade m JOIN socio s "
                       "ON s.id IN (") +
            ids.join(QLatin1Char(',')) +
            QStringLiteral(") WHERE m.id = (SELECT MIN(g.id) FROM modalidade g WHERE g.id_assoc = ? AND g.nome = ?) "
                           "AND NOT EXISTS (SELECT 1 FROM modalidade_socio e WHERE e.id_socio = s.id AND "
                           "e.id_modalidade = m.id)"),
        {QDate::currentDate(), CurrentAssociationId(), QString::fromLatin1(GeneralActivity)});
    if (q.numRowsAffected() <= 0)
        return;
    for (ds::DataSet *t : {ztSocio_Mod, ztModalidade_Socio})
        if (t->isActive() && !t->isEditing())
            t->refresh();
}

bool TDMDB::ShowRow(ds::DataSet &t, const QVariant &id)
{
    if (!t.isActive() || !id.isValid() || id.isNull())
        return false;
    if (t.locate(QStringLiteral("id"), id))
        return true;
    if (!t.filtered())
        return false;
    // The row is chosen by the user now: a search left on the table object
    // gives way to it.
    t.setFiltered(false);
    return t.locate(QStringLiteral("id"), id);
}
