#pragma once
// The register opened for one command, the way the windows would find it:
// with the windows (or another command) running on the folder, their
// server is used and never a second one started; with nobody there, the
// command takes the folder's lock, starts the private server, brings an
// older database up to date, and at the end stops the server (after any
// command working beside it has ended).
#include "app/instance_lock.h"
#include "cli/command.h"

#include <memory>

class TDMDB;

namespace cli {

class RegisterSession {
public:
    RegisterSession();
    ~RegisterSession();
    RegisterSession(const RegisterSession &) = delete;
    RegisterSession &operator=(const RegisterSession &) = delete;

    // Opens the register of AppDir() for `access` (Shared or Alone). Done,
    // or the status to end with after `context` told why (Busy, Failed).
    int open(Access access, const CommandContext &context);
    TDMDB &dm() { return *dm_; }
    // Whether this command started the server (the windows were closed).
    bool startedServer() const { return owner_.isHeld(); }
    // Closes the register; stops the server when it started it.
    void close();

private:
    int openAsGuest(Access access, const CommandContext &context, bool &retry);
    int openTables(const CommandContext &context);

    InstanceLock owner_;
    std::unique_ptr<ServerUseLock> use_;
    std::unique_ptr<TDMDB> dm_;
};

} // namespace cli
