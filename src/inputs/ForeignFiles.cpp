/*
 * Recognises text that belongs to another program and words the refusal. foreignFileKind looks for
 * known banners and, failing these, for the layout of an XYZ file; what it returns is a phrase
 * that foreignFileMessage sets after "is" in a sentence for the user.
 */
#include "inputs/ForeignFiles.h"

#include "inputs/FortranNumbers.h"
#include "inputs/TextLines.h"

#include <array>
#include <utility>

namespace orbiscribe {

std::optional<std::string> foreignFileKind(std::string_view text)
{
    // Searched for in the whole text, not only its first part, and ahead of the banners, so one
    // mention anywhere outweighs them all.
    if (text.find("MOPAC") != std::string_view::npos || text.find("mopac") != std::string_view::npos)
        return std::nullopt;
    // The banners within the first part of the file.
    const std::string_view head = text.substr(0, 200000);
    // The first banner found decides, so order counts: a text with both "TURBOMOLE" and "[GTO]" is
    // called a Turbomole file. The array's size must equal the number of pairs, since a spare
    // element would have an empty banner, which is found in every text.
    static const std::array<std::pair<std::string_view, std::string_view>, 11> banners{{
        {"Entering Gaussian System", "a Gaussian output (formchk turns its .chk into a .fchk, which is read here)"},
        {"Gaussian, Inc.", "a Gaussian output (formchk turns its .chk into a .fchk, which is read here)"},
        {"O   R   C   A", "an ORCA output (orca_2mkl NAME -molden writes a Molden file from its .gbw)"},
        {"Psi4: An Open-Source", "a Psi4 output (psi4.molden(wfn, 'NAME.molden') or psi4.fchk(wfn, 'NAME.fchk') "
                                 "write files read here)"},
        {"Northwest Computational Chemistry Package", "an NWChem output (the property block's moldenfile "
                                                      "directive with molden_norm writes a Molden file)"},
        {"x T B", "an xtb output (xtb --molden writes molden.input)"},
        {"Welcome to Q-Chem", "a Q-Chem output (GUI=2 writes a formatted checkpoint)"},
        {"PROGRAM SYSTEM MOLPRO", "a Molpro output (put,molden,NAME.molden writes a Molden file)"},
        {"TURBOMOLE", "a Turbomole file (tm2molden writes a Molden file)"},
        {"[GTO]", "a Molden file without [Molden Format] on its first line"},
        {"<Number of Nuclei>", "an AIM .wfx file without its <Number of Primitives>"},
    }};
    for (const auto& [banner, kind] : banners)
        if (head.find(banner) != std::string_view::npos)
            return std::string(kind);
    // An XYZ file: a count of atoms alone on the first line, a comment, then
    // that many lines of an element and three coordinates with decimal
    // points (a parameter file's lines end in a whole number).
    LineCursor line(text);
    if (line.atEnd())
        return std::nullopt;
    const auto count = parseFortranInteger(trimmed(line.line()));
    if (!count || *count < 1 || *count > 100000)
        return std::nullopt;
    ++line;
    const auto coordinate = [](std::string_view word) {
        return parseFortranReal(word).has_value() && word.find('.') != std::string_view::npos;
    };
    for (std::int64_t k = 0; k < *count; ++k) {
        if (line.atEnd())
            return std::nullopt;
        ++line;
        const std::vector<std::string_view> words = line.atEnd() ? std::vector<std::string_view>() : splitWords(line.line());
        // A line that ran out gives no words and fails the size test. The first word must not be a
        // number, so a table with four numeric columns is not taken for atoms.
        if (words.size() != 4 || parseFortranReal(words[0]) || !coordinate(words[1]) || !coordinate(words[2]) ||
            !coordinate(words[3]))
            return std::nullopt;
    }
    return std::string("an XYZ file of coordinates alone (it holds no orbitals)");
    return std::nullopt;
}

std::string foreignFileMessage(const std::string& path, const std::string& kind)
{
    return path + " is " + kind +
           ", which is not read here. Read are MOPAC output (.mno, .out, .aux), Molden files (.molden), formatted "
           "checkpoints (.fchk), cube files (.cube), ORCA's Molekel files (.mkl) and AIM wavefunction files "
           "(.wfn, .wfx).";
}

} // namespace orbiscribe
