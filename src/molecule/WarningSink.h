#pragma once

#include <string>

namespace orbiscribe {

// Where the core hands a warning for the user. The window shows it in a
// modal box; the command line prints it. The core never talks to a UI itself.
class WarningSink {
public:
    virtual ~WarningSink() = default;
    virtual void showWarning(const std::string& message) = 0;
};

} // namespace orbiscribe
