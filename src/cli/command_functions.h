#pragma once
// The functions behind the entries of CommandTable(), one file each.
namespace cli {

class CommandContext;

int RunBackupCommand(CommandContext &context);
int RunRestoreCommand(CommandContext &context);
int RunExportCommand(CommandContext &context);
int RunImportCommand(CommandContext &context);
int RunReportCommand(CommandContext &context);
int RunSqlCommand(CommandContext &context);
int RunCheckCommand(CommandContext &context);
int RunRemindersCommand(CommandContext &context);

} // namespace cli
