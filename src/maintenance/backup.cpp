#include "maintenance/backup.h"
#include "maintenance/backup_passphrase.h"
#include "maintenance/dump_check.h"
#include "maintenance/restore_question.h"

#include "data/data_module.h"
#include "data/register_counts.h"
#include "data/schema.h"
#include "data/schema_upgrade.h"
#include "platform/archive/zip_archive.h"
#include "platform/busy_cursor.h"
#include "platform/file_lock.h"
#include "platform/globals.h"
#include "platform/prompt/progress.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const QString BackupFailText = QStringLiteral("Impossível executar Script de Backup!");
const QString RestoreFailText = QStringLiteral("Impossível executar Script de Recuperação!");

struct Outcome {
    bool ok = false;
    QString detail;               // why it failed
    bool reachedDatabase = false; // the client ran, so the database may have changed
    bool cancelled = false;       // the user stopped it ("Cancelar")
};

// The progress of an on-demand backup or restore: a line saying what runs
// now and a bar (busy while the length of the work is unknown). Shown when
// wanted and the program installed its progress window. `cancellable`: the
// user may stop it while nothing is replaced yet.
class Progress {
public:
    Progress(bool visible, const QString &caption, bool cancellable = false)
    {
        if (visible)
            work_ = std::make_unique<WorkProgress>(caption, 0, cancellable);
    }
    // A new step; maximum 0 shows a busy bar.
    void step(const QString &text, int maximum)
    {
        if (!work_)
            return;
        work_->setText(text);
        work_->setMaximum(maximum);
        work_->setValue(0);
    }
    void setValue(int value)
    {
        if (work_ && work_->value() != value)
            work_->setValue(value);
    }
    WorkProgress *work() const { return work_.get(); }

private:
    std::unique_ptr<WorkProgress> work_;
};

constexpr int ProgressSteps = 1000;

QProcessEnvironment toolEnvironment(const QString &password)
{
    // The password travels in the child's environment only, never on a
    // command line other users could read.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), password);
    return env;
}

QString toolFailure(QProcess &p, const QString &said)
{
    if (!said.isEmpty())
        return said;
    if (p.exitStatus() != QProcess::NormalExit)
        return p.errorString();
    return QStringLiteral("exit code %1").arg(p.exitCode());
}

void warn(const QString &title, const QString &detail)
{
    ShowMessageDialog(detail.isEmpty() ? title : title + QStringLiteral("\r\n") + detail, MsgKind::Warning, mbOK);
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString changeExtension(const QString &file, const QString &extension)
{
    const QFileInfo info(file);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + extension);
}

// Dumps the database into the archive named after `dump` with ".zip" (the
// dump itself is never staged on disk). The archive replaces an older one of
// that name only when the dump worked.
Outcome dumpDatabase(const QString &host, const QString &user, const QString &dump, const QString &tools,
                     const QString &database, const QString &password, const QByteArray &passphrase,
                     QString *archive = nullptr, WorkProgress *stoppable = nullptr)
{
    QDir().mkpath(QFileInfo(dump).absolutePath());
    Outcome outcome;

    // One consistent snapshot over the local socket the option file names,
    // without protocol compression.
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(password));
    p.start(withSlash(tools) + QStringLiteral("mysqldump"),
            {QStringLiteral("--defaults-file=") + ServerIniPath(), QStringLiteral("-h"), host, QStringLiteral("-R"),
             QStringLiteral("--single-transaction"), QStringLiteral("-u"), user, database});
    if (!p.waitForStarted(30000)) {
        outcome.detail = p.errorString();
        return outcome;
    }

    qint64 total = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    ZipWriter zip;
    const QString name = zip.PrepareNewZip(changeExtension(dump, QStringLiteral(".zip")));
    zip.setPassphrase(passphrase); // empty: a plain archive
    zip.AddStream(QFileInfo(dump).fileName(), [&](char *data, qint64 size, QString *error) -> qint64 {
        for (;;) {
            if (sinceEvents.elapsed() > 100) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                sinceEvents.restart();
            }
            // "Cancelar": the archive is not completed, so none is left.
            if (stoppable && stoppable->cancelled()) {
                outcome.cancelled = true;
                *error = CancelledText();
                return -1;
            }
            if (p.bytesAvailable() > 0) {
                const qint64 n = p.read(data, size);
                total += std::max<qint64>(n, 0);
                return n;
            }
            if (p.state() == QProcess::NotRunning) {
                // The end of the dump: only a complete one is archived.
                const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
                if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                    *error = toolFailure(p, said);
                    return -1;
                }
                if (total == 0) {
                    *error = QStringLiteral("O ficheiro de backup ficou vazio.");
                    return -1;
                }
                return 0;
            }
            p.waitForReadyRead(50);
        }
    });
    const bool zipped = zip.commit();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (!zipped) {
        outcome.detail = zip.errorString();
        return outcome;
    }
    if (archive)
        *archive = name;
    outcome.ok = true;
    return outcome;
}

// Feeds `script` to the server's client and waits for it to end, letting
// window events run and advancing the progress with the bytes sent. Checks
// the client's exit status.
Outcome runClient(const QString &host, const QString &user, const QString &script, const QString &tools,
                  const QString &database, const QString &password, Progress &progress,
                  const QByteArray &trailer = QByteArray())
{
    Outcome outcome;
    QFile in(script);
    if (!in.open(QIODevice::ReadOnly)) {
        outcome.detail = QStringLiteral("%1: %2").arg(script, in.errorString());
        return outcome;
    }
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(password));
    p.setStandardOutputFile(QProcess::nullDevice());
    // In its sandbox the client runs no shell command and touches no file,
    // whatever the dump holds.
    p.start(withSlash(tools) + QStringLiteral("mysql"),
            {QStringLiteral("--defaults-file=") + ServerIniPath(), QStringLiteral("--sandbox"), QStringLiteral("-h"),
             host, QStringLiteral("-u"), user, database});
    if (!p.waitForStarted(30000)) {
        outcome.detail = p.errorString();
        return outcome;
    }
    outcome.reachedDatabase = true;

    const qint64 size = std::max<qint64>(in.size(), 1);
    qint64 sent = 0;
    bool inputClosed = false;
    QByteArray errors;
    while (p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!inputClosed && p.bytesToWrite() < (1 << 20)) {
            QByteArray chunk = in.read(256 * 1024);
            if (in.atEnd() && !chunk.isEmpty() && !trailer.isEmpty())
                chunk += QByteArrayLiteral("\n") + trailer;
            if (chunk.isEmpty()) {
                p.closeWriteChannel();
                inputClosed = true;
            } else {
                p.write(chunk);
                sent += chunk.size();
                progress.setValue(int(sent * ProgressSteps / size));
            }
        }
        if (p.bytesToWrite() > 0)
            p.waitForBytesWritten(50);
        else
            p.waitForFinished(50);
        errors += p.readAllStandardError();
    }
    errors += p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        outcome.detail = toolFailure(p, QString::fromLocal8Bit(errors).trimmed());
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}

// The dump to apply from an archive: the entry named like the archive with
// ".sql", else its only .sql entry. Empty when there is none.
QString dumpEntry(const QString &archive, const QList<ZipEntry> &entries)
{
    const QString expected = changeExtension(QFileInfo(archive).fileName(), QStringLiteral(".sql"));
    QStringList dumps;
    for (const ZipEntry &e : entries) {
        if (e.name == expected)
            return e.name;
        if (!e.isFolder && e.name.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
            dumps << e.name;
    }
    return dumps.size() == 1 ? dumps.first() : QString();
}

// A zip archive is known by its first bytes, whatever its name says.
bool isZipArchive(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

// The dump is applied only when it is a complete dump of this program's
// database made by the dump tool.
Outcome checkedClient(const QString &host, const QString &user, const QString &dump, const QString &tools,
                      const QString &database, const QString &password, Progress &progress)
{
    const DumpCheck check = CheckDumpFile(dump);
    if (!check.ok)
        return Outcome{false, check.reason, false};
    // A copy made by an earlier version lacks the tables added since: what
    // they hold now belongs to the register being replaced, so they go in
    // the same run, and the upgrade that follows every restore makes them
    // again, empty.
    QByteArray trailer;
    for (const TableDef &t : SchemaTables())
        if (!check.tables.contains(t.name))
            trailer += "DROP TABLE IF EXISTS `" + t.name.toUtf8() + "`;\n";
    return runClient(host, user, dump, tools, database, password, progress, trailer);
}

// Applies a dump, or the dump inside an archive. The archive's entries are
// all checked before anything is extracted; the extracted dump lives in a
// temporary folder beside the archive (so a file of the same name there is
// never overwritten) and is removed with it.
Outcome applyFile(const QString &host, const QString &user, const QString &file, const QString &tools,
                  const QString &database, const QString &password, const QByteArray &passphrase,
                  Progress &progress)
{
    if (!isZipArchive(file))
        return checkedClient(host, user, file, tools, database, password, progress);

    Outcome outcome;
    QList<ZipEntry> entries;
    if (!ListZipEntries(file, &entries, &outcome.detail))
        return outcome;
    for (const ZipEntry &e : std::as_const(entries))
        if (!IsSafeZipEntry(e)) {
            outcome.detail = QStringLiteral("O arquivo contém uma entrada recusada: \"%1\".").arg(e.name);
            return outcome;
        }
    const QString entry = dumpEntry(file, entries);
    if (entry.isEmpty()) {
        outcome.detail = QStringLiteral("O arquivo não contém um ficheiro .sql.");
        return outcome;
    }
    auto folder = std::make_unique<QTemporaryDir>(QFileInfo(file).absolutePath() + QStringLiteral("/restauro-XXXXXX"));
    if (!folder->isValid()) // a folder we may not write in: the system's temporary folder
        folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        outcome.detail = QStringLiteral("Não foi possível criar uma pasta temporária para extrair o arquivo.");
        return outcome;
    }
    // Only the dump is taken out, and never more of it than the disk it goes
    // to has room for (less a margin for the database it is fed into): an
    // archive that inflates past that is refused, whatever it declares.
    const QString dump = QDir(folder->path()).filePath(QStringLiteral("copia.sql"));
    QFile out(dump);
    if (!out.open(QIODevice::WriteOnly)) {
        outcome.detail = QStringLiteral("%1: %2").arg(dump, out.errorString());
        return outcome;
    }
    constexpr qint64 Margin = 16 << 20;
    const qint64 room = std::max<qint64>(QStorageInfo(folder->path()).bytesAvailable() - Margin, 0);
    ZipReader reader(file, passphrase);
    const ZipReader::Result read =
        reader.isOpen() ? reader.read(entry, room, [&out](const char *data, qint64 size) {
            return out.write(data, size) == size;
        })
                        : ZipReader::Result::Failed;
    out.close();
    switch (read) {
    case ZipReader::Result::Read:
        break;
    case ZipReader::Result::TooLarge:
        outcome.detail = QStringLiteral("O arquivo, descomprimido, não cabe no espaço livre do disco (%1 MB). "
                                        "Liberte espaço ou escolha outra cópia.")
                             .arg(room >> 20);
        return outcome;
    case ZipReader::Result::Stopped:
        outcome.detail = QStringLiteral("%1: %2").arg(dump, out.errorString());
        return outcome;
    default:
        if (reader.passphraseWrong() || reader.passphraseMissing())
            outcome.detail = WrongPassphraseText();
        else if (reader.errorString().isEmpty())
            outcome.detail = QStringLiteral("O arquivo não pôde ser lido.");
        else
            outcome.detail = reader.errorString();
        return outcome;
    }
    return checkedClient(host, user, dump, tools, database, password, progress);
}

QString askRestoreFile()
{
    return ChooseFileToOpen({QStringLiteral("Procurar ficheiro de Backup"), QStringLiteral("SQL|*.sql|Zip|*.zip"),
                             QStringLiteral("zip"), AppDir() + QStringLiteral("AppData/db_backup/"), 1});
}

// The open table objects whose row is being edited, by caption.
// A copy the user picked replaces everything stored: asked first, naming
// the copy's date and what it replaces; "Não" is the default answer.
bool confirmRestore(const QString &file)
{
    std::optional<RegisterCounts> now;
    if (TDMDB *dm = DM()) {
        try {
            now = CountRegister(dm->_db);
        } catch (const ds::DbError &) {
            // A register that cannot be counted is replaced all the same.
        }
    }
    return ShowMessageDialog(RestoreQuestion(file, BackupCopyDate(file), now), MsgKind::Confirmation, mbYes | mbNo,
                             mbNo) == mbYes;
}

QStringList tablesBeingEdited()
{
    QStringList names;
    if (TDMDB *dm = DM())
        for (ds::DataSet *t : dm->items())
            if (t->isActive() && t->isEditing())
                names << (t->caption().isEmpty() ? t->name() : t->caption());
    return names;
}

// The table objects show what the database now holds; after a restore the
// association's name and the debts follow it too, as after a start (an
// older backup holds the debts of its own day).
QString rereadOpenTables(bool restored)
{
    TDMDB *dm = DM();
    if (!dm)
        return {};
    try {
        // A backup of an earlier version is brought up to this version.
        if (restored)
            for (const QString &notice : UpgradeDatabase(dm->_db).notices)
                ShowMessageDialog(notice, MsgKind::Warning, mbOK);
        dm->RefreshAllTables();
        if (dm->zQuerySocios->isActive())
            dm->zQuerySocios->refresh();
        if (!restored)
            return {};
        AssociationName = dm->ztAssociacao->isActive() && !dm->ztAssociacao->isEmpty()
                              ? dm->ztAssociacao->value(QStringLiteral("nome")).toString().left(80)
                              : QString();
        dm->RecalculateAllDebts();
    } catch (const std::exception &e) {
        return QStringLiteral("Não foi possível reler as tabelas depois do restauro: ") + QString::fromUtf8(e.what());
    }
    return {};
}

bool backup(const QString &host, const QString &user, const QString &file, const QString &tools,
            const QString &database, const QString &password, const QByteArray &passphrase, bool showProgress,
            QString *archive = nullptr)
{
    QString dump = file;
    if (dump.isEmpty() || dump.endsWith(QLatin1Char('/')))
        dump += TObj_Backup::DatedBackupBaseName() + QStringLiteral(".sql");
    Outcome done;
    {
        Progress progress(showProgress, QStringLiteral("Backup"));
        // The exit backup and a command's never write at once.
        FileLock writing(AppDir() + QStringLiteral("AppData/tesselmar-backup.lock"));
        if (!writing.tryLock(FileLock::Mode::Alone)) {
            progress.step(QStringLiteral("À espera de outra cópia de segurança em curso..."), 0);
            writing.lock(FileLock::Mode::Alone, -1, [] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                return true;
            });
        }
        progress.step(QStringLiteral("A fazer o backup da base de dados..."), 0);
        done = dumpDatabase(host, user, dump, tools, database, password, passphrase, archive);
    } // the progress window (always on top) is gone before any message
    if (!done.ok)
        warn(BackupFailText, done.detail);
    return done.ok;
}

// Feeds the copy taken before the restore back; what the user is told of
// it (each line after a line break).
QString putSafetyCopyBack(const QString &host, const QString &user, const QString &safety, const QString &tools,
                          const QString &database, const QString &password, const QByteArray &safetyPassphrase,
                          Progress &progress)
{
    progress.step(QStringLiteral("A repor a base de dados como estava..."), ProgressSteps);
    const Outcome back = applyFile(host, user, safety, tools, database, password, safetyPassphrase, progress);
    return (back.ok ? QStringLiteral("\r\nA base de dados foi reposta como estava antes do restauro.\r\n")
                    : QStringLiteral("\r\nNão foi possível repor a base de dados (%1).\r\n").arg(back.detail)) +
           QStringLiteral("Cópia da base de dados anterior ao restauro: \"%1\".").arg(safety);
}

// The restore proper, behind its progress window: a copy of the database
// as it is, the file applied, and on a failure part-way the copy applied
// again. Returns what went wrong (empty when the restore worked). Until the
// file starts being applied the user may cancel ("Cancelar"): then nothing
// was replaced, no copy is left, and `cancelled` is set.
QString restoreKeepingACopy(const QString &host, const QString &user, const QString &file, const QString &tools,
                            const QString &database, const QString &password, const QByteArray &passphrase,
                            const QByteArray &safetyPassphrase, QString &safety, bool &cancelled)
{
    // Before anything is replaced, the database as it is now is kept in an
    // archive of its own name, so no daily backup replaces it and a failed
    // restore can be undone.
    Progress progress(true, QStringLiteral("Restauro"), true);
    progress.step(QStringLiteral("A guardar uma cópia da base de dados actual..."), 0);
    const Outcome kept = dumpDatabase(host, user,
                                      AppDir() + QStringLiteral("AppData/db_backup/") +
                                          TObj_Backup::SafetyBackupBaseName() + QStringLiteral(".sql"),
                                      tools, database, password, safetyPassphrase, &safety, progress.work());
    cancelled = kept.cancelled || (kept.ok && progress.work() && progress.work()->cancelled());
    if (cancelled) {
        if (kept.ok)
            QFile::remove(safety);
        return {};
    }
    if (!kept.ok)
        return QStringLiteral("Não foi possível guardar uma cópia da base de dados actual: %1\r\nNada foi restaurado.")
            .arg(kept.detail);

    // From here the database is being replaced: no way back but the copy.
    if (progress.work())
        progress.work()->setCancellable(false);
    progress.step(QStringLiteral("A restaurar a base de dados..."), ProgressSteps);
    const Outcome applied = applyFile(host, user, file, tools, database, password, passphrase, progress);
    if (applied.ok)
        return {};
    const QString copy = QStringLiteral("Cópia da base de dados anterior ao restauro: \"%1\".").arg(safety);
    if (!applied.reachedDatabase)
        return applied.detail + QStringLiteral("\r\nNada foi restaurado; a base de dados ficou como estava.\r\n") +
               copy;

    // The client stopped part-way: put back what was there.
    return applied.detail +
           putSafetyCopyBack(host, user, safety, tools, database, password, safetyPassphrase, progress);
}

// Returns false (after a warning) when the restore ran and failed; a file
// that does not exist does nothing and shows nothing.
bool restore(const QString &host, const QString &user, const QString &chosen, const QString &tools,
             const QString &database, const QString &password, const QByteArray &given)
{
    const QString file = chosen.isEmpty() ? askRestoreFile() : chosen;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;

    // An encrypted copy is opened with the passphrase given, else the
    // installation's own when it opens it, else the one the user types; a
    // wrong one is told before anything is changed.
    QByteArray passphrase = given;
    if (IsEncryptedBackup(file) && passphrase.isEmpty()) {
        passphrase = InstallationBackupPassphrase(nullptr);
        if (passphrase.isEmpty() || !ArchivePassphraseProblem(file, passphrase).isEmpty()) {
            const std::optional<QByteArray> typed =
                AskPassphrase(QStringLiteral("A cópia \"%1\" está cifrada. Escreva a frase-passe com que foi feita.")
                                  .arg(QFileInfo(file).fileName()),
                              false);
            if (!typed)
                return false;
            passphrase = *typed;
        }
    }
    if (const QString problem = ArchivePassphraseProblem(file, passphrase); !problem.isEmpty()) {
        warn(RestoreFailText, problem + QStringLiteral("\r\nNada foi alterado."));
        return false;
    }
    // The copy kept before the restore is encrypted as every backup is.
    QString unusable;
    const QByteArray safetyPassphrase = InstallationBackupPassphrase(&unusable);
    if (!unusable.isEmpty()) {
        warn(RestoreFailText, unusable + QStringLiteral("\r\nNada foi alterado."));
        return false;
    }

    // A row still being typed somewhere would be written over the restored
    // data when the windows re-read it.
    const QStringList editing = tablesBeingEdited();
    if (!editing.isEmpty()) {
        warn(RestoreFailText,
             QStringLiteral("Há alterações por guardar em: %1.\r\nGuarde-as ou cancele-as antes de restaurar.")
                 .arg(editing.join(QStringLiteral(", "))));
        return false;
    }
    if (chosen.isEmpty() && !confirmRestore(file))
        return false;

    QString safety;
    bool cancelled = false;
    QString failure = restoreKeepingACopy(host, user, file, tools, database, password, passphrase, safetyPassphrase,
                                          safety, cancelled);
    if (cancelled) {
        ShowMessageDialog(CancelledText(), MsgKind::Information, mbOK);
        return false;
    }
    if (failure.isEmpty()) {
        // The program must be able to read what was restored; when it
        // cannot, the database goes back to what it was.
        const QString unreadable = rereadOpenTables(true);
        if (!unreadable.isEmpty()) {
            Progress progress(true, QStringLiteral("Restauro"));
            failure = unreadable +
                      putSafetyCopyBack(host, user, safety, tools, database, password, safetyPassphrase, progress);
            const QString again = rereadOpenTables(true);
            if (!again.isEmpty())
                failure += QStringLiteral("\r\n") + again;
        }
    } else {
        const QString again = rereadOpenTables(false);
        if (!again.isEmpty())
            failure += QStringLiteral("\r\n") + again;
    }
    if (!failure.isEmpty())
        warn(RestoreFailText, failure);
    return failure.isEmpty();
}

} // namespace

QString TObj_Backup::DatedBackupBaseName()
{
    return QStringLiteral("backup_") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}

QString TObj_Backup::SafetyBackupBaseName()
{
    return QStringLiteral("antes_restauro_") +
           QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy_HHmmss"));
}

bool TObj_Backup::BackupRestore(const QString &host, const QString &user, bool isBackup, bool showSuccess,
                                const QString &file, const QString &toolsDir, const QString &database,
                                const QString &password, const QByteArray &passphrase)
{
    // The waits let window events run; a second click meanwhile must not
    // start a second run over the first.
    static bool running = false;
    if (running)
        return false;
    struct Running {
        Running() { running = true; }
        ~Running() { running = false; }
    };
    bool ok = false;
    {
        Running guard;
        BusyCursor busy;
        if (isBackup)
            ok = backup(host, user, file, toolsDir, database, password, passphrase, showSuccess);
        else
            ok = restore(host, user, file, toolsDir, database, password, passphrase);
    }
    if (ok && showSuccess)
        ShowMessageDialog(QString(isBackup ? "Backup" : "Restauro") + QStringLiteral(" Efectuado com sucesso!"),
                          MsgKind::Information, mbOK);
    return ok;
}

bool BackupRestoreInstallation(bool backup, bool showSuccess)
{
    // With the setting on, a backup is encrypted or not made at all.
    QByteArray passphrase;
    if (backup) {
        QString unusable;
        passphrase = InstallationBackupPassphrase(&unusable);
        if (!unusable.isEmpty()) {
            warn(BackupFailText, unusable);
            return false;
        }
    }
    TObj_Backup b;
    const ServerAccount account = PrivateServerAccount();
    return b.BackupRestore(QStringLiteral("localhost"), account.user, backup, showSuccess,
                           backup ? AppDir() + QStringLiteral("AppData/db_backup/") : QString(),
                           AppDir() + QStringLiteral("AppData/mysql/bin/"), QStringLiteral("tesselmar"),
                           account.password, passphrase);
}

bool RunDefaultBackup() { return BackupRestoreInstallation(true, false); }

QString BackupInstallationTo(const QString &target, const QByteArray &given)
{
    QByteArray passphrase = given;
    if (passphrase.isEmpty()) {
        QString unusable;
        passphrase = InstallationBackupPassphrase(&unusable);
        if (!unusable.isEmpty()) {
            warn(BackupFailText, unusable);
            return {};
        }
    }
    const ServerAccount account = PrivateServerAccount();
    QString archive;
    BusyCursor busy;
    // The dump inside is named as the archive, with ".sql".
    const QString dump = target.endsWith(QLatin1Char('/')) ? target : changeExtension(target, QStringLiteral(".sql"));
    if (!backup(QStringLiteral("localhost"), account.user, dump, AppDir() + QStringLiteral("AppData/mysql/bin/"),
                QStringLiteral("tesselmar"), account.password, passphrase, true, &archive))
        return {};
    return archive;
}

bool RestoreInstallationFrom(const QString &file, const QByteArray &passphrase)
{
    TObj_Backup b;
    const ServerAccount account = PrivateServerAccount();
    return b.BackupRestore(QStringLiteral("localhost"), account.user, false, false, file,
                           AppDir() + QStringLiteral("AppData/mysql/bin/"), QStringLiteral("tesselmar"),
                           account.password, passphrase);
}

bool IsEncryptedBackup(const QString &file) { return isZipArchive(file) && IsEncryptedZip(file); }

QString ArchivePassphraseProblem(const QString &file, const QByteArray &passphrase)
{
    if (!IsEncryptedBackup(file))
        return {};
    if (passphrase.isEmpty())
        return QStringLiteral("A cópia \"%1\" está cifrada: falta a frase-passe.").arg(QFileInfo(file).fileName());
    QList<ZipEntry> entries;
    if (!ListZipEntries(file, &entries))
        return {}; // told by the restore itself
    const QString entry = dumpEntry(file, entries);
    if (entry.isEmpty())
        return {};
    // Opening the entry checks the passphrase against the value AES keeps
    // of its key; nothing is read.
    ZipReader reader(file, passphrase);
    ZipReader::Result result = ZipReader::Result::Read;
    const std::unique_ptr<ZipEntryDevice> device = reader.open(entry, std::numeric_limits<qint64>::max(), &result);
    return !device && (reader.passphraseWrong() || reader.passphraseMissing()) ? WrongPassphraseText() : QString();
}

QString RestoreFileProblem(const QString &file)
{
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable())
        return QStringLiteral("Não foi possível ler o ficheiro \"%1\": não existe ou não pode ser lido.").arg(file);
    if (!isZipArchive(file)) {
        const DumpCheck check = CheckDumpFile(file);
        return check.ok ? QString() : check.reason;
    }
    QList<ZipEntry> entries;
    QString why;
    if (!ListZipEntries(file, &entries, &why))
        return QStringLiteral("O arquivo \"%1\" não pôde ser lido: %2").arg(file, why);
    for (const ZipEntry &e : std::as_const(entries))
        if (!IsSafeZipEntry(e))
            return QStringLiteral("O arquivo contém uma entrada recusada: \"%1\".").arg(e.name);
    if (dumpEntry(file, entries).isEmpty())
        return QStringLiteral("O arquivo não contém um ficheiro .sql.");
    return {};
}

int RemoveInterruptedArchives(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.zip.part*")}, QDir::Files | QDir::Hidden))
        removed += QFile::remove(dir.filePath(name)) ? 1 : 0;
    return removed;
}
