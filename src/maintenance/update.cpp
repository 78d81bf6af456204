#include "maintenance/update.h"

#include "data/data_module.h"
#include "maintenance/download.h"
#include "maintenance/restart_script.h"
#include "platform/archive/zip_archive.h"
#include "platform/globals.h"
#include "platform/process/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QUrl>

#include <limits>

namespace {

DatabaseServerSwitch &serverSwitch()
{
    // Function-local static, so the switch exists before SetDatabaseServerSwitch first assigns it;
    // until then it is empty and runScript runs no script on a closed connection.
    static DatabaseServerSwitch instance;
    return instance;
}

// Splits a line at '=' into its first three parts (a fourth '=' and what
// follows it belong to no part).
QStringList lineParts(const QString &line)
{
    // Short lines are padded and long ones cut: "a=b" gives "a", "b", "" and "a=b=c=d" gives "a",
    // "b", "c".
    QStringList parts = line.split(QLatin1Char('='));
    while (parts.size() < 3)
        parts.append(QString());
    return parts.mid(0, 3);
}

// Whether `path` exists as anything, a dangling link included.
bool existsAsEntry(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a link pointing at nothing reports false; isSymLink
    // catches that case.
    return info.exists() || info.isSymLink();
}

// The first link on the way from `base` (ending in '/') down `relative`,
// the last part included; empty when there is none.
QString linkOnTheWay(const QString &base, const QString &relative)
{
    QString path = base;
    // With base "/p/" and relative "sub/x.txt" it checks "/p/sub", then "/p/sub/x.txt", and
    // returns the first of them that is a link.
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += part;
        // A missing part will be created fresh, so nothing below it can be a link yet.
        if (!existsAsEntry(path))
            return {};
        if (QFileInfo(path).isSymLink())
            return path;
    }
    return {};
}

const QString AppDataFolder = QStringLiteral("AppData/");
const QString ScriptFile = QStringLiteral("Tesselmar.sql");
const QString NewVersionFile = QStringLiteral("Tesselmar.zi");

} // namespace

void SetDatabaseServerSwitch(DatabaseServerSwitch serverSwitchFunction)
{
    serverSwitch() = std::move(serverSwitchFunction);
}

qint64 VersionNumber(const QString &version)
{
    // -1 stays only while no digit has been seen; the first digit turns it into 0, so "v1a2" gives
    // 12 and "abc" gives -1.
    qint64 number = -1;
    for (const QChar c : version.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        const int digit = c.unicode() - '0';
        if (number < 0)
            number = 0;
        // number * 10 + digit would pass the largest qint64 exactly when number exceeds (max -
        // digit) / 10, so the check runs before the multiplication and never overflows.
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::numeric_limits<qint64>::max();
        number = number * 10 + digit;
    }
    return number;
}

qint64 ProgramVersionNumber()
{
    return VersionNumber(QString::fromLatin1(ProgramVersion));
}

UpdateFileLine ParseUpdateFileLine(const QString &line)
{
    const QStringList parts = lineParts(line);
    UpdateFileLine out;
    out.name = parts.at(0).trimmed();
    // The list names at most 255 characters of folder.
    out.folder = parts.at(1).left(255).trimmed();
    out.extra = parts.at(2);
    // Backslashes become slashes only after the 255-character cut: a folder "sub\dir" comes back
    // as "sub/dir/".
    out.folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!out.folder.isEmpty() && !out.folder.endsWith(QLatin1Char('/')))
        out.folder += QLatin1Char('/');
    return out;
}

QString UnsafeUpdateTarget(const QString &programFolder, const QString &name, const QString &folder)
{
    // Each refusal returns this same text, naming the folder and the name together.
    const QString refused = QStringLiteral("O ficheiro \"%1\" ficaria fora da pasta do programa.")
                                .arg(folder + name);
    // The name must be a single plain component: no separator of either kind, no NUL, and not "."
    // or "..".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return refused;
    if (folder.startsWith(QLatin1Char('/')) || folder.contains(QChar(0)))
        return refused;
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "C:" names a drive on the system the list is also written for.
    if (!parts.isEmpty() && parts.first().contains(QLatin1Char(':')))
        return refused;
    // ".." is refused in any position, so "a/../b" fails even though it would resolve inside the
    // folder.
    if (parts.contains(QStringLiteral("..")))
        return refused;
    // The disk is consulted only after every text check passes; a link anywhere from the program
    // folder down to the file itself refuses it, even when the file does not exist yet.
    if (!linkOnTheWay(programFolder, folder + name).isEmpty())
        return refused;
    return {};
}

TObj_Update::TObj_Update(const QString &location)
    : location_(location.isEmpty() ? UpdateLocation() : location),
      programFile_(QCoreApplication::applicationFilePath()), pid_(pid_t(QCoreApplication::applicationPid()))
{
    // The trailing slash lets the list name and each file name be appended directly to form their
    // addresses.
    if (!location_.endsWith(QLatin1Char('/')))
        location_ += QLatin1Char('/');
    // Without a data module db_ stays null, and runScript then reads the script but runs nothing.
    if (DM())
        db_ = &DM()->_db;
}

void TObj_Update::setControls(QLabel *title, QLabel *status, QProgressBar *bar)
{
    title_ = title;
    status_ = status;
    bar_ = bar;
}

void TObj_Update::setProgram(const QString &programFile, pid_t pid)
{
    programFile_ = programFile;
    pid_ = pid;
}

void TObj_Update::setStatus(const QString &text)
{
    if (status_)
        status_->setText(text);
}

void TObj_Update::setProgress(int value)
{
    if (bar_)
        bar_->setValue(value);
}

bool TObj_Update::CheckForUpdate(qint64 current)
{
    // The program folder follows programFile_, so setProgram must come before this call to change
    // where files land.
    ProgramFolder = QFileInfo(programFile_).absolutePath();
    if (!ProgramFolder.endsWith(QLatin1Char('/')))
        ProgramFolder += QLatin1Char('/');
    // Every result from an earlier check is cleared, so a failed check never leaves a previous
    // list behind.
    PublishedVersion.clear();
    PublishedNumber = -1;
    VersionLines.clear();
    FileNames.clear();
    FileFolders.clear();
    FileExtras.clear();
    refusal_.clear();
    checkFailure_.clear();

    // No answer (no network, the server down, an error status) is told as
    // such, never as "no update".
    const QString list = location_ + QStringLiteral("versions.txt");
    QByteArray body;
    if (!DownloadBytes(list, body)) {
        checkFailure_ = QStringLiteral("Não foi possível contactar o servidor de actualizações (%1).\n"
                                       "Verifique a ligação à Internet e tente mais tarde.")
                            .arg(location_);
        return false;
    }
    const QString text = QString::fromUtf8(body);
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing '\r' is removed from each line, so a list written with CRLF endings reads the
    // same as one with LF.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // An error page, or nothing, in place of the list.
    if (text.trimmed().isEmpty() || lines.first().contains(QLatin1String("HTML"), Qt::CaseInsensitive)) {
        checkFailure_ = QStringLiteral("O servidor de actualizações (%1) não devolveu a lista de versões.\n"
                                       "Tente mais tarde.")
                            .arg(location_);
        return false;
    }
    // VersionLines keeps the version at index 0, while FileNames, FileFolders and FileExtras start
    // at 0 with the first file; FileNames[k] belongs to VersionLines[k + 1].
    VersionLines << lines.first();
    // A blank line names no file (it would fetch the folder itself).
    for (int i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        VersionLines << lines.at(i);
        const QStringList parts = lineParts(lines.at(i));
        // These lists keep the raw parts, untrimmed and with backslashes; the downloads and target
        // checks parse VersionLines again through ParseUpdateFileLine.
        FileNames << parts.at(0);
        FileFolders << parts.at(1);
        FileExtras << parts.at(2);
    }
    PublishedVersion = lines.first().trimmed();
    PublishedNumber = VersionNumber(PublishedVersion);
    // A version without any digit cannot be compared: no update.
    if (PublishedNumber < 0 || current >= PublishedNumber)
        return false;
    return checkTargets();
}

bool TObj_Update::checkTargets()
{
    // The whole list is checked before anything is fetched: one file that
    // would land outside the program folder refuses all of them.
    for (int i = 1; i < VersionLines.size(); ++i) {
        const UpdateFileLine file = ParseUpdateFileLine(VersionLines.at(i));
        const QString why = UnsafeUpdateTarget(ProgramFolder, file.name, file.folder);
        if (!why.isEmpty()) {
            refusal_ = why;
            return false;
        }
    }
    return true;
}

bool TObj_Update::ApplyUpdate()
{
    // The results of a previous run are reset first, so each getter reports this run only.
    scriptRan_ = scriptOnOpen_ = restartStarted_ = false;
    scriptResult_ = ScriptRunResult();
    scriptEncoding_.clear();
    programFailure_.clear();
    // The public list fields are checked again here, so lines changed after CheckForUpdate face
    // the same refusal.
    if (ProgramFolder.isEmpty() || !checkTargets())
        return false;
    // The bar runs from 0 to the line count including the version line: with three files it has
    // range 0..4 and is set to 2, 3, 4, while the status shows 1/3 to 3/3.
    const int lines = int(VersionLines.size());
    if (bar_) {
        bar_->setRange(0, lines);
        bar_->setValue(0);
    }
    bool allDownloaded = true;
    for (int i = 1; i < lines; ++i) {
        const UpdateFileLine file = ParseUpdateFileLine(VersionLines.at(i));
        const QString folder = ProgramFolder + file.folder;
        // The folder is created for every line, also after a download has failed.
        QDir().mkpath(folder);
        // After the first failure nothing more is fetched.
        if (allDownloaded)
            allDownloaded = DownloadFile(location_ + QString::fromLatin1(QUrl::toPercentEncoding(file.name)),
                                         folder + file.name);
        setStatus(QStringLiteral("A transferir actualizações... (%1/%2)").arg(i).arg(lines - 1));
        setProgress(i + 1);
        QCoreApplication::processEvents();
    }

    // The script and the new version are looked for whether or not every download succeeded;
    // whatever is on disk is used.
    const QString script = ProgramFolder + AppDataFolder + ScriptFile;
    if (QFileInfo::exists(script))
        runScript(script);

    const QString zi = ProgramFolder + NewVersionFile;
    if (QFileInfo::exists(zi))
        installProgram(zi);

    if (title_)
        title_->clear();
    setProgress(0);
    return allDownloaded;
}

void TObj_Update::runScript(const QString &path)
{
    // The script is read before the connection is checked, so scriptEncoding_ is set even when
    // nothing runs.
    const QStringList lines = ReadScriptLines(path, &scriptEncoding_);
    setStatus(QStringLiteral("A actualizar Base de Dados (script em %1)...").arg(scriptEncoding_));
    QCoreApplication::processEvents();
    if (!db_)
        return;
    // The program running with its database keeps its connection: the
    // script goes over it. Otherwise the server runs just for the script.
    const bool wasOpen = db_->isOpen();
    const DatabaseServerSwitch &switchServer = serverSwitch();
    // The switch is called only when the connection was closed; a missing switch or a failed start
    // leaves the script unrun and on disk.
    const bool connected = wasOpen || (switchServer && switchServer(*db_, true));
    if (connected) {
        ds::Connection &db = *db_;
        scriptResult_ = RunScriptLines(lines, [&db](const QString &statement, QString &error) {
            QCoreApplication::processEvents();
            return ExecScriptStatement(db, statement, error);
        });
        scriptRan_ = true;
        scriptOnOpen_ = wasOpen;
        // The script is removed once it has run, whatever scriptResult_ reports for its
        // statements.
        QFile::remove(path);
    }
    // The server is told to stop whenever the connection was not open before, also when starting
    // it failed.
    if (!wasOpen && switchServer)
        switchServer(*db_, false);
}

void TObj_Update::installProgram(const QString &zi)
{
    if (bar_)
        setProgress(bar_->maximum());
    setStatus(QStringLiteral("A actualizar versão de Tesselmar para a: ") + PublishedVersion + QLatin1Char('.'));
    QCoreApplication::processEvents();
    const QString zip = ProgramFolder + QStringLiteral("Tesselmar.zip");
    // An archive left from an earlier update would block the renaming.
    QFile::remove(zip);
    // On failure the .zi stays where it is and programFailure_ names it; no extraction or restart
    // follows.
    if (!QFile::rename(zi, zip)) {
        programFailure_ = QStringLiteral("Não foi possível preparar a nova versão (%1).").arg(zi);
        return;
    }
    setStatus(QStringLiteral("Extraindo nova versão..."));
    QCoreApplication::processEvents();
    if (!extractNewVersion(zip))
        return;
    setStatus(QStringLiteral("A reiniciar aplicação..."));
    QCoreApplication::processEvents();
    // restartStarted_ becomes true only after the archive was extracted and checked and the script
    // was started.
    restartStarted_ = CreateBatchFile();
}

bool TObj_Update::extractNewVersion(const QString &zip)
{
    const QString target = ProgramFolder + AppDataFolder;
    QList<ZipEntry> entries;
    QString error;
    // An archive that cannot be listed, or that lists no entries, is refused before anything is
    // written.
    if (!ListZipEntries(zip, &entries, &error) || entries.isEmpty()) {
        programFailure_ = error.isEmpty() ? QStringLiteral("A nova versão não contém ficheiros.") : error;
        return false;
    }
    // Every entry is checked before anything is written: a name that leaves
    // the folder, a link, or a link already in AppData/ on the way refuses
    // the whole archive.
    for (const ZipEntry &entry : std::as_const(entries))
        if (!IsSafeZipEntry(entry) || !linkOnTheWay(target, entry.name).isEmpty()) {
            programFailure_ = QStringLiteral("A nova versão foi recusada: a entrada \"%1\" ficaria fora da pasta "
                                             "AppData.")
                                  .arg(entry.name);
            return false;
        }
    QDir().mkpath(target);
    // The target folder is created only after every entry passes the checks above.
    if (!ExtractZip(target, zip, nullptr, &error)) {
        programFailure_ = error;
        return false;
    }
    // The zip is removed only on success; after a failure it stays until the next installProgram
    // removes it before renaming.
    QFile::remove(zip);
    // Without the new program file the restart would leave no program.
    const QString newProgram = target + QFileInfo(programFile_).fileName();
    if (!QFileInfo(newProgram).isFile()) {
        programFailure_ = QStringLiteral("A nova versão não contém o programa \"%1\".")
                              .arg(QFileInfo(programFile_).fileName());
        return false;
    }
    // Execute bits and owner read are added to the new program file, so the restart script can run
    // it.
    QFile::setPermissions(newProgram, QFile::permissions(newProgram) | QFile::ExeOwner | QFile::ExeGroup |
                                          QFile::ExeOther | QFile::ReadOwner);
    return true;
}

bool TObj_Update::CreateBatchFile()
{
    const QString path = QFileInfo(programFile_).absolutePath() + QLatin1Char('/') +
                         QString::fromLatin1(RestartScriptName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial script.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(RestartScriptText(programFile_, pid_).toUtf8()) < 0 ||
        !file.commit()) {
        SetLastError(QStringLiteral("Obj_Update.CreateBatchFile"), QStringLiteral("Impossível salvar ficheiro BATCH"));
        return false;
    }
    // True only when proc::StartDetached returns a value above zero.
    return proc::StartDetached(QStringLiteral("/bin/sh"), {path}) > 0;
}
