#pragma once

namespace orbiscribe {

// SIGINT, SIGTERM and SIGHUP (unless ignored, as under nohup) as a request
// to stop: the first one only sets a flag, which the conversion reads after
// every lattice layer (and the render while POV-Ray runs), so that the
// command line can remove its temporary file and exit with 128 + the signal.
// A second signal ends the process at once, as if no handler were installed,
// after killing POV-Ray and removing the temporary files and the render
// folder (see StopCleanup.h). The handlers do not restart interrupted system
// calls, so a read blocked on a FIFO returns at the first signal.
void installStopSignalHandlers();

// The signal that asked to stop (SIGINT, SIGTERM or SIGHUP), or 0.
int receivedStopSignal();

} // namespace orbiscribe
