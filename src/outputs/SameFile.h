#pragma once

#include <string>

namespace orbiscribe {

// Whether two paths name one existing file: the same device and inode, so
// that "./out.mno", "../dir/out.mno", a hard link and a symbolic link all
// count. False when either does not exist (an output not yet written cannot
// be an input).
bool namesSameFile(const std::string& first, const std::string& second);

} // namespace orbiscribe
