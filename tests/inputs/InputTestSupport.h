#pragma once

#include "inputs/InputFile.h"
#include "inputs/MopacOrbitals.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace orbiscribe::test {

// A file of tests/data/mopac22 (name relative to it), whole.
inline std::string mopac22Text(const std::string& name)
{
    InputFileText file = readInputFile(std::string(ORBISCRIBE_TEST_DATA) + "/mopac22/" + name);
    EXPECT_TRUE(file.ok()) << file.error;
    return file.text;
}

inline std::string withCrLf(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

// The orbitals a reader gave, or a failed expectation that shows its message.
inline MopacOrbitals orbitalsOf(const std::variant<MopacOrbitals, std::string>& result)
{
    if (const std::string* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<MopacOrbitals>(result);
}

inline std::string errorOf(const std::variant<MopacOrbitals, std::string>& result)
{
    if (const std::string* error = std::get_if<std::string>(&result))
        return *error;
    ADD_FAILURE() << "read without error";
    return {};
}

} // namespace orbiscribe::test
