#pragma once

// Reading the programs' own files that judge the Gaussian-orbital readers
// (tests/data/gto, made by scripts/make-gto-fixtures.sh): Psi4's cubes and
// run facts, xtb's and NWChem's printed orbital energies. Parsed here, apart
// from the program's own readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orbiscribe::gto_testing {

inline constexpr double bohrInAngstrom = 0.529177210903;
inline constexpr double hartreeInEv = 27.211386245988;

inline std::string gtoDataPath(const std::string& name)
{
    return std::string(ORBISCRIBE_TEST_DATA) + "/gto/" + name;
}

// A cube as Psi4's cubeprop writes it: one orbital, coordinates in bohr.
struct PsiCube {
    std::array<double, 3> origin{};
    std::array<int, 3> count{};
    std::array<std::array<double, 3>, 3> axes{};
    std::vector<double> values;    // x slowest, z fastest
    std::vector<double> halfSteps; // half a unit in the last printed digit of each value
    double largest = 0.0;          // the largest |value|

    std::array<double, 3> point(int i, int j, int k) const
    {
        std::array<double, 3> p = origin;
        for (int c = 0; c < 3; ++c)
            p[c] += i * axes[0][c] + j * axes[1][c] + k * axes[2][c];
        return p;
    }
    std::size_t index(int i, int j, int k) const
    {
        return (static_cast<std::size_t>(i) * count[1] + j) * count[2] + k;
    }
};

// Half a unit in the last digit of a number written as "-3.83095E-08".
inline double halfStepOf(const std::string& word)
{
    const auto point = word.find('.');
    const auto e = word.find_first_of("Ee");
    if (point == std::string::npos || e == std::string::npos || e < point)
        return 0.0;
    const int digits = static_cast<int>(e - point - 1);
    const int exponent = std::atoi(word.c_str() + e + 1);
    return 0.5 * std::pow(10.0, exponent - digits);
}

inline PsiCube readPsiCube(const std::string& path)
{
    PsiCube cube;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    int atoms = 0;
    in >> atoms >> cube.origin[0] >> cube.origin[1] >> cube.origin[2];
    for (int a = 0; a < 3; ++a)
        in >> cube.count[a] >> cube.axes[a][0] >> cube.axes[a][1] >> cube.axes[a][2];
    std::getline(in, line);
    for (int a = 0; a < std::abs(atoms); ++a)
        std::getline(in, line);
    std::string word;
    while (in >> word) {
        const double value = std::strtod(word.c_str(), nullptr);
        cube.values.push_back(value);
        cube.halfSteps.push_back(halfStepOf(word));
        cube.largest = std::max(cube.largest, std::abs(value));
    }
    EXPECT_GT(atoms, 0) << path;
    EXPECT_EQ(static_cast<std::size_t>(cube.count[0]) * cube.count[1] * cube.count[2], cube.values.size()) << path;
    return cube;
}

// facts.txt of a Psi4 run: "key rest of line".
inline std::map<std::string, std::string> readFacts(const std::string& path)
{
    std::map<std::string, std::string> facts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto space = line.find(' ');
        facts[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return facts;
}

inline int firstInteger(const std::string& text)
{
    return std::atoi(text.c_str());
}

// An orbital as a program prints it: its number, energy in hartree, occupied or not.
struct PrintedOrbital {
    int number = 0;
    double energyHartree = 0.0;
    bool occupied = false;
};

struct PrintedFrontier {
    PrintedOrbital homo;
    PrintedOrbital lumo;
};

// xtb's table: "   7   2.0000   -0.3711073   -10.0983 (HOMO)", "   8   -0.1978167   -5.3829 (LUMO)".
inline PrintedFrontier readXtbFrontier(const std::string& path)
{
    PrintedFrontier frontier;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const bool homo = line.find("(HOMO)") != std::string::npos;
        const bool lumo = line.find("(LUMO)") != std::string::npos;
        if (!homo && !lumo)
            continue;
        std::istringstream words(line);
        std::vector<double> numbers;
        double number = 0.0;
        while (words >> number)
            numbers.push_back(number);
        PrintedOrbital& orbital = homo ? frontier.homo : frontier.lumo;
        orbital.number = static_cast<int>(numbers.front());
        orbital.energyHartree = numbers[numbers.size() - 2]; // Energy/Eh, then Energy/eV
        orbital.occupied = homo;
    }
    return frontier;
}

// NWChem's orbital analysis: " Vector    5  Occ=2.000000D+00  E=-4.886244D-01", in
// "... Final Molecular Orbital Analysis" (restricted, both spins) or "... Final
// Alpha/Beta Molecular Orbital Analysis" sections. The HOMO is the occupied
// vector of highest energy, the LUMO the empty one of lowest.
inline PrintedFrontier readNwchemFrontier(const std::string& path, bool beta)
{
    auto number = [](const std::string& text) {
        std::string copy = text;
        for (char& c : copy)
            if (c == 'D')
                c = 'E';
        return std::strtod(copy.c_str(), nullptr);
    };
    PrintedFrontier frontier;
    frontier.homo.energyHartree = -HUGE_VAL;
    frontier.lumo.energyHartree = HUGE_VAL;
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.find("Molecular Orbital Analysis") != std::string::npos) {
            const bool alphaSection = line.find("Alpha") != std::string::npos;
            const bool betaSection = line.find("Beta") != std::string::npos;
            inSection = beta ? (betaSection || !alphaSection) : !betaSection;
            continue;
        }
        const auto vector = line.find("Vector");
        if (!inSection || vector == std::string::npos)
            continue;
        PrintedOrbital orbital;
        orbital.number = std::atoi(line.c_str() + vector + 6);
        orbital.occupied = number(line.substr(line.find("Occ=") + 4)) > 0.0;
        orbital.energyHartree = number(line.substr(line.find("E=") + 2));
        if (orbital.occupied && orbital.energyHartree > frontier.homo.energyHartree)
            frontier.homo = orbital;
        if (!orbital.occupied && orbital.energyHartree < frontier.lumo.energyHartree)
            frontier.lumo = orbital;
    }
    return frontier;
}

} // namespace orbiscribe::gto_testing
