#pragma once

#include "conversion/ConversionSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbiscribe {

// The rules of the window's fields and file names, kept free of any widget so
// that they read (and can be checked) on their own. Every number text here is
// locale-free: "." is the decimal point whatever the user's locale.

// The value a real-valued field ("Threshold", "Cutoff", "Bond Length") stores
// for its text, read as a string-to-double conversion reads it: leading white
// space skipped, then the longest leading decimal number (sign, digits with an
// optional ".", an optional exponent), rounded to float. Nothing when the text
// has no such number, when its value is 0 (the setting keeps its value), or
// when it lies outside the range of float (overflow is no value, not a crash).
// Only decimal numbers count: "inf", "nan" and hexadecimal give nothing.
std::optional<float> realFieldValue(std::string_view text);

// A real-valued field's text for its stored value: printf "%g".
std::string realFieldText(float value);

// An integer field's text for its up-down's position: printf "%i".
std::string integerFieldText(int value);

// The number an up-down takes from its edit when its position is read: the
// text must be a whole number (white space around it and a sign allowed)
// from `minimum` to `maximum`; otherwise nothing, and the position stands.
std::optional<int> upDownTextValue(std::string_view text, int minimum, int maximum);

// What "Out File..." makes of the save dialog's name and selected filter.
struct OutputNameChoice {
    std::string outputFileName;
    const OutputFormat* outputFormat = nullptr;
    // The name the save dialog offers next time, when it changes: the chosen
    // name without its ".pov" or ".ls" ending.
    std::optional<std::string> dialogFileName;
    // The filter that matches the format (1 POV-Ray, 2 LScript), selected in
    // the dialog next time, so that the offered name gives the same format again.
    int filterIndex = 1;
};

// The window writes the formats registered with a window filter, in their
// order (POV-Ray, then LScript).
std::vector<const OutputFormat*> windowOutputFormats();

// A typed ending of a window format, ".pov" or ".ls" (exact case, after the
// last ".", which must not be the first character; a "." in a folder name
// gives an ending with a "/" in it and so never matches) picks the format and
// stays. Without one, the filter adds its format's ending: filter 1 (POV-Ray)
// ".pov", any other the last format's, ".ls".
OutputNameChoice deriveOutputName(std::string_view dialogFileName, int filterIndex);

} // namespace orbiscribe
