#pragma once

// The window's dialogs and message boxes. The controls here hold the state the
// window reads (file name, filter, selected filter); the showing itself goes
// through a service interface, so that the real program shows Qt's dialogs
// and the tests answer them without a person.

#include <string>
#include <string_view>
#include <vector>

namespace orbiscribe::vcl {

// One pair of a dialog filter: "POV-Ray Scene File (*.pov)" and "*.pov".
struct FileFilter {
    std::string description;
    std::string patterns; // separated by ";"
};

// Splits a filter written as description and pattern pairs separated by
// vertical bars ("Text (*.txt)|*.txt"). A trailing description without its
// pattern is dropped.
std::vector<FileFilter> parseFilter(std::string_view filter);

// The same filter as a Qt name filter ("Text (*.txt)"): the description when
// it already ends with its patterns in parentheses, otherwise the description
// followed by them.
std::string qtNameFilter(const FileFilter& filter);

enum class FileDialogMode { Open, Save };

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string fileName; // offered name; empty when none was ever chosen
    std::string filter;   // description and pattern pairs, "|"-separated
    int filterIndex = 1;  // 1-based index of the filter selected at opening
};

struct FileDialogAnswer {
    bool accepted = false;
    std::string fileName;
    int filterIndex = 1; // 1-based index of the filter selected at closing
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Shows the dialog modally and returns when it is closed.
    virtual FileDialogAnswer execute(const FileDialogRequest& request) = 0;
};

// An open dialog and its state. The file name and the selected filter change
// only when the user confirms; a cancelled dialog leaves both as they were.
// No existence check and no default extension: the name is taken as typed.
class TOpenDialog {
public:
    TOpenDialog(FileDialogService& service, std::string filter,
                FileDialogMode mode = FileDialogMode::Open);

    // True when the user confirmed.
    bool execute();

    std::string fileName;
    std::string filter;
    int filterIndex = 1;

private:
    FileDialogService& service_;
    FileDialogMode mode_;
};

// A save dialog: never asks before an existing file is overwritten.
class TSaveDialog : public TOpenDialog {
public:
    TSaveDialog(FileDialogService& service, std::string filter);
};

enum class MessageIcon { None, Error };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // A modal box with the text, the title and one OK button; returns when
    // it is closed.
    virtual void show(const std::string& text, const std::string& title, MessageIcon icon) = 0;
};

inline constexpr const char* errorTitle = "Orbiscribe error";
inline constexpr const char* warningTitle = "Orbiscribe warning";
// The application's title, which heads its exception display.
inline constexpr const char* applicationTitle = "Orbiscribe";

// The application's standard exception display: the exception's message in a
// modal error box. Anything thrown that is no std::exception shows an empty
// message.
void showException(MessageBoxService& boxes, const std::string& message);

} // namespace orbiscribe::vcl
