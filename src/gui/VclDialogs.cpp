/*
 * Keeps the state of the file dialogs and hands the showing to a service: execute() sends the
 * current name and filter as a request and takes over the answer when it was accepted. The two
 * filter functions turn the "|"-separated filter text into pairs and each pair into the form Qt
 * expects.
 */
#include "gui/VclDialogs.h"

#include <utility>

namespace orbiscribe::vcl {

// "A|*.a|B" splits into three parts; the loop takes the pair at 0 and stops, as "B" has no
// partner. A text ending in a bar yields an empty last part.
std::vector<FileFilter> parseFilter(std::string_view filter)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::size_t end = bar == std::string_view::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<FileFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        filters.push_back({std::string(parts[i]), std::string(parts[i + 1])});
    return filters;
}

// Patterns "*.a;*.b" become the suffix "(*.a *.b)", which is added unless the description already
// ends with exactly that.
std::string qtNameFilter(const FileFilter& filter)
{
    std::string patterns = filter.patterns;
    for (char& c : patterns)
        if (c == ';')
            c = ' ';
    const std::string suffix = "(" + patterns + ")";
    const std::string& description = filter.description;
    if (description.size() >= suffix.size()
        && description.compare(description.size() - suffix.size(), suffix.size(), suffix) == 0)
        return description;
    return description + " " + suffix;
}

TOpenDialog::TOpenDialog(FileDialogService& service, std::string dialogFilter, FileDialogMode mode)
    : filter(std::move(dialogFilter)), service_(service), mode_(mode)
{
}

bool TOpenDialog::execute()
{
    const FileDialogAnswer answer = service_.execute({mode_, fileName, filter, filterIndex});
    if (!answer.accepted)
        return false;
    fileName = answer.fileName;
    filterIndex = answer.filterIndex;
    return true;
}

TSaveDialog::TSaveDialog(FileDialogService& service, std::string dialogFilter)
    : TOpenDialog(service, std::move(dialogFilter), FileDialogMode::Save)
{
}

void showException(MessageBoxService& boxes, const std::string& message)
{
    boxes.show(message, applicationTitle, MessageIcon::Error);
}

} // namespace orbiscribe::vcl
