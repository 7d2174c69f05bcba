/*
 * Copies the text sequence by sequence, checking each candidate's length, continuation bytes and
 * decoded value. A failed check consumes a single byte, so the bytes after it are judged afresh
 * and may still start a valid sequence.
 */
#include "outputs/Utf8Text.h"

#include <cstdint>

namespace orbiscribe {

std::string wellFormedUtf8(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so 2 bytes. A stray
        // continuation byte gets 0 and is refused.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size() && lead != 0;
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length > 1) {
            // No overlong forms, surrogates or code points beyond U+10FFFF.
            std::uint32_t code = lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            // Indexed by length: 0xC0 0x80 decodes to 0, below 0x80, and is refused as overlong.
            static constexpr std::uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
            valid = code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        }
        if (valid) {
            result.append(text, i, length);
            i += length;
        } else if (lead >= 0xA0) {
            // Not UTF-8: read as Latin-1 (ISO 8859-1), the usual encoding of
            // older input files, so that "caf\xE9" stays "café".
            result += static_cast<char>(0xC0 | (lead >> 6));
            // For 0xE9 the pair is 0xC3 0xA9.
            result += static_cast<char>(0x80 | (lead & 0x3F));
            ++i;
        } else {
            result += '?';
            ++i;
        }
    }
    return result;
}

} // namespace orbiscribe
