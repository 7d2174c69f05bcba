#pragma once

#include <cstdint>
#include <string>

namespace orbiscribe {

// The most an input or parameter file may hold: 2 GiB, far above any real
// MOPAC output, so that a pipe that never ends cannot fill the memory.
inline constexpr std::uint64_t maxInputBytes = std::uint64_t{2} << 30;

enum class InputFileProblem {
    None,
    CannotOpen,    // missing, no permission, ...: the classic "cannot open" case
    NotAFile,      // a directory, a device, a socket
    TooLarge,      // more than the limit
    BinaryContent, // a NUL byte
    ReadError,     // the system refused a read, or a signal interrupted it
    OutOfMemory,   // the file, or what its reader makes of it, does not fit in memory
};

struct InputFileText {
    std::string text;  // the whole file, when error is empty
    std::string error; // why it could not be read, for the user; names the file
    InputFileProblem problem = InputFileProblem::None;
    bool ok() const { return problem == InputFileProblem::None; }
};

// Reads a whole input or parameter file into memory, once.
//
// Only a regular file or a FIFO (a named pipe, or a process substitution such
// as <(zcat out.mno.gz)) is read; a directory, a device or a socket is refused
// before it is opened. Reading stops with an error past `maxBytes`, and at the
// first NUL byte, whose line is named: MOPAC outputs are text. A read that a
// signal interrupts (a FIFO whose writer never comes) ends with an error too,
// so that a front end's stop request is not held up by a blocked read.
InputFileText readInputFile(const std::string& path, std::uint64_t maxBytes = maxInputBytes);

} // namespace orbiscribe
