// Writes the texts made from the format registry at build time, and checks
// the README's table against it:
//   orbiscribe-format-tables completion TEMPLATE OUTPUT
//   orbiscribe-format-tables readme-table
//   orbiscribe-format-tables check-readme README.md
#include "conversion/FormatTables.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool readWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return static_cast<bool>(in);
}

// The README's table: the lines from its header row to the first line that
// is not a table row.
std::string readmeTable(const std::string& readme)
{
    const std::size_t start = readme.find("\n| ending | format |");
    if (start == std::string::npos)
        return {};
    std::string table;
    std::istringstream lines(readme.substr(start + 1));
    for (std::string line; std::getline(lines, line) && line.starts_with("|");)
        table += line + "\n";
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "completion" && argc == 4) {
        std::string scriptTemplate;
        if (!readWhole(argv[2], scriptTemplate)) {
            std::cerr << "cannot read " << argv[2] << '\n';
            return 1;
        }
        std::ofstream out(argv[3], std::ios::binary);
        out << orbiscribe::completionScript(scriptTemplate);
        return out.flush() ? 0 : 1;
    }
    if (mode == "readme-table" && argc == 2) {
        std::cout << orbiscribe::readmeFormatTable();
        return 0;
    }
    if (mode == "check-readme" && argc == 3) {
        std::string readme;
        if (!readWhole(argv[2], readme)) {
            std::cerr << "cannot read " << argv[2] << '\n';
            return 1;
        }
        const std::string expected = orbiscribe::readmeFormatTable();
        const std::string found = readmeTable(readme);
        if (found == expected)
            return 0;
        std::cerr << argv[2] << ": the table of formats differs from the registered formats.\nFound:\n"
                  << found << "Registered (orbiscribe-format-tables readme-table):\n"
                  << expected;
        return 1;
    }
    std::cerr << "usage: orbiscribe-format-tables completion TEMPLATE OUTPUT | readme-table | check-readme README\n";
    return 2;
}
