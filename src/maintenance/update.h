#pragma once
// The self-update: reads the update location's version list, and when the
// user agrees downloads the listed files into the program folder, runs the
// database script that came (AppData/Tesselmar.sql), unpacks a new program
// version (Tesselmar.zi, a zip archive) into AppData/ and restarts the
// program through a shell script that replaces the program file.
#include "maintenance/sql_script.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

class QLabel;
class QProgressBar;

namespace ds {
class Connection;
}

// The decimal digits of the trimmed text read in order as one whole number
// ("0.1.2.7" is 127, "0.1.2.10" is 1210); -1 when the text has no digit.
// Numbers too large to hold compare as the largest one.
qint64 VersionNumber(const QString &version);

// The program's own version as a number.
qint64 ProgramVersionNumber();

// One file line of the version list: "name=folder" or "name=folder=extra".
// The folder is relative to the program folder, written with '\' or '/';
// it comes back with '/' separators and, unless empty (the program folder
// itself), ending with '/'.
struct UpdateFileLine {
    QString name;
    QString folder;
    QString extra;
};
UpdateFileLine ParseUpdateFileLine(const QString &line);

// Why storing `name` into `folder` (as ParseUpdateFileLine gives them)
// under `programFolder` would write outside the program folder: a name that
// is not a plain file name, an absolute folder, "..", or a link on the way
// (a link already in the program folder would carry the file elsewhere).
// Empty when it stays inside.
QString UnsafeUpdateTarget(const QString &programFolder, const QString &name, const QString &folder);

// How the update starts (true) and stops (false) the private database
// server around a database script when the program is not connected: the
// program's server switch, installed by the program at start.
using DatabaseServerSwitch = std::function<bool(ds::Connection &db, bool start)>;
void SetDatabaseServerSwitch(DatabaseServerSwitch serverSwitch);

class TObj_Update {
public:
    // `location`: the update location's folder address, ending in '/'.
    explicit TObj_Update(const QString &location = QString());

    // Reads the version list; true when a newer version than `current` is
    // published and every file it lists stays inside the program folder.
    bool CheckForUpdate(qint64 current);
    // Downloads the listed files in order (stopping at the first failure),
    // runs the database script and puts a new program version in place.
    // True when every download succeeded.
    bool ApplyUpdate();
    // Writes the restart script and runs it in the background; false (with
    // LastErrorPlace / LastErrorDetail set) when it cannot be written.
    bool CreateBatchFile();

    // The controls the work reports on (any may be null).
    void setControls(QLabel *title, QLabel *status, QProgressBar *bar);
    // The connection the database script runs on. When it is open (the
    // program is running with its database) the script runs over it and it
    // stays open; otherwise the private server is started for the script and
    // stopped afterwards. Default: the data module's connection.
    void setConnection(ds::Connection *db) { db_ = db; }
    // The running program's file and process (the restart script replaces
    // and ends them); tests point them elsewhere.
    void setProgram(const QString &programFile, pid_t pid);

    QString ProgramFolder;    // folder of the program file, ending with '/'
    QString PublishedVersion; // line 1 of the list, trimmed
    qint64 PublishedNumber = -1;
    QStringList VersionLines; // the list's lines, blank file lines left out
    // The first, second and third "="-separated parts of each file line.
    QStringList FileNames, FileFolders, FileExtras;

    int fileCount() const { return int(FileNames.size()); }
    // Why the list was refused (a file that would land outside the program
    // folder); empty when it was not.
    QString refusal() const { return refusal_; }
    // Why the last check read no version list (the update location could
    // not be reached, or answered with something else); empty when it read
    // one.
    QString checkFailure() const { return checkFailure_; }
    // Whether the database script ran, and what came of it.
    bool scriptRan() const { return scriptRan_; }
    bool scriptRanOnOpenConnection() const { return scriptOnOpen_; }
    const ScriptRunResult &scriptResult() const { return scriptResult_; }
    // The encoding the script was read in ("UTF-8" or "Windows-1252").
    QString scriptEncoding() const { return scriptEncoding_; }
    // Why a new program version that arrived was not put in place; empty
    // when none came or it was.
    QString programFailure() const { return programFailure_; }
    // Whether the restart script was started (the program ends shortly).
    bool restartStarted() const { return restartStarted_; }

private:
    void setStatus(const QString &text);
    void setProgress(int value);
    bool checkTargets();
    void runScript(const QString &path);
    void installProgram(const QString &zi);
    bool extractNewVersion(const QString &zip);

    QString location_;
    QString programFile_;
    pid_t pid_;
    ds::Connection *db_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *status_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QString refusal_;
    QString checkFailure_;
    bool scriptRan_ = false;
    bool scriptOnOpen_ = false;
    ScriptRunResult scriptResult_;
    QString scriptEncoding_;
    QString programFailure_;
    bool restartStarted_ = false;
};
