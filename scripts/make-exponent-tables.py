#!/usr/bin/env python3
"""Writes data/exponents.tsv: the Slater exponents MOPAC uses for every element and method.

For each method (MNDO, AM1, PM3, RM1, PM6, PM7) and each element symbol from H to Og, the
script runs MOPAC (`mopac`, MOPAC 22) on one atom of the element with `1SCF AUX(PRECISION=9)`
and reads the atom's basis from the .aux file: `ATOM_SYMTYPE` (S, PX.., X2..), `ATOM_PQN`
(principal quantum number) and `AO_ZETA` (exponent per bohr). The basis is written to the
.aux before the SCF starts, so an atom whose SCF goes badly still gives its exponents.

An element is left out of a method when MOPAC says it has no parameters for it, when MOPAC
does not know the symbol at all (the end of its periodic table), or when the atom has no
basis functions (sparkles) or only shells with principal quantum number 0. The pseudo-atoms
Cb (capped bond) and Tv (translation vector) and the dummy XX are never tried. Anything else MOPAC does stops the script with a message,
so the table never silently loses an element.

Zetas are written as the .aux prints them with PRECISION=9 (13 decimals), with the trailing
zeros removed: 2.2462100000000 -> 2.24621.

Usage: python3 scripts/make-exponent-tables.py [--mopac PATH] [--jobs N] [--output FILE]
Needs only Python 3 and MOPAC 22 (Debian package `mopac`).
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

METHODS = ["MNDO", "AM1", "PM3", "RM1", "PM6", "PM7"]

# Atomic number - 1 is the index; the list runs to the end of the periodic table so that the
# script finds MOPAC's own limit instead of assuming one.
ELEMENTS = """
H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se
Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy
Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf
Es Fm Md No Lr Rf Db Sg Bh Hs Mt Ds Rg Cn Nh Fl Mc Lv Ts Og
""".split()

SHELL_OF_SYMTYPE = {
    "S": "s",
    "PX": "p", "PY": "p", "PZ": "p",
    "X2": "d", "XZ": "d", "Z2": "d", "YZ": "d", "XY": "d",
}

# What MOPAC 22 prints when it has no parameters for an element under the chosen method
# (the MNDO wording and the wording of the other methods differ).
NO_PARAMETERS = re.compile(r"DATA ARE NOT AVAILABLE FOR|NO PARAMETERS ARE AVAILABLE", re.IGNORECASE)
UNKNOWN_SYMBOL = re.compile(r"UNRECOGNIZED ELEMENT NAME")
MISSING_RADIUS = re.compile(r"MISSING VAN DER WAALS RADIUS FOR (..)")


class MopacRefused(Exception):
    """MOPAC gave no basis for the element, for a reason the table expects."""


def aux_arrays(aux_text):
    """The arrays of an .aux file as {key: [tokens]}, units and count dropped from the key;
    None for an array whose values fall short of its count."""
    arrays = {}
    header = re.compile(r"^ ([A-Z_.]+)(?::[^\[=]*)?\[(\d+)\]=(.*)$")
    lines = aux_text.splitlines()
    i = 0
    while i < len(lines):
        match = header.match(lines[i])
        i += 1
        if not match:
            continue
        key, count, rest = match.group(1), int(match.group(2)), match.group(3)
        tokens = rest.split()
        while len(tokens) < count and i < len(lines):
            line = lines[i]
            if line.startswith(" #"):
                i += 1
                continue
            if header.match(line) or "=" in line:
                break
            tokens.extend(line.split())
            i += 1
        arrays[key] = tokens if len(tokens) == count else None
    return arrays


def strip_zeros(number_text):
    """'2.2462100000000' -> '2.24621'; '2.0000000000000' -> '2'."""
    if "." in number_text:
        number_text = number_text.rstrip("0").rstrip(".")
    return number_text


def shells_from_aux(aux_text, symbol):
    """{'s': (n, zeta text), 'p': ..., 'd': ...} for the single atom of an .aux file."""
    arrays = aux_arrays(aux_text)
    for key in ("ATOM_EL", "ATOM_SYMTYPE", "AO_ZETA", "ATOM_PQN"):
        if key in arrays and arrays[key] is None:
            raise RuntimeError(f"the .aux array {key} is incomplete")
    atoms = arrays.get("ATOM_EL", [])
    if atoms != [symbol]:
        raise RuntimeError(f"expected the one atom {symbol}, the .aux lists {atoms}")
    symtypes = arrays.get("ATOM_SYMTYPE", [])
    zetas = arrays.get("AO_ZETA", [])
    pqns = arrays.get("ATOM_PQN", [])
    if not symtypes:
        raise MopacRefused("no basis functions")
    if not (len(symtypes) == len(zetas) == len(pqns)):
        raise RuntimeError("ATOM_SYMTYPE, AO_ZETA and ATOM_PQN differ in length")
    shells = {}
    for symtype, zeta, pqn in zip(symtypes, zetas, pqns):
        shell = SHELL_OF_SYMTYPE.get(symtype)
        if shell is None:
            raise RuntimeError(f"unknown ATOM_SYMTYPE {symtype}")
        entry = (int(pqn), strip_zeros(zeta))
        if shells.setdefault(shell, entry) != entry:
            raise RuntimeError(f"the {shell} functions differ: {shells[shell]} and {entry}")
    if "s" not in shells:
        raise RuntimeError("no s function")
    # PM6 and PM7 carry a stray thorium entry with principal quantum number 0 on every
    # shell: not a usable Slater function, and not one of the elements either method claims.
    if any(n < 1 for n, _ in shells.values()):
        raise MopacRefused("principal quantum number 0")
    return shells


def run_mopac(mopac, folder, name, keywords, symbol):
    """Runs MOPAC on one atom of `symbol` in `folder`; the text of the .out and of the .aux
    (empty when MOPAC wrote none)."""
    with open(os.path.join(folder, name + ".mop"), "w") as mop:
        # An odd-electron atom runs as a UHF doublet by default; an even one as RHF.
        mop.write(f"{keywords}\n{name} exponents\n\n{symbol} 0.0 0.0 0.0\n")
    subprocess.run([mopac, name + ".mop"], cwd=folder, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300, check=False)
    texts = []
    for suffix in (".out", ".aux"):
        path = os.path.join(folder, name + suffix)
        texts.append(open(path, errors="replace").read() if os.path.exists(path) else "")
    return texts


def run_atom(mopac, method, symbol):
    """Runs MOPAC on one atom; the atom's shells, or MopacRefused."""
    keywords = f"{method} 1SCF AUX(PRECISION=9)"
    with tempfile.TemporaryDirectory(prefix="exponents-") as folder:
        name = f"{method}-{symbol}"
        out_text, aux_text = run_mopac(mopac, folder, name, keywords, symbol)
        # Some heavy elements have no van der Waals radius for the surface area that every
        # run works out; any radius does, it changes nothing in the basis. MOPAC names the
        # element in a two-letter field (" U"), and only that spelling is accepted back.
        missing_radius = MISSING_RADIUS.search(out_text)
        if missing_radius:
            keywords += f" VDWM({missing_radius.group(1)}=2.00)"
            out_text, aux_text = run_mopac(mopac, folder, name + "-vdw", keywords, symbol)
        if UNKNOWN_SYMBOL.search(out_text):
            raise MopacRefused("symbol unknown to MOPAC")
        if NO_PARAMETERS.search(out_text):
            raise MopacRefused("not parametrised")
        if not aux_text:
            tail = "\n".join(out_text.splitlines()[-20:])
            raise RuntimeError(f"MOPAC wrote no .aux; end of the .out:\n{tail}")
        return shells_from_aux(aux_text, symbol)


def table_row(method, symbol, shells):
    fields = [method, symbol]
    for shell in ("s", "p", "d"):
        if shell in shells:
            fields.extend([str(shells[shell][0]), shells[shell][1]])
        else:
            fields.extend(["", ""])
    return "\t".join(fields)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mopac", default="mopac", help="the MOPAC program (default: mopac)")
    parser.add_argument("--jobs", type=int, default=2, help="MOPAC runs at once (default: 2)")
    parser.add_argument("--output", default=os.path.join(here, "..", "data", "exponents.tsv"))
    args = parser.parse_args()

    jobs = [(method, symbol) for method in METHODS for symbol in ELEMENTS]
    results = {}
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run_atom, args.mopac, m, s): (m, s) for m, s in jobs}
        for future in concurrent.futures.as_completed(futures):
            method, symbol = futures[future]
            try:
                results[(method, symbol)] = future.result()
            except MopacRefused as refusal:
                results[(method, symbol)] = str(refusal)
            except Exception as error:  # noqa: BLE001 - every other outcome is a fault
                failures.append(f"{method} {symbol}: {error}")
    if failures:
        for failure in sorted(failures):
            print(failure, file=sys.stderr)
        sys.exit(1)

    rows = ["method\telement\tn_s\tzeta_s\tn_p\tzeta_p\tn_d\tzeta_d"]
    for method in METHODS:
        kept = []
        left_out = {}
        for symbol in ELEMENTS:
            outcome = results[(method, symbol)]
            if isinstance(outcome, str):
                left_out.setdefault(outcome, []).append(symbol)
            else:
                kept.append(symbol)
                rows.append(table_row(method, symbol, outcome))
        print(f"{method}: {len(kept)} elements", file=sys.stderr)
        for reason, symbols in left_out.items():
            print(f"  left out, {reason}: {' '.join(symbols)}", file=sys.stderr)
    with open(args.output, "w", newline="\n") as table:
        table.write("\n".join(rows) + "\n")
    print(f"wrote {os.path.normpath(args.output)}", file=sys.stderr)


if __name__ == "__main__":
    main()
