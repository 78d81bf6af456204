#include "maintenance/backup.h"

#include "platform/archive/zip_archive.h"
#include "platform/busy_cursor.h"
#include "platform/globals.h"
#include "platform/prompt/prompt.h"
#include "platform/server/server_paths.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace {

struct ToolRun {
    bool ok = false;
    QString errorOutput; // what the tool said, or why it did not run
};

// Runs one server tool with the installation's option file and the password
// in the child's environment only (never on a command line), with standard
// output or input redirected to a file; waits letting pending events run.
ToolRun runTool(const QString &program, const QStringList &args, const QString &password, const QString &outputFile,
                const QString &inputFile)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), password);
    p.setProcessEnvironment(env);
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile, QIODevice::Truncate);
    if (!inputFile.isEmpty())
        p.setStandardInputFile(inputFile);
    p.start(program, QStringList{QStringLiteral("--defaults-file=") + ServerIniPath()} + args);
    ToolRun run;
    if (!p.waitForStarted(30000)) {
        run.errorOutput = p.errorString();
        return run;
    }
    QByteArray errors;
    while (p.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        p.waitForFinished(50);
        errors += p.readAllStandardError();
    }
    errors += p.readAllStandardError();
    run.errorOutput = QString::fromLocal8Bit(errors).trimmed();
    if (p.exitStatus() != QProcess::NormalExit) {
        if (run.errorOutput.isEmpty())
            run.errorOutput = p.errorString();
        return run;
    }
    if (p.exitCode() != 0) {
        if (run.errorOutput.isEmpty())
            run.errorOutput = QStringLiteral("exit code %1").arg(p.exitCode());
        return run;
    }
    run.ok = true;
    return run;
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

bool backup(const QString &host, const QString &user, const QString &file, const QString &tools,
            const QString &database, const QString &password)
{
    QString dump = file;
    if (dump.isEmpty() || dump.endsWith(QLatin1Char('/')))
        dump += TObj_Backup::DatedBackupBaseName() + QStringLiteral(".sql");
    QDir().mkpath(QFileInfo(dump).absolutePath());
    const QString failText = QStringLiteral("Impossivel executar Script de Backup!");

    // The dump streams straight into the archive (no .sql staged on disk):
    // one consistent snapshot over the local socket the option file names,
    // without protocol compression.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), password);
    p.setProcessEnvironment(env);
    p.start(withSlash(tools) + QStringLiteral("mysqldump"),
            {QStringLiteral("--defaults-file=") + ServerIniPath(), QStringLiteral("-h"), host, QStringLiteral("-R"),
             QStringLiteral("--single-transaction"), QStringLiteral("-u"), user, database});
    if (!p.waitForStarted(30000)) {
        warn(failText, p.errorString());
        return false;
    }

    qint64 total = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    ZipWriter zip;
    zip.PrepareNewZip(changeExtension(dump, QStringLiteral(".zip")));
    zip.AddStream(QFileInfo(dump).fileName(), [&](char *data, qint64 size, QString *error) -> qint64 {
        for (;;) {
            if (sinceEvents.elapsed() > 100) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                sinceEvents.restart();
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
                    *error = !said.isEmpty()                             ? said
                             : p.exitStatus() != QProcess::NormalExit ? p.errorString()
                                                                       : QStringLiteral("exit code %1").arg(p.exitCode());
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
        warn(failText, zip.errorString());
        return false;
    }
    return true;
}

QString askRestoreFile()
{
    QFileDialog dialog(nullptr, QStringLiteral("Procurar ficheiro de Backup"),
                       AppDir() + QStringLiteral("AppData/db_backup/"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("SQL (*.sql)"), QStringLiteral("Zip (*.zip)")});
    dialog.selectNameFilter(QStringLiteral("Zip (*.zip)"));
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Returns false (after a warning) when the restore ran and failed; a file
// that does not exist does nothing and shows nothing.
bool restore(const QString &host, const QString &user, const QString &chosen, const QString &tools,
             const QString &database, const QString &password)
{
    const QString file = chosen.isEmpty() ? askRestoreFile() : chosen;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    const QString failText = QStringLiteral("Impossivel executar Script de Recuperação!");

    QString script = file;
    QStringList extracted;
    // An archive made by a backup: its dump is extracted beside it and
    // removed again afterwards.
    if (file.contains(QLatin1String(".zip"))) {
        QString error;
        if (!ExtractZip(QFileInfo(file).absolutePath(), file, &extracted, &error)) {
            for (const QString &f : extracted)
                QFile::remove(f);
            warn(failText, error);
            return false;
        }
        script = changeExtension(file, QStringLiteral(".sql"));
        if (!extracted.contains(script)) {
            script.clear();
            for (const QString &f : extracted)
                if (f.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
                    script = f;
        }
        if (script.isEmpty()) {
            for (const QString &f : extracted)
                QFile::remove(f);
            warn(failText, QStringLiteral("O arquivo não contém um ficheiro .sql."));
            return false;
        }
    }

    const ToolRun run = runTool(withSlash(tools) + QStringLiteral("mysql"),
                                {QStringLiteral("-h"), host, QStringLiteral("-u"), user, database}, password, {},
                                script);
    for (const QString &f : extracted)
        QFile::remove(f);
    if (!run.ok) {
        warn(failText, run.errorOutput);
        return false;
    }
    return true;
}

} // namespace

QString TObj_Backup::DatedBackupBaseName()
{
    return QStringLiteral("backup_") + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}

bool TObj_Backup::BackupRestore(const QString &host, const QString &user, bool isBackup, bool showSuccess,
                                const QString &file, const QString &toolsDir, const QString &database,
                                const QString &password)
{
    bool ok = false;
    {
        BusyCursor busy;
        if (isBackup)
            ok = backup(host, user, file, toolsDir, database, password);
        else
            ok = restore(host, user, file, toolsDir, database, password);
    }
    if (ok && showSuccess)
        ShowMessageDialog(QString(isBackup ? "Backup" : "Restauro") + QStringLiteral(" Efectuado com sucesso!"),
                          MsgKind::Information, mbOK);
    return ok;
}

bool RunDefaultBackup()
{
    TObj_Backup backup;
    return backup.BackupRestore(QStringLiteral("localhost"), QStringLiteral("root"), true, false,
                                AppDir() + QStringLiteral("AppData/db_backup/"),
                                AppDir() + QStringLiteral("AppData/mysql/bin/"), QStringLiteral("tesselmar"),
                                QStringLiteral("kqzt"));
}
