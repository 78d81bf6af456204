/*
 * Turns a program folder into an installation with its own private database server. It makes the
 * AppData folders, writes an owner-only option file once, and links the server tools under fixed
 * names. When no data folder exists, it creates the database. createDatabase runs the installer
 * into a scratch folder through space-free links and starts a private server without networking.
 * It fills the schema and accounts over the socket, stores the passwords, stops the server, and
 * renames the scratch folder into place.
 */
#include "setup/provision.h"

#include "data/payment_means.h"
#include "data/schema.h"
#include "data/user_passwords.h"
#include "domain/password_hash.h"
#include "platform/globals.h"
#include "platform/process/process.h"
#include "platform/program_folder.h"
#include "platform/server/server_account.h"
#include "platform/server/server_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <cerrno>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString currentUserName()
{
    // Uses the effective user's name, then $USER, and "root" when neither is available.
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER", QStringLiteral("root"));
}

// A text as an SQL string literal: quote and backslash escaped.
QString literal(const QString &text)
{
    // The backslash is escaped first so the backslash added before a quote is not doubled; O'Neil
    // becomes 'O\'Neil'.
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString findTool(const QStringList &names)
{
    for (const QString &name : names) {
        QString found = QStandardPaths::findExecutable(name);
        // A second search in /usr/sbin and /usr/bin finds tools that are not on PATH.
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        // The first name in list order wins, so each list's mariadb name is preferred over the
        // mysql one.
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void say(const ProvisionOptions &o, const QString &line)
{
    if (o.log)
        o.log(line);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Makes `path` with every missing parent; the system's error number of the
// step that failed, 0 when the folder is there.
int makeFolder(const QString &path)
{
    QString made;
    // The path is rebuilt part by part from the root: /a/b gives the parts "", "a" and "b", and
    // made grows through "/", "/a/" and "/a/b/".
    for (const QString &part : QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'))) {
        made += part + QLatin1Char('/');
        if (part.isEmpty() || QFileInfo(made).isDir())
            continue;
        // EEXIST is tolerated, since another process may have made the folder, but a file of that
        // name then returns ENOTDIR. The 0777 mode is still reduced by the umask.
        if (::mkdir(QFile::encodeName(made).constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (!QFileInfo(made).isDir())
            return ENOTDIR;
    }
    return 0;
}

bool makeFolders(QString *error)
{
    // The manual is built into the program: no help folder.
    for (const char *sub : {"mysql/bin", "mysql/tmp", "db_backup", "fotografias", "logotipos"}) {
        const QString path = AppDir() + QStringLiteral("AppData/") + QLatin1String(sub);
        if (const int e = makeFolder(path))
            return fail(error,
                        QStringLiteral("Não foi possível criar a pasta \"%1\": %2.").arg(path, FolderErrorReason(e)));
    }
    return true;
}

bool writeIni(const ProvisionOptions &o, QString *error)
{
    // An existing option file is kept as it is, so a later --port does not change an
    // installation's port.
    if (QFileInfo::exists(ServerIniPath()))
        return true;
    QFile ini(ServerIniPath());
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(error, QStringLiteral("Não foi possível escrever \"%1\".").arg(ServerIniPath()));
    // Only the owner reads it: it names the server's files and socket.
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ini.write(ServerIniText(currentUserName(), o.port).toUtf8());
    say(o, QStringLiteral("Criado %1").arg(ServerIniPath()));
    return true;
}

bool linkTools(const ProvisionOptions &o, QString *error)
{
    const struct {
        const char *link;
        QStringList targets;
    } links[] = {
        {"mysqld_server", {QStringLiteral("mariadbd"), QStringLiteral("mysqld")}},
        {"mysqldump", {QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")}},
        {"mysql", {QStringLiteral("mariadb"), QStringLiteral("mysql")}},
    };
    for (const auto &l : links) {
        const QString linkPath = ServerToolsDir() + QLatin1String(l.link);
        const QFileInfo info(linkPath);
        // exists() follows links, so a link whose target is gone reads as missing; it is removed
        // here and then made again.
        if (info.exists())
            continue;
        if (info.isSymLink()) // a link whose target is gone
            QFile::remove(linkPath);
        const QString target = findTool(l.targets);
        if (target.isEmpty())
            return fail(error, QStringLiteral("O programa \"%1\" não foi encontrado neste sistema.").arg(l.targets.first()));
        if (!QFile::link(target, linkPath))
            return fail(error, QStringLiteral("Não foi possível criar a ligação \"%1\".").arg(linkPath));
        say(o, QStringLiteral("Ligação %1 -> %2").arg(linkPath, target));
    }
    return true;
}

bool runTool(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // The tool gets 30 seconds to start, then is waited for without limit; its merged output goes
    // into the error when it fails.
    if (!p.waitForStarted(30000))
        return fail(error, QStringLiteral("Não foi possível executar \"%1\": %2").arg(program, p.errorString()));
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(error, QStringLiteral("\"%1\" falhou:\n%2").arg(program, QString::fromLocal8Bit(p.readAll())));
    return true;
}

// The statements that fill a new server: database, tables, the usual means
// of payment, accounts.
QStringList schemaStatements(const QString &programPassword, const QString &rootPassword)
{
    // Order matters: the database is created and selected before the tables, and the accounts come
    // last.
    QStringList sql{
        QStringLiteral("CREATE DATABASE `tesselmar` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"),
        QStringLiteral("USE `tesselmar`"),
    };
    for (const TableDef &t : SchemaTables())
        sql << CreateTableSql(t);
    sql << UsualPaymentMeansInsert();
    sql << ProgramAccountStatements(programPassword) << AdminAccountStatements(rootPassword);
    return sql;
}

bool fillDatabase(const QString &socket, const QString &programPassword, const QString &rootPassword,
                  QString *error)
{
    // A unique connection name leaves any other connection untouched. removeDatabase runs after
    // the block so that no QSqlDatabase handle still refers to the connection.
    const QString name = QStringLiteral("provision-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(QStringLiteral("localhost"));
        db.setUserName(QStringLiteral("root"));
        // The server runs with --skip-networking, so it is reached through its Unix socket.
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        if (!db.open()) {
            ok = fail(error, QStringLiteral("Não foi possível ligar ao servidor: %1").arg(db.lastError().text()));
        } else {
            QSqlQuery q(db);
            for (const QString &statement : schemaStatements(programPassword, rootPassword)) {
                if (!q.exec(statement)) {
                    // An account's statement carries its password: never shown.
                    QString shown = statement;
                    // Masks the quoted password, including escaped characters inside it, before
                    // the statement goes into the error text.
                    shown.replace(QRegularExpression(QStringLiteral("IDENTIFIED BY '(?:[^'\\\\]|\\\\.)*'")),
                                  QStringLiteral("IDENTIFIED BY ***"));
                    ok = fail(error, QStringLiteral("Erro SQL: %1\n%2").arg(q.lastError().text(), shown));
                    break;
                }
            }
            if (ok) {
                // The installer also makes a root account for the machine's
                // host name, without a password: only our three remain.
                QStringList strays;
                // If this query fails, the list stays empty and no account is dropped.
                if (q.exec(QStringLiteral("SELECT Host FROM mysql.user WHERE User = 'root' AND Host NOT IN "
                                          "('localhost', '127.0.0.1', '::1')")))
                    while (q.next())
                        strays << q.value(0).toString();
                for (const QString &host : strays)
                    if (!q.exec(QStringLiteral("DROP USER 'root'@") + literal(host)))
                        ok = fail(error, QStringLiteral("Erro SQL: %1").arg(q.lastError().text()));
            }
            if (ok) {
                // The default user, its password stored as a hash and to be
                // changed at the first login.
                q.prepare(QStringLiteral(
                    "INSERT INTO utilizadores (login, password, nivel_acesso, mudar_password) VALUES (?, ?, ?, ?)"));
                q.addBindValue(DefaultUserLogin);
                q.addBindValue(HashPassword(DefaultUserPassword));
                q.addBindValue(1);
                q.addBindValue(1);
                if (!q.exec())
                    ok = fail(error, QStringLiteral("Erro SQL: %1").arg(q.lastError().text()));
            }
            q.finish();
            db.close();
        }
    }
    // Runs after the block's QSqlDatabase and QSqlQuery objects are destroyed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Waits until the server answers on its socket, or it ends, or the bound.
bool waitForSocket(pid_t pid, const QString &socket, int waitMs)
{
    // The wait ends early when the process dies. Otherwise the socket file is polled about every
    // 50 ms until it appears or the deadline passes.
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (!proc::IsAlive(pid))
            return false;
        if (QFileInfo::exists(socket))
            return true;
        // Processing events lets a window stay responsive during the wait.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return false;
}

QString serverLogTail()
{
    QFile f(ServerLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    // Only the last 2000 bytes of the server log go into the error.
    return QString::fromLocal8Bit(all.right(2000));
}

// Creates the database in a scratch data folder and moves it into place
// only when everything worked, so an interrupted run leaves no half-made
// database behind.
bool createDatabase(const ProvisionOptions &o, QString *error)
{
    // The scratch folder sits beside the data folder and is emptied first, so leftovers from an
    // interrupted run cannot mix in.
    const QString scratch = ServerDataDir() + QStringLiteral(".new");
    QDir(scratch).removeRecursively();
    const QString installer = findTool({QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")});
    if (installer.isEmpty())
        return fail(error, QStringLiteral("O programa \"mariadb-install-db\" não foi encontrado neste sistema."));
    say(o, QStringLiteral("A criar a base de dados em %1 ...").arg(ServerDataDir()));
    // The installer is a shell script that splits paths at their spaces (a
    // folder named "Associação Nova"): it is given links to its files from a
    // folder of its own, whose path has none.
    QTemporaryDir links(QDir::tempPath() + QStringLiteral("/tesselmar-setup-XXXXXX"));
    QDir().mkpath(scratch);
    const QString linkedIni = links.filePath(QStringLiteral("my.ini"));
    const QString linkedData = links.filePath(QStringLiteral("data"));
    const QString linkedTemp = links.filePath(QStringLiteral("tmp"));
    // Any failed link stops before the installer runs.
    if (!links.isValid() || !QFile::link(ServerIniPath(), linkedIni) || !QFile::link(scratch, linkedData) ||
        !QFile::link(ServerTempDir(), linkedTemp))
        return fail(error, QStringLiteral("Não foi possível preparar a criação da base de dados na pasta temporária "
                                          "\"%1\".")
                               .arg(QDir::tempPath()));
    if (!runTool(installer,
                 {QStringLiteral("--defaults-file=") + linkedIni, QStringLiteral("--datadir=") + linkedData,
                  QStringLiteral("--tmpdir=") + linkedTemp, QStringLiteral("--auth-root-authentication-method=normal"),
                  QStringLiteral("--skip-test-db")},
                 error)) {
        QDir(scratch).removeRecursively();
        return false;
    }

    // A socket outside AppData (a long path) gets its owner-only folder.
    QDir().mkpath(QFileInfo(ServerSocketPath()).absolutePath());
    // No TCP while the database is being made: only this program reaches it.
    int code = 0;
    // The command-line datadir points the server at the scratch folder instead of the option
    // file's data folder.
    const pid_t pid = proc::StartDetached(ServerProgramPath(),
                                          {QStringLiteral("--defaults-file=") + ServerIniPath(),
                                           QStringLiteral("--datadir=") + scratch, QStringLiteral("--tmpdir=") + ServerTempDir(),
                                           QStringLiteral("--skip-networking")},
                                          &code);
    if (pid < 0)
        return fail(error, QStringLiteral("Não foi possível iniciar o servidor (código %1).").arg(code));
    bool ok = waitForSocket(pid, ServerSocketPath(), o.waitMs);
    // fail only fills in the error; ok stays false and the server is still terminated below.
    if (!ok)
        fail(error, QStringLiteral("O servidor não arrancou:\n%1").arg(serverLogTail()));
    // The installation's own accounts, their passwords kept only in its
    // owner-only my.ini.
    const QString programPassword = NewServerPassword(), rootPassword = NewServerPassword();
    if (ok)
        ok = fillDatabase(ServerSocketPath(), programPassword, rootPassword, error);
    if (ok)
        ok = StoreServerAccounts(programPassword, rootPassword, error);
    // Termination is always attempted. Its failure is reported only when nothing failed before, so
    // an earlier error is kept.
    if (!proc::TerminateProcess(pid, o.waitMs) && ok)
        ok = fail(error, QStringLiteral("O servidor não terminou."));
    if (!ok) {
        QDir(scratch).removeRecursively();
        return false;
    }
    // The move happens only after a clean stop, so the data folder appears complete or not at all.
    if (!QDir().rename(scratch, ServerDataDir()))
        return fail(error, QStringLiteral("Não foi possível mover a base de dados para \"%1\".").arg(ServerDataDir()));
    say(o, QStringLiteral("Base de dados \"tesselmar\" criada."));
    return true;
}

} // namespace

QString ServerIniText(const QString &userName, int port)
{
    const QString socket = ServerSocketPath();
    const QString common = QStringLiteral("port=%1\nsocket=%2\ndefault-character-set=utf8mb4\n").arg(port).arg(socket);
    // %7, the shared port, socket and charset lines, is repeated in each client section;
    // [mysqldump] also gets its own packet size.
    return QStringLiteral("[mysqld]\n"
                          "user=%1\n"
                          "datadir=%2\n"
                          "tmpdir=%8\n"
                          "port=%3\n"
                          "bind-address=127.0.0.1\n"
                          "socket=%4\n"
                          "pid-file=%5\n"
                          "log-error=%6\n"
                          "skip-name-resolve\n"
                          "character-set-server=utf8mb4\n"
                          "collation-server=utf8mb4_unicode_ci\n"
                          "default-storage-engine=InnoDB\n"
                          "innodb_buffer_pool_size=256M\n"
                          "innodb_log_file_size=16M\n"
                          "max_allowed_packet=64M\n"
                          "\n[client]\n%7"
                          "\n[mysqldump]\n%7max_allowed_packet=64M\n"
                          "\n[mysql]\n%7")
        .arg(userName, ServerDataDir())
        .arg(port)
        .arg(socket, ServerPidFilePath(), ServerLogPath(), common, ServerTempDir());
}

bool ProvisionInstallation(const ProvisionOptions &o, QString *error)
{
    // An empty folder is refused before anything is made.
    if (o.folder.isEmpty())
        return fail(error, QStringLiteral("Falta indicar a pasta do programa."));
    // A folder that does not exist yet is made, with its parents.
    if (!QFileInfo(o.folder).isDir()) {
        if (const int e = makeFolder(o.folder))
            return fail(error, QStringLiteral("Não foi possível criar a pasta do programa \"%1\": %2.")
                                   .arg(o.folder, FolderErrorReason(e)));
        say(o, QStringLiteral("Criada a pasta %1").arg(o.folder));
    }
    // Every later step builds its paths from AppDir(), so it is set before them.
    SetAppDir(o.folder);
    if (!makeFolders(error) || !writeIni(o, error) || !linkTools(o, error))
        return false;
    // An existing data folder is never touched; only missing folders, the option file and links
    // are added around it.
    if (QFileInfo::exists(ServerDataDir())) {
        say(o, QStringLiteral("A base de dados já existe em %1; não foi alterada.").arg(ServerDataDir()));
        return true;
    }
    return createDatabase(o, error);
}
