#pragma once
// Long work of a command shows a bar with its percentage on stderr when
// stderr is a terminal; otherwise (cron, a pipe) nothing is shown, so what
// is mailed holds results only.
namespace cli {

void InstallTerminalProgress();

} // namespace cli
