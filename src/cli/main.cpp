#include "cli/CommandLine.h"
#include "cli/StopSignals.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    orbiscribe::installStopSignalHandlers();
    return orbiscribe::runCommandLine(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
