#pragma once

#include "inputs/FrontierOrbitals.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orbiscribe {

// One orbital as written: a number from 1 to 32767, or homo/lumo (in any case) with an
// optional offset of one sign and digits ("homo-1", "lumo+2"; never
// "homo--1" or "homo+-1"). (The window stops at 100; a MOPAC 2016+ file may
// well hold more orbitals.)
struct OrbitalChoice {
    std::optional<FrontierOrbital> frontier; // counted from the HOMO or LUMO
    long long number = 1;                         // the orbital, or the offset from the frontier one
    std::string text;                        // as written, for messages
};

// One item of "--mo": a single orbital (first == last) or a range first..last.
struct OrbitalRange {
    OrbitalChoice first;
    OrbitalChoice last;
};

std::optional<OrbitalChoice> parseOrbitalChoice(const std::string& text);

// "--mo": items separated by commas, each an orbital or a range A..B:
// "homo-2..lumo+2", "10,12,15", "3..8". Nothing when any item is malformed.
std::optional<std::vector<OrbitalRange>> parseOrbitalList(const std::string& text);

struct ResolvedOrbitals {
    std::vector<int> numbers; // ascending, each once
    std::string error;        // set when an orbital cannot be named
    bool outOfRange = false;  // the error is an orbital outside 1..lastOrbital
};

// The absolute orbital numbers of the list; frontier orbitals are looked up
// (once each) through `lookUp`, and must lie in 1..lastOrbital. A range may
// be written either way round.
ResolvedOrbitals resolveOrbitalList(const std::vector<OrbitalRange>& list,
                                    const std::function<FrontierLookup(FrontierOrbital)>& lookUp, int lastOrbital);

// "HOMO", "HOMO-1", "LUMO", "LUMO+2" counted from the HOMO's number, or the
// number itself where no HOMO is known.
std::string orbitalLabel(int mo, std::optional<int> homo);

// "homo-1" for "HOMO-1": the label as --mo takes it and as {label} writes it
// in file names, so that the HOMO's file is "-homo" whether it was named
// alone or in a batch (names that differ only in case are one file on
// case-insensitive file systems).
std::string lowerCaseLabel(const std::string& label);

// Whether an output name names each orbital of a batch: it holds {mo} or {label}.
bool namesEachOrbital(const std::string& pattern);

// The pattern with every {mo} and {label} replaced.
std::string expandOutputName(const std::string& pattern, int mo, const std::string& label);

} // namespace orbiscribe
