#include "inputs/LineReader.h"

#include <algorithm>
#include <cmath>

namespace orbiscribe {

namespace {

// The largest coefficient magnitude a MOPAC eigenvector can hold.
//
// Every method MOPAC offers (MNDO, AM1, PM3, RM1, PM6, PM7) neglects the
// overlap of different atomic orbitals (zero differential overlap): the basis
// counts as orthonormal, the Fock matrix is diagonalised as an ordinary
// symmetric eigenproblem, and each eigenvector comes out normalised as
// sum c_i^2 = 1. No single coefficient of it can then exceed 1 in magnitude.
// A coefficient of 1 exactly (an orbital on one atomic orbital alone) prints
// as 1.0000 (.out) or 1.0000000 (.aux); one unit of the .out's fourth
// decimal on top leaves room for the rounding of the eigensolver and of the
// printing.
constexpr double largestCoefficient = 1.0001;

} // namespace

bool LineReader::failAt(std::size_t line, const std::string& what)
{
    // A fault on a last line that stops without its line end (a number cut
    // to '-', a row cut short) is the file's end, and the user should hear that first.
    const bool unfinished = !text_.empty() && text_.back() != '\n' &&
                            static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) == line;
    if (unfinished)
        error_ = fileName_ + " ends early, inside line " + std::to_string(line + 1) + ": " + what +
                 (what.find("cut or incomplete") == std::string::npos ? cutFileAdvice : "");
    else
        error_ = fileName_ + ", line " + std::to_string(line + 1) + ": " + what;
    return false;
}

bool LineReader::fail(const std::string& what)
{
    error_ = fileName_ + ": " + what;
    return false;
}

bool LineReader::checkCoefficient(double value, std::string_view word, std::size_t line)
{
    // Not finite: not a number either way. The readers' number parser keeps
    // infinities out already; a NaN fails the comparison as well.
    if (std::isfinite(value) && std::fabs(value) <= largestCoefficient)
        return true;
    return failAt(line, "the coefficient '" + std::string(word) +
                            "' is outside -1 to 1, where every coefficient of a normalised orbital lies.");
}

} // namespace orbiscribe
