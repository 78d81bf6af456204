#include "cli/command.h"
#include "cli/command_functions.h"

namespace cli {

int RunExportCommand(CommandContext &context) { return context.fail(QStringLiteral("Este comando ainda não está disponível.")); }

} // namespace cli
