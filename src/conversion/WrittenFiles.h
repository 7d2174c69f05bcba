#pragma once

#include "conversion/ConversionSettings.h"

#include <string>
#include <vector>

namespace orbiscribe {

// A file a run will write, with what it is for messages: "output file x.obj",
// "material file x.mtl of x.obj", "scene x.pov kept beside x.png", "sheet s.png".
struct WrittenFile {
    std::string path;
    std::string role;
};

// Every file one conversion writes: the output, an OBJ's material file, a
// picture's kept scene.
std::vector<WrittenFile> filesWrittenBy(const ConversionSettings& settings);

// The message for the first written file that is the input or the parameter
// file, or for the first two written files that are one file (one would
// replace the other): the same file on disk (a link, a hard link, "./x"), or
// the same path once made absolute with its existing links resolved. Empty
// when there is none. Checked before anything is
// written, so a refused run leaves every file as it was.
std::string findWrittenFileClash(const std::vector<WrittenFile>& written, const std::string& input,
                                 const std::string& parameters);

} // namespace orbiscribe
