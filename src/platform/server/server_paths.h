#pragma once
// Where the private database server of this installation lives, all under
// AppDir() + "AppData/mysql/", and how the program reaches it.
#include <QHash>
#include <QString>
#include <QStringList>

QString ServerFolder();       // AppData/mysql/
QString ServerIniPath();      // AppData/mysql/my.ini
QString ServerToolsDir();     // AppData/mysql/bin/ (trailing '/')
QString ServerProgramPath();  // AppData/mysql/bin/mysqld_server
QString ServerDataDir();      // AppData/mysql/data
QString ServerTempDir();      // AppData/mysql/tmp: the server's own temporary folder
QString ServerPidFilePath();  // AppData/mysql/mysqld.pid
QString ServerLogPath();      // AppData/mysql/mysqld.err
QString ServerFilesDir();     // AppData/mysql/files: the only folder the server reads or writes files in
// The socket a new installation's server listens on: inside AppData/mysql,
// or in the temporary folder (a name derived from the installation's path)
// when that path would be too long for a socket address.
QString ServerSocketPath();

// Where the server of this installation listens, as its my.ini says: the
// [client] section first, then [mysqld]; port 3307 and no socket when the
// file names none. The option file is the one source of truth: the program,
// its tools and the server all read it.
struct ServerEndpoint {
    int port = 3307;
    QString socket; // empty: connect by TCP to 127.0.0.1:port
};
ServerEndpoint PrivateServerEndpoint();
// The same read from an option file's text.
ServerEndpoint ParseServerEndpoint(const QString &iniText);
// The key = value lines of one section of an option file's text: keys in
// lower case with '-' for '_', values without surrounding quotes.
QHash<QString, QString> OptionFileSection(const QString &iniText, const QString &section);

// The server program is given its option file explicitly, its own
// temporary folder, and the one folder it may read and write files in
// (also for folders whose my.ini predates these settings).
QStringList ServerArguments();
