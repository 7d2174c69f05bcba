# Rewrites Psi4's Molden files into the layouts and conventions of other
# writers, for the readers' tests: the orbitals stay the ones Psi4 computed
# (its cubes judge them), only the way the file says them changes. Run by
# scripts/make-gto-fixtures.sh as `python3 convert-conventions.py PSI4DIR`.
#
# From a spherical run (puream true), into PSI4DIR/<run>/:
#   <run>-orca.molden  ORCA's Molden file (orca_2mkl -molden): the title line
#                      ORCA writes; each contraction coefficient times the
#                      normalisation of its shell's reference primitive (1 for
#                      s, x for p, xy for d, xyz for f, x^2yz for g, x^5 for h);
#                      the orbital coefficients of the |m| = 3 and 4 functions
#                      negated.
#   <run>.mkl          the same in ORCA's Molekel layout (orca_2mkl).
# From a Cartesian run (puream false), whose Molden coefficients belong to
# functions with the axial normalisation (c_psi, for N(l,0,0) x^a y^b z^c):
#   <run>-turbomole.molden  c_psi sqrt((2a-1)!!(2b-1)!!(2c-1)!!) / (2l-1)!!,
#                      so that sqrt((2l-1)!!) times the per-function
#                      normalisation gives Psi4's function back;
#   <run>-cfour.molden c_psi / sqrt((2l-1)!!);
#   <run>.wfn, <run>.wfx  AIM files: every primitive of every function, its
#                      coefficient c_psi N_contraction d_k N(alpha_k; l,0,0)
#                      over the bare x^a y^b z^c exp(-alpha r^2). The g types
#                      21-35 in the AIM table's order, h 36-56 from z^5 to x^5.
# Psi4 1.3.2 writes neither .wfn nor .wfx nor .mkl, hence the construction.
import math
import os
import sys


def dfact(n):
    result = 1
    while n > 1:
        result *= n
        n -= 2
    return result


def prim_norm(alpha, a, b, c):
    l = a + b + c
    return (2 * alpha / math.pi) ** 0.75 * (4 * alpha) ** (l / 2) / math.sqrt(dfact(2 * a - 1) * dfact(2 * b - 1) * dfact(2 * c - 1))


LETTERS = "spdfghi"
MOLDEN_CART = {
    0: [(0, 0, 0)],
    1: [(1, 0, 0), (0, 1, 0), (0, 0, 1)],
    2: [(2, 0, 0), (0, 2, 0), (0, 0, 2), (1, 1, 0), (1, 0, 1), (0, 1, 1)],
    3: [(3, 0, 0), (0, 3, 0), (0, 0, 3), (1, 2, 0), (2, 1, 0), (2, 0, 1), (1, 0, 2), (0, 1, 2), (0, 2, 1), (1, 1, 1)],
    4: [(4, 0, 0), (0, 4, 0), (0, 0, 4), (3, 1, 0), (3, 0, 1), (1, 3, 0), (0, 3, 1), (1, 0, 3), (0, 1, 3),
        (2, 2, 0), (2, 0, 2), (0, 2, 2), (2, 1, 1), (1, 2, 1), (1, 1, 2)],
}


def canonical(l):
    return [(a, b, l - a - b) for a in range(l, -1, -1) for b in range(l - a, -1, -1)]


# Psi4 writes Cartesian h in its own (canonical) order.
MOLDEN_CART[5] = canonical(5)
AIM_TYPES = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1),
             (2, 0, 0), (0, 2, 0), (0, 0, 2), (1, 1, 0), (1, 0, 1), (0, 1, 1),
             (3, 0, 0), (0, 3, 0), (0, 0, 3), (2, 1, 0), (2, 0, 1), (0, 2, 1), (1, 2, 0), (1, 0, 2), (0, 1, 2), (1, 1, 1)] \
    + MOLDEN_CART[4] + list(reversed(canonical(5)))


def read_molden(path):
    lines = open(path).read().splitlines()
    data = {"atoms": [], "shells": [], "orbitals": [], "pure": False, "head": []}
    section = None
    atom = None
    k = 0
    while k < len(lines):
        line = lines[k]
        text = line.strip()
        if text.startswith("["):
            section = text[1:text.index("]")].lower()
            if section in ("5d", "9g", "5d7f"):
                data["pure"] = True
            k += 1
            continue
        words = text.split()
        if section == "atoms" and words:
            data["atoms"].append((words[0], int(words[2]), [float(w) for w in words[3:6]]))
        elif section == "gto" and words:
            if len(words) == 2 and words[0].isdigit():
                atom = int(words[0]) - 1
            else:
                l = LETTERS.index(words[0].lower())
                count = int(words[1])
                prims = [tuple(float(v) for v in lines[k + 1 + j].split()) for j in range(count)]
                data["shells"].append((atom, l, prims))
                k += count
        elif section == "mo" and words:
            if "=" in text:
                key, value = [t.strip() for t in text.split("=", 1)]
                if key.lower() == "sym" or not data["orbitals"] or "coefficients" in data["orbitals"][-1] and data["orbitals"][-1]["coefficients"]:
                    if key.lower() == "sym" or not data["orbitals"] or data["orbitals"][-1]["coefficients"]:
                        data["orbitals"].append({"coefficients": []})
                data["orbitals"][-1][key.lower()] = value
            else:
                data["orbitals"][-1]["coefficients"].append(float(words[1]))
        k += 1
    return data


def contraction_norm(l, prims):
    """The factor that normalises sum_k d_k N(alpha_k; l,0,0) x^l exp(-alpha_k r^2)."""
    total = 0.0
    for aj, dj in prims:
        for ak, dk in prims:
            p = aj + ak
            total += dj * dk * prim_norm(aj, l, 0, 0) * prim_norm(ak, l, 0, 0) * (math.pi / p) ** 1.5 * dfact(2 * l - 1) / (2 * p) ** l
    return 1.0 / math.sqrt(total)


def functions_of(data):
    """Per basis function: (shell index, l, component)."""
    result = []
    for s, (atom, l, prims) in enumerate(data["shells"]):
        if data["pure"] and l >= 2:
            result += [(s, l, m) for m in range(2 * l + 1)]
        else:
            result += [(s, l, abc) for abc in MOLDEN_CART[l]]
    return result


def write_molden(path, data, title, shell_coefficient, orbital_factor):
    funcs = functions_of(data)
    out = ["[Molden Format]", "[Title]", title, "[Atoms] AU"]
    for name, z, xyz in data["atoms"]:
        out.append("%-2s %4d %3d %20.12f %20.12f %20.12f" % (name, len(out) - 3, z, xyz[0], xyz[1], xyz[2]))
    out.append("[GTO]")
    last = None
    for atom, l, prims in data["shells"]:
        if atom != last:
            if last is not None:
                out.append("")
            out.append("%4d 0" % (atom + 1))
            last = atom
        out.append(" %s %4d 1.00" % (LETTERS[l], len(prims)))
        for alpha, d in prims:
            out.append("%20.10f %20.12e" % (alpha, shell_coefficient(l, alpha, d)))
    out.append("")
    if data["pure"]:
        out += ["[5D7F]", "[9G]"]
    out.append("[MO]")
    for orbital in data["orbitals"]:
        for key in ("sym", "ene", "spin", "occup"):
            if key in orbital:
                out.append(" %s= %s" % (key.capitalize(), orbital[key]))
        for n, c in enumerate(orbital["coefficients"]):
            out.append("%5d %22.14e" % (n + 1, c * orbital_factor(funcs[n])))
    open(path, "w").write("\n".join(out) + "\n")


def orca_reference(l):
    return [(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 1), (2, 1, 1), (5, 0, 0), (6, 0, 0)][l]


def orca_sign(func):
    s, l, m = func
    if isinstance(m, tuple):
        return 1.0
    return -1.0 if (m + 1) // 2 in (3, 4) else 1.0


def write_mkl(path, data, orbital_factor):
    funcs = functions_of(data)
    out = ["$MKL", "#", "# Made from a Psi4 run in ORCA's Molekel layout", "#", "$CHAR_MULT", "  0 1", "$END", "", "$COORD"]
    for name, z, xyz in data["atoms"]:
        out.append("   %d   %.10f  %.10f  %.10f" % (z, xyz[0] * 0.529177210903, xyz[1] * 0.529177210903, xyz[2] * 0.529177210903))
    out += ["$END", "", "$BASIS"]
    last = None
    for atom, l, prims in data["shells"]:
        if last is not None and atom != last:
            out.append("$$")
        last = atom
        count = 2 * l + 1 if (data["pure"] and l >= 2) else (l + 1) * (l + 2) // 2
        out.append(" %d %s 1.00" % (count, LETTERS[l].upper()))
        for alpha, d in prims:
            out.append("%20.10f %20.12e" % (alpha, d * prim_norm(alpha, *orca_reference(l))))
    out += ["$END", ""]
    for spin, label in (("alpha", "ALPHA"), ("beta", "BETA")):
        orbitals = [o for o in data["orbitals"] if o.get("spin", "Alpha").lower() == spin]
        if not orbitals:
            continue
        out.append("$COEFF_" + label)
        for first in range(0, len(orbitals), 5):
            block = orbitals[first:first + 5]
            out.append(" ".join(" a" for _ in block))
            out.append(" ".join("%16.10f" % float(o["ene"]) for o in block))
            for n in range(len(funcs)):
                out.append(" ".join("%20.12e" % (o["coefficients"][n] * orbital_factor(funcs[n])) for o in block))
        out += [" $END", "", "$OCC_" + label]
        out.append(" ".join("%.7f" % float(o["occup"]) for o in orbitals))
        out += [" $END", ""]
    open(path, "w").write("\n".join(out) + "\n")


def primitives(data):
    """Every primitive of every Cartesian function: (centre, type, exponent, function, factor)."""
    funcs = functions_of(data)
    result = []
    for n, (s, l, abc) in enumerate(funcs):
        atom, _, prims = data["shells"][s]
        norm = contraction_norm(l, prims)
        for alpha, d in prims:
            result.append((atom + 1, AIM_TYPES.index(abc) + 1, alpha, n, norm * d * prim_norm(alpha, l, 0, 0)))
    return result


def fortran(value, width, digits):
    text = ("%" + str(width) + "." + str(digits) + "E") % value
    return text.replace("E", "D")


def write_wfn(path, data):
    prims = primitives(data)
    orbitals = data["orbitals"]
    out = [" Made from a Psi4 run (psi4.molden), every primitive written out",
           "GAUSSIAN %14d MOL ORBITALS %6d PRIMITIVES %8d NUCLEI" % (len(orbitals), len(prims), len(data["atoms"]))]
    for k, (name, z, xyz) in enumerate(data["atoms"]):
        out.append("  %-2s%4d    (CENTRE%3d) %12.8f%12.8f%12.8f  CHARGE =%5.1f" % (name, k + 1, k + 1, xyz[0], xyz[1], xyz[2], z))
    for label, values in (("CENTRE ASSIGNMENTS  ", [p[0] for p in prims]), ("TYPE ASSIGNMENTS    ", [p[1] for p in prims])):
        for first in range(0, len(values), 20):
            out.append(label + "".join("%3d" % v for v in values[first:first + 20]))
    exps = [p[2] for p in prims]
    for first in range(0, len(exps), 5):
        out.append("EXPONENTS " + "".join(fortran(v, 14, 7) for v in exps[first:first + 5]))
    for k, orbital in enumerate(orbitals):
        out.append("MO%5d     MO 0.0        OCC NO = %12.7f  ORB. ENERGY = %12.6f" % (k + 1, float(orbital["occup"]), float(orbital["ene"])))
        values = [orbital["coefficients"][p[3]] * p[4] for p in prims]
        for first in range(0, len(values), 5):
            out.append("".join(fortran(v, 16, 8) for v in values[first:first + 5]))
    out.append("END DATA")
    out.append(" THE SCF ENERGY =      0.0 THE VIRIAL(-V/T)=   2.00000000")
    open(path, "w").write("\n".join(out) + "\n")


def write_wfx(path, data):
    prims = primitives(data)
    orbitals = data["orbitals"]
    out = []

    def section(tag, lines):
        out.append("<%s>" % tag)
        out.extend(lines)
        out.append("</%s>" % tag)

    def chunks(values, fmt, per=5):
        return [" ".join(fmt % v for v in values[k:k + per]) for k in range(0, len(values), per)]

    section("Title", [" Made from a Psi4 run (psi4.molden), every primitive written out"])
    section("Keywords", ["GTO"])
    section("Number of Nuclei", [str(len(data["atoms"]))])
    section("Number of Occupied Molecular Orbitals", [str(len(orbitals))])
    section("Nuclear Names", ["%s%d" % (a[0], k + 1) for k, a in enumerate(data["atoms"])])
    section("Atomic Numbers", [str(a[1]) for a in data["atoms"]])
    section("Nuclear Charges", ["%.12e" % a[1] for a in data["atoms"]])
    section("Nuclear Cartesian Coordinates", ["%.12e %.12e %.12e" % tuple(a[2]) for a in data["atoms"]])
    section("Number of Primitives", [str(len(prims))])
    section("Primitive Centers", chunks([p[0] for p in prims], "%d", 10))
    section("Primitive Types", chunks([p[1] for p in prims], "%d", 10))
    section("Primitive Exponents", chunks([p[2] for p in prims], "%.12e"))
    section("Molecular Orbital Occupation Numbers", ["%.12e" % float(o["occup"]) for o in orbitals])
    section("Molecular Orbital Energies", ["%.12e" % float(o["ene"]) for o in orbitals])
    section("Molecular Orbital Spin Types",
            [("Alpha" if o.get("spin", "Alpha").lower() == "alpha" else "Beta") if any(q.get("spin", "Alpha").lower() == "beta" for q in orbitals)
             else "Alpha and Beta" for o in orbitals])
    lines = []
    for k, orbital in enumerate(orbitals):
        lines += ["<MO Number>", str(k + 1), "</MO Number>"]
        lines += chunks([orbital["coefficients"][p[3]] * p[4] for p in prims], "%.15e", 4)
    section("Molecular Orbital Primitive Coefficients", lines)
    section("Energy", ["0.0"])
    open(path, "w").write("\n".join(out) + "\n")


def main(root):
    for run in sorted(os.listdir(root)):
        molden = os.path.join(root, run, run + ".molden")
        if not os.path.exists(molden):
            continue
        data = read_molden(molden)
        base = os.path.join(root, run, run)
        if data["pure"] and run in ("hf-qz-pure", "h2-h-pure"):
            write_molden(base + "-orca.molden", data, " Molden file created by orca_2mkl for BaseName=" + run,
                         lambda l, a, d: d * prim_norm(a, *orca_reference(l)), orca_sign)
            write_mkl(base + ".mkl", data, orca_sign)
        if not data["pure"] and run in ("hf-qz-cart", "h2-h-cart"):
            write_molden(base + "-turbomole.molden", data, " Turbomole", lambda l, a, d: d,
                         lambda f: math.sqrt(dfact(2 * f[2][0] - 1) * dfact(2 * f[2][1] - 1) * dfact(2 * f[2][2] - 1)) / dfact(2 * f[1] - 1))
            write_molden(base + "-cfour.molden", data, " CFOUR", lambda l, a, d: d,
                         lambda f: 1.0 / math.sqrt(dfact(2 * f[1] - 1)))
        if not data["pure"] and run in ("hf-qz-cart", "h2-h-cart", "oh-dz-uhf-cart"):
            write_wfn(base + ".wfn", data)
            write_wfx(base + ".wfx", data)


main(sys.argv[1])
