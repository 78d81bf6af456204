#pragma once
// Where a command takes a backup's passphrase from: a file given by
// --frase-ficheiro that only its owner may read, or the terminal (never
// shown as typed) when stdin is one. Never from the command line itself,
// where other users of the computer could read it.
#include <QByteArray>

namespace cli {

class CommandContext;

// Reads the passphrase into `passphrase`; a new one (a backup's) is typed
// twice on the terminal and must be long enough. Returns Done, or the
// status the command ends with after the reason was told: Failed for a
// file refused, WrongUsage when there is neither a file nor a terminal.
int CommandPassphrase(CommandContext &context, bool newOne, QByteArray *passphrase);

} // namespace cli
