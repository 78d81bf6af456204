/*
 * Works out when a backup copy was made and builds the Portuguese texts shown before a restore.
 * BackupCopyDate tells an archive from a plain dump by the zip signature. For an archive it takes
 * the newest .sql entry's time; for a dump it takes the completion line the dump tool writes at
 * the end. Either way it falls back on the file's last change. RestoreQuestion and RestorePreview
 * share two helpers: copyMade turns that date into a phrase, and replaced lists the current
 * counts. They differ only in the verb and the closing sentence.
 */
#include "maintenance/restore_question.h"

#include "platform/archive/zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The dump tool ends its file with "-- Dump completed on 2026-12-13 18:05:02".
QDateTime dumpCompleted(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the last 512 bytes are read, since the completion line is at the end; a 2000-byte file
    // is read from byte 1488, and a file shorter than 512 bytes is read whole.
    f.seek(std::max<qint64>(0, f.size() - 512));
    static const QRegularExpression completed(
        QStringLiteral("-- Dump completed on (\\d{4}-\\d{2}-\\d{2})\\s+(\\d{1,2}):(\\d{2}):(\\d{2})"));
    // Latin-1 is enough because the line and its digits are ASCII; no match gives an invalid time,
    // so the caller falls back on the file date.
    const QRegularExpressionMatch m = completed.match(QString::fromLatin1(f.readAll()));
    if (!m.hasMatch())
        return {};
    // An impossible date such as month 13 gives an invalid QDate and so an invalid QDateTime,
    // which also leads to the fallback.
    return QDateTime(QDate::fromString(m.captured(1), Qt::ISODate),
                     QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()));
}

// When the newest dump inside an archive was put there.
QDateTime archivedDump(const QString &file)
{
    QList<ZipEntry> entries;
    // An archive whose entries cannot be listed gives an invalid time, so BackupCopyDate uses the
    // file's last change.
    if (!ListZipEntries(file, &entries))
        return {};
    QDateTime newest;
    // Only files ending in .sql (any case) with a valid time count; of those the latest time wins,
    // and an archive with none gives an invalid time.
    for (const ZipEntry &e : std::as_const(entries))
        if (!e.isFolder && e.name.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive) && e.modified.isValid() &&
            (!newest.isValid() || e.modified > newest))
            newest = e.modified;
    return newest;
}

bool isZip(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened or is shorter than four bytes is not taken as an archive and
    // goes to the dump reading instead.
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

QString counted(qlonglong n, const char *one, const char *many)
{
    // The Portugal Portuguese locale groups the digits of large counts; the singular word is used
    // only for exactly 1, so 0 reads as "0 sócios".
    const QString number = QLocale(QLocale::Portuguese, QLocale::Portugal).toString(n);
    return number + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace

QDateTime BackupCopyDate(const QString &file)
{
    const QDateTime made = isZip(file) ? archivedDump(file) : dumpCompleted(file);
    // Whichever way the copy's own date could not be read, the file's last modification time
    // stands in.
    return made.isValid() ? made : QFileInfo(file).lastModified();
}

namespace {

QString copyMade(const QDateTime &made)
{
    // An invalid date, which BackupCopyDate returns only when even the file time is unknown,
    // becomes "de data desconhecida".
    return made.isValid() ? QStringLiteral("feita em ") + made.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm"))
                          : QStringLiteral("de data desconhecida");
}

// What a restore replaces, as a sentence ending in '.'.
QString replaced(const std::optional<RegisterCounts> &now, const QString &verb)
{
    // `verb` separates the question ("serão") from the preview ("seriam"); without counts the
    // sentence ends right after "cópia".
    return QStringLiteral("Todos os dados actuais %1 substituídos pelos da cópia").arg(verb) +
           (now ? QStringLiteral(": ") + counted(now->members, "sócio", "sócios") + QStringLiteral(", ") +
                      counted(now->activities, "modalidade", "modalidades") + QStringLiteral(", ") +
                      counted(now->dues, "quota", "quotas") + QStringLiteral(" e ") +
                      counted(now->receipts, "recibo", "recibos") +
                      QStringLiteral(", com a associação, os utilizadores e o correio")
                : QString()) +
           QStringLiteral(".");
}

} // namespace

QString RestoreQuestion(const QString &file, const QDateTime &made, const std::optional<RegisterCounts> &now)
{
    // Only the file name is shown, not its folder; the CR LF pairs are the line breaks of the
    // message box.
    return QStringLiteral("Deseja restaurar a cópia \"%1\", %2?\r\n\r\n").arg(QFileInfo(file).fileName(), copyMade(made)) +
           replaced(now, QStringLiteral("serão")) +
           QStringLiteral("\r\nAntes disso, os dados actuais são guardados numa cópia \"antes_restauro_…\" "
                          "na pasta de backups.");
}

QString RestorePreview(const QString &file, const QDateTime &made, const std::optional<RegisterCounts> &now)
{
    // Same pieces as the question, but it ends by telling the user that nothing changed and that
    // --confirmar is needed to go ahead.
    return QStringLiteral("A cópia \"%1\", %2, substituiria o registo.\r\n").arg(QFileInfo(file).fileName(), copyMade(made)) +
           replaced(now, QStringLiteral("seriam")) +
           QStringLiteral("\r\nNada foi alterado. Para restaurar, repita o comando com --confirmar (antes, os dados "
                          "actuais são guardados numa cópia \"antes_restauro_…\" na pasta de backups).");
}
