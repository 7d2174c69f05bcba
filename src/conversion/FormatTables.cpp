/*
 * Renders the registered output and input formats as text for several readers: the command line's
 * help, a sentence of endings, the window's file dialogs, a completion script and a Markdown
 * table. Each public function walks outputFormats(), inputFormats() or both and builds a fresh
 * string, so entries follow the order of those lists and no state is kept between calls. The
 * helpers above them hold the separators and padding that each syntax needs.
 */
#include "conversion/FormatTables.h"

#include "inputs/InputFormat.h"
#include "outputs/OutputFormat.h"

#include <algorithm>
#include <vector>

namespace orbiscribe {

namespace {

// Drops one leading dot only: ".molden.input" becomes "molden.input", and an ending without a dot
// stays as it is.
std::string withoutDot(std::string_view ending)
{
    return std::string(ending.substr(ending.starts_with('.') ? 1 : 0));
}

template <typename Format>
std::string endingPattern(const std::vector<Format>& formats)
{
    std::string pattern;
    // The bar depends on the whole pattern so far, not on the current format, so it also separates
    // the last ending of one format from the first of the next.
    for (const Format& format : formats)
        for (std::string_view ending : format.endings)
            pattern += (pattern.empty() ? "" : "|") + withoutDot(ending);
    return pattern;
}

void replaceAll(std::string& text, std::string_view key, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains the key is not
    // expanded again. The key must not be empty: it would match at every step and the loop would
    // not end.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

// "Name (*.a *.b)|*.a;*.b": one entry of a dialog filter.
std::string filterEntry(std::string_view name, const std::vector<std::string_view>& endings)
{
    std::string names;
    std::string patterns;
    for (std::string_view ending : endings) {
        names += (names.empty() ? "*" : " *") + std::string(ending);
        patterns += (patterns.empty() ? "*" : ";*") + std::string(ending);
    }
    return std::string(name) + " (" + names + ")|" + patterns;
}

// "  .png    PNG picture": one format in the help.
std::string helpLine(const std::vector<std::string_view>& endings, std::string_view description)
{
    std::string line;
    for (std::string_view ending : endings)
        line += (line.empty() ? "" : " ") + std::string(ending);
    // At least two spaces before the description, which help2man takes as
    // the end of the term (".molden .molden.input  Molden file").
    const bool wide = line.size() >= 7;
    // ".png" is padded to 7 characters and followed by one space, so short entries align; ".molden
    // .molden.input" has 21 already and gets two spaces instead.
    line.resize(std::max<std::size_t>(line.size(), 7), ' ');
    return "  " + line + (wide ? "  " : " ") + std::string(description) + "\n";
}

} // namespace

std::string helpFormatList()
{
    std::string text = "Formats (the ending of --output picks one):\n";
    for (const OutputFormat& format : outputFormats())
        text += helpLine(format.endings, format.description);
    text += "Inputs (told apart by their content):\n";
    for (const InputFormat& format : inputFormats())
        text += helpLine(format.endings, format.description);
    return text;
}

std::string outputEndingsText()
{
    std::vector<std::string> endings;
    for (const OutputFormat& format : outputFormats())
        for (std::string_view ending : format.endings)
            endings.emplace_back(ending);
    std::string text;
    // The first ending is tested before the last, so a single one gets no " or "; three give "a, b
    // or c".
    for (std::size_t i = 0; i < endings.size(); ++i)
        text += (i == 0 ? "" : i + 1 == endings.size() ? " or " : ", ") + endings[i];
    return text;
}

std::string windowOutputFilter()
{
    std::string filter;
    // A format without a filter name stays out of the dialog but is still listed in the help.
    for (const OutputFormat& format : outputFormats())
        if (!format.windowFilter.empty())
            filter += (filter.empty() ? "" : "|") + filterEntry(format.windowFilter, format.endings);
    return filter;
}

std::string windowInputFilter()
{
    // Formats that share a filter name form one entry, in order of first appearance.
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> groups;
    for (const InputFormat& format : inputFormats()) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&format](const auto& entry) { return entry.first == format.windowFilter; });
        // Inserting may move the groups, so the iterator is taken anew from insert before endings
        // are appended.
        if (group == groups.end())
            group = groups.insert(groups.end(), {format.windowFilter, {}});
        group->second.insert(group->second.end(), format.endings.begin(), format.endings.end());
    }
    std::string filter;
    for (const auto& [name, endings] : groups)
        filter += (filter.empty() ? "" : "|") + filterEntry(name, endings);
    return filter;
}

std::string completionScript(std::string scriptTemplate)
{
    replaceAll(scriptTemplate, "@OUTPUT_ENDINGS@", endingPattern(outputFormats()));
    replaceAll(scriptTemplate, "@INPUT_ENDINGS@", endingPattern(inputFormats()));
    return scriptTemplate;
}

std::string readmeFormatTable()
{
    std::string table = "| ending | format | opens in | example |\n|---|---|---|---|\n";
    for (const OutputFormat& format : outputFormats()) {
        // Each format needs at least one ending; the first names the row and the example's file,
        // as in "-o water.png".
        const std::string ending(format.endings.front());
        std::string example = "orbiscribe-cli water.mno --mo homo";
        if (!format.exampleOptions.empty())
            example += " " + std::string(format.exampleOptions);
        example += " -o water" + ending;
        std::string contents(format.description);
        if (!format.details.empty())
            contents += ": " + std::string(format.details);
        // Texts go in unescaped, so a "|" in a description would split the cell.
        table += "| `" + ending + "` | " + contents + " | " + std::string(format.opensIn) +
                 " | `" + example + "` |\n";
    }
    return table;
}

} // namespace orbiscribe
