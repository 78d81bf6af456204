#pragma once
// Long work of a command shows a bar with its percentage on stderr when
// stderr is a terminal; otherwise (cron, a pipe) nothing is shown, so what
// is mailed holds results only. Either way, a request to end (Ctrl+C,
// SIGTERM) cancels work that can be undone.
namespace cli {

void InstallTerminalProgress();

} // namespace cli
