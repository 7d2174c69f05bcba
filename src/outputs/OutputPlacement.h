#pragma once

// Where a finished output goes, and the hidden file it is finished in.
//
// An output is written under a unique hidden name in the folder of the file
// it replaces and renamed over it once complete, so that two runs onto one
// name never mix their bytes and a failed run leaves the old file whole.
// A symbolic link is written through: its target (a regular file) is
// replaced and the link stays, as editors and shells treat links. A name
// that stands for a device, a FIFO or a folder, or a link that leads
// nowhere, is never replaced by a rename: text outputs write into it in
// place (a FIFO or /dev/stdout is a fair destination for text), pictures and
// sheets refuse it.

#include <string>

namespace orbiscribe {

// The name a temporary file replaces: `path`, or a symbolic link's target.
// Empty when the output must not be renamed into place (see above).
std::string replacedPath(const std::string& path);

// Creates a new, empty file beside `path` under a hidden, unused name, with
// the permissions of the file it replaces (or those a new file would get).
// Empty when the folder refuses it; errno then says why.
std::string createTemporaryBeside(const std::string& path);

// Why `path` cannot take an output, as a user reads it: "the folder /x does
// not exist", "Permission denied", ... Empty when nothing is found wrong.
std::string outputProblem(const std::string& path);

} // namespace orbiscribe
