/*
 * Damages MOPAC .out and .aux files line by line, or replaces them with noise, and hands them to
 * their readers. Either outcome passes: an error with a message, or orbitals whose sizes and
 * indices fit together. expectConsistent makes that judgement for both tests. Real files are split
 * into lines, changed in one place, joined again and sent to the reader that the changed text now
 * points to.
 */
#include "InputTestSupport.h"
#include "inputs/InputLayout.h"
#include "inputs/MopacAuxReader.h"
#include "inputs/MopacOutReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbiscribe {
namespace {

// Each line keeps its line end, so joined() gives back the same text. A last line without one is
// kept as it is: "a\nb" gives "a\n" and "b". There end is the text's size, substr stops at the
// end, and start moves past it, which ends the loop.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// What the model built on these readers relies on: every size agrees.
void expectConsistent(const std::variant<MopacOrbitals, std::string>& result, const std::string& what)
{
    const MopacOrbitals* orbitals = std::get_if<MopacOrbitals>(&result);
    if (!orbitals) {
        // A refusal has to say why, so an empty message counts as a failure.
        EXPECT_FALSE(std::get<std::string>(result).empty()) << what;
        return;
    }
    const std::size_t basisSize = orbitals->basis.size();
    // A failed ASSERT leaves this helper only; the calling test goes on with its next damage. The
    // order matters, as the later checks build on these sizes.
    ASSERT_EQ(basisSize, static_cast<std::size_t>(orbitals->orbitalCount)) << what;
    ASSERT_FALSE(orbitals->atoms.empty()) << what;
    for (const MopacOrbitals::BasisFunction& function : orbitals->basis)
        ASSERT_TRUE(function.atom >= 0 && static_cast<std::size_t>(function.atom) < orbitals->atoms.size()) << what;
    std::vector<const MopacOrbitals::OrbitalSet*> sets{&orbitals->alpha};
    if (orbitals->unrestricted)
        sets.push_back(&orbitals->beta);
    for (const MopacOrbitals::OrbitalSet* set : sets) {
        ASSERT_GE(set->firstOrbital, 1) << what;
        ASSERT_LE(set->firstOrbital, set->lastOrbital) << what;
        ASSERT_LE(set->lastOrbital, orbitals->orbitalCount) << what;
        // Orbital numbers start at 1 and both ends are included. A set printing orbitals 3 to 5
        // over 6 basis functions has 3 orbitals and 18 coefficients.
        const std::size_t printed = static_cast<std::size_t>(set->lastOrbital - set->firstOrbital + 1);
        ASSERT_EQ(set->coefficients.size(), printed * basisSize) << what;
        // Energies and occupancies may be absent altogether, but a partly filled list would be
        // indexed past its end.
        ASSERT_TRUE(set->energies.empty() || set->energies.size() == printed) << what;
        ASSERT_TRUE(set->occupancies.empty() || set->occupancies.size() == printed) << what;
    }
}

// Each line left out, doubled, or swapped with the next: the readers either
// refuse the file or give a model whose sizes agree, and never crash.
TEST(DamagedFiles, LinesLeftOutDoubledOrSwappedNeverBreakTheReaders)
{
    for (const char* name : {"water-allvec.out", "benzyl-uhf.out", "water-uhf-mos3.aux"}) {
        const std::vector<std::string> lines = linesOf(test::mopac22Text(name));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (int damage = 0; damage < 3; ++damage) {
                // Starts again from the undamaged lines, so faults do not add up. For the last
                // line a swap has no partner, and the text is read unchanged.
                std::vector<std::string> changed = lines;
                if (damage == 0)
                    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(i));
                else if (damage == 1)
                    changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
                else if (i + 1 < lines.size())
                    std::swap(changed[i], changed[i + 1]);
                const std::string text = joined(changed);
                const std::string what = std::string(name) + ", damage " + std::to_string(damage) + " at line " +
                                         std::to_string(i + 1);
                // The layout is told anew after the damage, because the line left out or moved may
                // be the one that marks it.
                switch (detectInputLayout(text)) {
                case InputLayout::MopacOut:
                    expectConsistent(readMopacOut(text, name), what);
                    break;
                case InputLayout::MopacAux:
                    expectConsistent(readMopacAux(text, name), what);
                    break;
                default: // the classic layout and the other programs' files have damage tests of their own
                    break;
                }
            }
        }
    }
}

TEST(DamagedFiles, ArbitraryBytesAreRefused)
{
    std::string noise;
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps without error, and the fixed start gives the same bytes on
        // each run. The byte is taken from bits 16 to 23, as the low bits of such a generator
        // repeat after short periods.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>((state >> 16) & 0xff);
    }
    for (std::string text : {noise, std::string(" START OF MOPAC FILE\n") + noise,
                             std::string("  EIGENVECTORS\n   Root No. 1\n\n x\n 1\n  S  H 1 0.5\n") + noise}) {
        // Both readers get each text directly, without asking for its layout. The two prefixes
        // carry them past a first check of the opening lines and into the noise.
        expectConsistent(readMopacOut(text, "noise"), "noise as .out");
        expectConsistent(readMopacAux(text, "noise"), "noise as .aux");
    }
}

} // namespace
} // namespace orbiscribe
