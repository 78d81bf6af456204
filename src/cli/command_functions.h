#pragma once
// The functions behind the entries of CommandTable(), one file each.
namespace cli {

class Arguments;
class CommandContext;
enum class Access;

int RunBackupCommand(CommandContext &context);
int RunRestoreCommand(CommandContext &context);
int RunExportCommand(CommandContext &context);
int RunImportCommand(CommandContext &context);
int RunReportCommand(CommandContext &context);
int RunSqlCommand(CommandContext &context);
int RunCheckCommand(CommandContext &context);
int RunRemindersCommand(CommandContext &context);
int RunSepaCommand(CommandContext &context);
// What `sepa` needs of the register for these arguments: nothing when they
// are wrong (the usage is told first), else the register shared.
Access SepaAccess(const Arguments &given);

} // namespace cli
