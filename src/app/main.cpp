#include "app/program.h"
#include "cli/command.h"

// With arguments a command of the command line runs without windows;
// without, the windows.
int main(int argc, char *argv[])
{
    if (argc > 1)
        return cli::RunCommandLine(argc, argv);
    return RunProgram(argc, argv);
}
