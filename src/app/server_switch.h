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
    int answerMs = 3000;  // for a server that accepted a connection to greet it
    int busyMs = 120000;  // for a server whose log keeps growing
    int stopMs = 30000;   // for a server to end after SIGTERM
};
ServerWaits &ServerSwitchWaits();

// Start: checks the installation, stops a server of this installation left
// over from an earlier run, starts a fresh one and opens `db`; true when
// the connection is open. Stop: closes `db` and stops this installation's
// server; always false.
bool SwitchDatabaseServer(ds::Connection &db, bool start);

// Opens `db` on this installation's server that someone else started,
// starting nothing and showing nothing; false with the reason in `why`.
bool ConnectToRunningServer(ds::Connection &db, QString *why = nullptr);

// Calls SwitchDatabaseServer(db, true) until it succeeds, at most
// `maxAttempts` times and never once the program is asked to end; every
// attempt restarts the server. `onAttempt` hears each attempt's number.
bool StartConnectionAttempts(ds::Connection &db, int maxAttempts = 3,
                             const std::function<void(int attempt)> &onAttempt = {});

// The reason shown when the system refuses to start the server program, by
// the program's error code; empty for codes that show no box.
QString StartRefusalReason(int code);

// Why the last start of the server did not bring it up, as far as the
// installation, its error log (the lines that start wrote), the disk or the
// server's silence tell; set by every start.
enum class ServerStartFailure {
    None,
    Unknown,
    NotInstalled,  // no my.ini or no server program (told by the start itself)
    ForeignServer, // another database server runs here (told by the start itself)
    DiskFull,
    PortTaken, // another program holds the server's port
    NoAnswer,  // a connection was accepted but the server never greeted it
};
ServerStartFailure LastServerStartFailure();
// Whether starting again cannot help (the attempts stop).
bool IsFinalStartFailure(ServerStartFailure failure);
// What the user is told about a failure, with what to do; empty for the
// failures the start told already and for an unknown cause.
QString StartFailureText(ServerStartFailure failure);
// The text for a failure whose cause is not known.
QString ServerStartFailedText();
// Whether lines of the server's error log say that a write found no space.
bool LogTellsDiskFull(const QString &logText);
// Whether they say that the server's port is taken by another program.
bool LogTellsPortTaken(const QString &logText);
// The server's error log from byte `offset` on (its last 64 KiB at most).
QString ServerLogFrom(qint64 offset);
// What the user is told when the server cannot start on a full disk.
QString DiskFullText();

// From now on a lost connection to the private server is told to the user
// once (a message box), and the next action starts the server again when
// it is gone before the connection is opened again, saying whether it could.
void WatchDatabaseLink(ds::Connection &db);
