/*
 * Places the private database server's files under the program's AppData/mysql folder and reads
 * its option file. OptionFileSection turns one section of an option file into a table of keys and
 * values. ParseServerEndpoint combines the client, server and mysqld sections into the port and
 * socket to connect to. ServerArguments creates the folders the server needs and returns its
 * command-line options.
 */
#include "platform/server/server_paths.h"

#include "platform/globals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/un.h>

QString ServerFolder() { return AppDir() + QStringLiteral("AppData/mysql/"); }
QString ServerIniPath() { return ServerFolder() + QStringLiteral("my.ini"); }
QString ServerToolsDir() { return ServerFolder() + QStringLiteral("bin/"); }
QString ServerProgramPath() { return ServerToolsDir() + QStringLiteral("mysqld_server"); }
QString ServerDataDir() { return ServerFolder() + QStringLiteral("data"); }
QString ServerTempDir() { return ServerFolder() + QStringLiteral("tmp"); }
QString ServerPidFilePath() { return ServerFolder() + QStringLiteral("mysqld.pid"); }
QString ServerLogPath() { return ServerFolder() + QStringLiteral("mysqld.err"); }

QString ServerSocketPath()
{
    const QString inside = ServerFolder() + QStringLiteral("mysqld.sock");
    // sun_path has a fixed size that includes the terminating null, so a path of that many bytes
    // or more cannot be used; the length is measured in local 8-bit bytes.
    if (size_t(inside.toLocal8Bit().size()) < sizeof(sockaddr_un::sun_path))
        return inside;
    // In a folder of its own that only the owner can enter, as inside the
    // owner-only AppData.
    const QByteArray hash = QCryptographicHash::hash(AppDir().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir::tempPath() + QStringLiteral("/tesselmar-%1/mysqld.sock").arg(QString::fromLatin1(hash));
}

QHash<QString, QString> OptionFileSection(const QString &iniText, const QString &section)
{
    QHash<QString, QString> out;
    bool inside = false;
    for (QString line : iniText.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // Blank lines and lines starting with # or ; are skipped, wherever they appear.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each header turns inside on or off, so keys of a section split into several parts
            // are all gathered, and a later value for a key wins.
            inside = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inside || eq < 0)
            continue;
        // Keys are lowercased and '_' becomes '-', so Default_Character_Set and
        // default-character-set are one key.
        const QString key = line.left(eq).trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        QString value = line.mid(eq + 1).trimmed();
        // Quotes are removed only when the value starts and ends with the same one: "a b" gives a
        // b, while "a b' stays as written.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        out.insert(key, value);
    }
    return out;
}

ServerEndpoint ParseServerEndpoint(const QString &iniText)
{
    const QHash<QString, QString> client = OptionFileSection(iniText, QStringLiteral("client"));
    QHash<QString, QString> server = OptionFileSection(iniText, QStringLiteral("server"));
    // mysqld values are inserted after server's, so mysqld wins for a key both sections hold.
    server.insert(OptionFileSection(iniText, QStringLiteral("mysqld")));
    const auto port = [](const QHash<QString, QString> &section) {
        bool ok = false;
        const int p = section.value(QStringLiteral("port")).toInt(&ok);
        // A missing, non-numeric or out-of-range port gives 0, which counts as unset.
        return ok && p > 0 && p < 65536 ? p : 0;
    };
    ServerEndpoint out;
    // The client's port comes first, then the server's, else 3307: port=0 in [client] and 3308 in
    // [mysqld] give 3308.
    out.port = port(client) ? port(client) : port(server) ? port(server) : 3307;
    out.socket = client.value(QStringLiteral("socket"));
    if (out.socket.isEmpty())
        out.socket = server.value(QStringLiteral("socket"));
    return out;
}

ServerEndpoint PrivateServerEndpoint()
{
    QFile ini(ServerIniPath());
    // Without a readable my.ini, the endpoint is returned as default-constructed.
    if (!ini.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return ParseServerEndpoint(QString::fromUtf8(ini.readAll()));
}

QString ServerFilesDir() { return ServerFolder() + QStringLiteral("files"); }

QStringList ServerArguments()
{
    // The server reads and writes files (LOAD_FILE, INTO OUTFILE, LOAD DATA)
    // only in its own folder, never elsewhere with its owner's rights; the
    // server needs the folder to exist.
    QDir().mkpath(ServerFilesDir());
    // A socket outside AppData (a long path) sits in a folder of its own;
    // the temporary folder may have been emptied since the last start.
    const QString socket = PrivateServerEndpoint().socket;
    // Only a socket outside the server folder needs its folder made; the temporary folder itself
    // is never given new permissions.
    if (!socket.isEmpty() && !socket.startsWith(ServerFolder())) {
        const QString folder = QFileInfo(socket).absolutePath();
        // Owner read, write and enter keep other users out of the socket's folder, even when it
        // already existed.
        if (folder != QDir::tempPath() && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return {QStringLiteral("--defaults-file=") + ServerIniPath(), QStringLiteral("--tmpdir=") + ServerTempDir(),
            QStringLiteral("--secure-file-priv=") + ServerFilesDir()};
}
