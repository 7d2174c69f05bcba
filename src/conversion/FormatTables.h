#pragma once

#include <string>

namespace orbiscribe {

// Texts made from the registered formats, so that the help, the window, the
// completion and the README list exactly the formats the job writes.

// The formats as --help lists them, one line each.
std::string helpFormatList();

// The endings of -o as the usage message lists them: ".png, .pov, ... or .cube".
std::string outputEndingsText();

// The classic window's dialog filters ("Name (*.x)|*.x|..."): the formats
// it writes, and the inputs (formats that share a filter name listed together).
std::string windowOutputFilter();
std::string windowInputFilter();

// The bash completion: `scriptTemplate` with @OUTPUT_ENDINGS@ and
// @INPUT_ENDINGS@ replaced by the endings, without dots, joined by "|".
std::string completionScript(std::string scriptTemplate);

// The README's table of output formats, in Markdown, one row a format.
std::string readmeFormatTable();

} // namespace orbiscribe
