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
    if (size_t(inside.toLocal8Bit().size()) < sizeof(sockaddr_un::sun_path))
        return inside;
    // In a folder of its own that only the owner can enter, as inside the
    // owner-only AppData.
    const QByteArray hash = QCryptographicHash::hash(AppDir().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir::tempPath() + QStringLiteral("/tesselmar-%1/mysqld.sock").arg(QString::fromLatin1(hash));
}

ServerEndpoint ParseServerEndpoint(const QString &iniText)
{
    struct Found {
        int port = 0;
        QString socket;
    } client, server;
    Found *section = nullptr;
    for (QString line : iniText.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QString name = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toLower();
            section = name == QLatin1String("client") ? &client
                      : name == QLatin1String("mysqld") || name == QLatin1String("server") ? &server
                                                                                            : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!section || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (ok && port > 0 && port < 65536)
                section->port = port;
        } else if (key == QLatin1String("socket")) {
            section->socket = value;
        }
    }
    ServerEndpoint out;
    out.port = client.port ? client.port : server.port ? server.port : 3307;
    out.socket = !client.socket.isEmpty() ? client.socket : server.socket;
    return out;
}

ServerEndpoint PrivateServerEndpoint()
{
    QFile ini(ServerIniPath());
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
    if (!socket.isEmpty() && !socket.startsWith(ServerFolder())) {
        const QString folder = QFileInfo(socket).absolutePath();
        if (folder != QDir::tempPath() && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return {QStringLiteral("--defaults-file=") + ServerIniPath(), QStringLiteral("--tmpdir=") + ServerTempDir(),
            QStringLiteral("--secure-file-priv=") + ServerFilesDir()};
}
