/*
 * Builds the orbital model that exchange tests start from: it reads a fixture and the PM3
 * parameters from the test data directory, drops loading warnings, and sets the scale and a fixed
 * cutoff.
 */
#pragma once

#include "inputs/InputDocument.h"
#include "orbital/OrbitalModel.h"

#include <gtest/gtest.h>

#include <string>

namespace orbiscribe {

class SilentWarnings : public WarningSink {
public:
    void showWarning(const std::string&) override {}
};

// Orbital `moNumber` of a classic fixture with the PM3 parameter file, scaled.
inline OrbitalModel fixtureModel(const std::string& name, int moNumber, int scale)
{
    const InputDocument document = openInputDocument(std::string(ORBISCRIBE_TEST_DATA) + "/" + name);
    SilentWarnings warnings;
    auto loaded = loadOrbitalModel(document, moNumber, Spin::Alpha,
                                   ParameterChoice{std::string(ORBISCRIBE_TEST_DATA) + "/pm3r.txt", true}, warnings);
    // A failed load is reported here with the fixture's name, but EXPECT does not return, so
    // std::get then throws and ends the test.
    EXPECT_TRUE(std::holds_alternative<OrbitalModel>(loaded)) << name;
    OrbitalModel model = std::get<OrbitalModel>(std::move(loaded));
    model.setScale(static_cast<float>(scale));
    model.setCutoff(3.5f);
    return model;
}

} // namespace orbiscribe
