#pragma once

// Stand-ins for the people in front of the window: file dialogs answered from
// a script, and message boxes that are recorded instead of shown.

#include "gui/VclDialogs.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbiscribe::testing {

inline vcl::FileDialogAnswer accepted(std::string fileName, int filterIndex = 1)
{
    return {true, std::move(fileName), filterIndex};
}

inline vcl::FileDialogAnswer cancelled() { return {}; }

class ScriptedFileDialogs : public vcl::FileDialogService {
public:
    vcl::FileDialogAnswer execute(const vcl::FileDialogRequest& request) override
    {
        requests.push_back(request);
        if (throwNext) {
            const std::string message = *throwNext;
            throwNext.reset();
            throw std::runtime_error(message);
        }
        if (answers.empty()) {
            ++unanswered; // a dialog the script did not expect: cancel it
            return cancelled();
        }
        const vcl::FileDialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<vcl::FileDialogAnswer> answers;
    std::vector<vcl::FileDialogRequest> requests;
    std::optional<std::string> throwNext;
    int unanswered = 0;
};

struct ShownMessage {
    std::string text;
    std::string title;
    vcl::MessageIcon icon = vcl::MessageIcon::None;

    bool operator==(const ShownMessage&) const = default;
};

class RecordingMessageBoxes : public vcl::MessageBoxService {
public:
    void show(const std::string& text, const std::string& title, vcl::MessageIcon icon) override
    {
        shown.push_back({text, title, icon});
    }

    std::vector<ShownMessage> shown;
};

inline ShownMessage errorBox(std::string text) { return {std::move(text), vcl::errorTitle}; }
inline ShownMessage warningBox(std::string text) { return {std::move(text), vcl::warningTitle}; }

} // namespace orbiscribe::testing
