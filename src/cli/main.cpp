#include "cli/CommandLine.h"
#include "cli/StopSignals.h"

#include <iostream>
#include <new>
#include <unistd.h>

int main(int argc, char** argv)
{
    orbiscribe::installStopSignalHandlers();
    // The job says itself when memory runs out; this catches it anywhere else.
    try {
        return orbiscribe::runCommandLine(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
    } catch (const std::bad_alloc&) {
        std::cerr << "Orbiscribe error: There is not enough memory for this run.\n";
        return 1;
    }
}
