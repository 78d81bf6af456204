#pragma once
// Starting and stopping this installation's private database server and
// opening the program's connection to it.
#include <QString>

#include <functional>

namespace ds {
class Connection;
}

// Bounds of the waits of one start or stop; tests make them short.
struct ServerWaits {
    int appearMs = 10000; // for the started server process to show
    int readyMs = 5000;   // for a silent server to accept connections
    int busyMs = 120000;  // for a server whose log keeps growing
    int stopMs = 30000;   // for a server to end after SIGTERM
};
ServerWaits &ServerSwitchWaits();

// Start: checks the installation, stops a server of this installation left
// over from an earlier run, starts a fresh one and opens `db`; true when
// the connection is open. Stop: closes `db` and stops this installation's
// server; always false.
bool SwitchDatabaseServer(ds::Connection &db, bool start);

// Calls SwitchDatabaseServer(db, true) until it succeeds, at most
// `maxAttempts` times and never once the program is asked to end; every
// attempt restarts the server. `onAttempt` hears each attempt's number.
bool StartConnectionAttempts(ds::Connection &db, int maxAttempts = 3,
                             const std::function<void(int attempt)> &onAttempt = {});

// The reason shown when the system refuses to start the server program, by
// the program's error code; empty for codes that show no box.
QString StartRefusalReason(int code);

// Why the last start of the server did not bring it up, as far as its error
// log (the lines that start wrote) or the disk tells; set by every start.
enum class ServerStartFailure { None, Unknown, DiskFull };
ServerStartFailure LastServerStartFailure();
// Whether lines of the server's error log say that a write found no space.
bool LogTellsDiskFull(const QString &logText);
// The server's error log from byte `offset` on (its last 64 KiB at most).
QString ServerLogFrom(qint64 offset);
// What the user is told when the server cannot start on a full disk.
QString DiskFullText();

// From now on a lost connection to the private server is told to the user
// once (a message box), and the next action starts the server again when
// it is gone before the connection is opened again, saying whether it could.
void WatchDatabaseLink(ds::Connection &db);
