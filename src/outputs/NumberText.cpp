#include "outputs/NumberText.h"

#include <charconv>

namespace orbiscribe {

// std::to_chars with the general format and precision 6 writes exactly what
// printf("%.6g") writes in the C locale, which is the iostream default; it
// never looks at the locale.
char* formatNumber(char* buffer, double value)
{
    return std::to_chars(buffer, buffer + 32, value, std::chars_format::general, 6).ptr;
}

char* formatNumber(char* buffer, std::int64_t value)
{
    return std::to_chars(buffer, buffer + 32, value).ptr;
}

void appendNumber(std::string& text, double value)
{
    char buffer[32];
    text.append(buffer, formatNumber(buffer, value));
}

void appendNumber(std::string& text, std::int64_t value)
{
    char buffer[32];
    text.append(buffer, formatNumber(buffer, value));
}

void writeNumber(std::ostream& out, double value)
{
    char buffer[32];
    out.write(buffer, formatNumber(buffer, value) - buffer);
}

void writeNumber(std::ostream& out, std::int64_t value)
{
    char buffer[32];
    out.write(buffer, formatNumber(buffer, value) - buffer);
}

} // namespace orbiscribe
