#include "cli/command.h"
#include "cli/command_functions.h"

#include "data/data_module.h"
#include "data/register_check.h"

namespace cli {

int RunCheckCommand(CommandContext &context)
{
    // Each finding on a line of its own, then the summary; the status tells
    // a script whether anything was found.
    const QList<RegisterFinding> findings = CheckRegister(context.dm->_db, context.dm->CurrentAssociationId());
    for (const RegisterFinding &f : findings)
        context.out(FindingText(f));
    context.out(FindingsSummary(findings));
    return findings.isEmpty() ? Done : Failed;
}

} // namespace cli
