# Psi4 runs for the Gaussian-orbital fixtures, run by scripts/make-gto-fixtures.sh
# as `python3 psi4-fixtures.py OUTDIR` with Psi4's module directory on
# PYTHONPATH (Debian installs it outside python3's path, in
# /usr/lib/x86_64-linux-gnu/psi4; the psi4 program itself would run this file
# through its own input preprocessor, which mangles plain Python).
#
# Each run writes, into OUTDIR/<name>/:
#   <name>.molden   psi4.molden(wfn, ...)
#   <name>.fchk     psi4.fchk(wfn, ...)
#   Psi_a_N_N-A.cube / Psi_b_N_N-A.cube   psi4.cubeprop(wfn) orbital cubes
#   facts.txt       what Psi4 says of the run: electron counts, HOMO/LUMO
#                   numbers and energies, the orbitals the cubes hold
#
# The molecules are turned out of Psi4's standard frame (no_reorient, no_com,
# symmetry c1): on the axes many Cartesian components of an orbital are zero,
# and a reader that swapped two such components would go unnoticed.
import math
import os
import sys

import psi4

out_root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
psi4.set_memory("500 MB")
psi4.set_num_threads(1)


def turned(atoms, ax=0.61, ay=-0.37, az=0.93, shift=(0.21, -0.13, 0.07)):
    """The atoms (symbol, x, y, z in Angstrom) turned about x, y and z in turn."""
    def rot(v, axis, a):
        c, s = math.cos(a), math.sin(a)
        x, y, z = v
        if axis == 0:
            return (x, c * y - s * z, s * y + c * z)
        if axis == 1:
            return (c * x + s * z, y, -s * x + c * z)
        return (c * x - s * y, s * x + c * y, z)
    result = []
    for symbol, x, y, z in atoms:
        v = rot(rot(rot((x, y, z), 0, ax), 1, ay), 2, az)
        result.append((symbol, v[0] + shift[0], v[1] + shift[1], v[2] + shift[2]))
    return result


def geometry(charge, multiplicity, atoms, symmetric=False):
    lines = ["%d %d" % (charge, multiplicity)]
    if symmetric:
        lines += ["%s %.10f %.10f %.10f" % a for a in atoms]
        lines += ["units angstrom"]
    else:
        lines += ["%s %.10f %.10f %.10f" % a for a in turned(atoms)]
        lines += ["symmetry c1", "no_reorient", "no_com", "units angstrom"]
    return "\n".join(lines)


WATER = [("O", 0.0, 0.0, 0.1173), ("H", 0.0, 0.7572, -0.4692), ("H", 0.0, -0.7572, -0.4692)]
HF = [("F", 0.0, 0.0, 0.0), ("H", 0.0, 0.0, 0.9168)]
OH = [("O", 0.0, 0.0, 0.0), ("H", 0.0, 0.0, 0.9697)]
H2 = [("H", 0.0, 0.0, 0.0), ("H", 0.0, 0.0, 0.7414)]
NO2 = [("N", 0.0, 0.0, 0.0), ("O", 0.0, 1.0989, 0.4653), ("O", 0.0, -1.0989, 0.4653)]

# name, atoms, charge, multiplicity, reference, basis (a name or a basis block), puream
RUNS = [
    ("water-tz-pure", WATER, 0, 1, "rhf", "cc-pvtz", True),
    ("water-tz-cart", WATER, 0, 1, "rhf", "cc-pvtz", False),
    # cc-pVQZ on F reaches g; cc-pVDZ on H keeps the files small.
    ("hf-qz-pure", HF, 0, 1, "rhf", "qz_on_f", True),
    ("hf-qz-cart", HF, 0, 1, "rhf", "qz_on_f", False),
    # A doublet radical, unrestricted: alpha and beta orbitals differ.
    ("oh-tz-uhf", OH, 0, 2, "uhf", "cc-pvtz", True),
    # h shells: H2 with one h shell on each atom (Psi4's fchk writer refuses
    # Cartesian h, so the Cartesian run has a Molden file only).
    ("h2-h-pure", H2, 0, 1, "rhf", "h_shell_on_h", True),
    ("h2-h-cart", H2, 0, 1, "rhf", "h_shell_on_h", False),
    # Unrestricted and Cartesian: the source of the AIM files' spin sets.
    ("oh-dz-uhf-cart", OH, 0, 2, "uhf", "cc-pvdz", False),
    # A doublet with its unpaired electron spread over three atoms, for the
    # spin density (UHF, a small basis keeps it small).
    ("no2-631g-uhf", NO2, 0, 2, "uhf", "6-31g", True),
    # Water in its own symmetry (C2v, Psi4's standard frame): the orbitals
    # carry their irreducible representations (Sym= A1, B1, B2).
    ("water-dz-c2v", WATER, 0, 1, "rhf", "cc-pvdz", True),
]
# Runs kept in Psi4's standard frame and point group.
SYMMETRIC = {"water-dz-c2v"}
# Runs with Psi4's density cubes instead of orbital cubes.
DENSITY_CUBES = {"no2-631g-uhf"}
# `python3 psi4-fixtures.py OUTDIR [RUN...]` makes the named runs only.
ONLY = set(sys.argv[2:])

# cc-pVDZ's s and p on H, a d and an h shell of one primitive each.
H_SHELL_BASIS = """
spherical
****
H 0
S 3 1.00
     13.0100000              0.0196850
      1.9620000              0.1379770
      0.4446000              0.4781480
S 1 1.00
      0.1220000              1.0000000
P 1 1.00
      0.7270000              1.0000000
D 1 1.00
      1.0570000              1.0000000
H 1 1.00
      1.2000000              1.0000000
****
"""


def h_shell_on_h(mol, role):
    mol.set_basis_all_atoms("h_shell", role=role)
    return {"h_shell": H_SHELL_BASIS}


def qz_on_f(mol, role):
    mol.set_basis_all_atoms("cc-pvdz", role=role)
    mol.set_basis_by_symbol("F", "cc-pvqz", role=role)
    return {}


psi4.basis_helper  # (present in 1.3; the block below uses qcdb's basis function hook)
psi4.driver.qcdb.libmintsbasisset.basishorde["QZ_ON_F"] = qz_on_f
psi4.driver.qcdb.libmintsbasisset.basishorde["H_SHELL_ON_H"] = h_shell_on_h


def highest_l_orbital(wfn, coefficients):
    """The orbital with the largest share of its squared coefficients on the
    shells of the basis's highest angular momentum."""
    basis = wfn.basisset()
    am = [basis.shell(basis.function_to_shell(i)).am for i in range(basis.nbf())]
    top = max(am)
    c = coefficients.to_array()
    best, best_share = 0, -1.0
    for j in range(c.shape[1]):
        column = c[:, j]
        total = float((column * column).sum())
        share = float(sum(column[i] * column[i] for i in range(len(am)) if am[i] == top)) / total
        if share > best_share:
            best, best_share = j, share
    return best + 1, top, best_share


for name, atoms, charge, multiplicity, reference, basis, puream in RUNS:
    if ONLY and name not in ONLY:
        continue
    symmetric = name in SYMMETRIC
    directory = os.path.join(out_root, name)
    os.makedirs(directory, exist_ok=True)
    os.chdir(directory)
    psi4.core.clean()
    psi4.core.clean_options()
    psi4.core.set_output_file(os.path.join(directory, name + ".out"), False)
    mol = psi4.geometry(geometry(charge, multiplicity, atoms, symmetric), name=name.replace("-", "_"))
    psi4.set_options({
        "basis": basis, "puream": puream, "reference": reference, "scf_type": "pk",
        "e_convergence": 1e-10, "d_convergence": 1e-10,
    })
    energy, wfn = psi4.energy("scf", return_wfn=True, molecule=mol)
    psi4.molden(wfn, name + ".molden")
    try:
        psi4.fchk(wfn, name + ".fchk")
    except RuntimeError:
        # "only supports up to G shell (l=4) cartesian functions"
        os.remove(name + ".fchk")

    na, nb = wfn.nalpha(), wfn.nbeta()
    # The energies of all irreducible representations together, ascending.
    eps_a = wfn.epsilon_a_subset("AO", "ALL").to_array()
    eps_b = wfn.epsilon_b_subset("AO", "ALL").to_array()
    spacing, overage = 0.6, 3.0
    high, top, share = 0, 0, 0.0
    if symmetric:
        # Only the Molden file and the formatted checkpoint: the orbitals'
        # labels are what this run is for.
        psi4.set_options({"cubeprop_tasks": []})
    elif name in DENSITY_CUBES:
        # Psi4's total and spin density cubes (Dt.cube, Ds.cube), no orbitals.
        psi4.set_options({
            "cubeprop_tasks": ["density"],
            "cubic_grid_spacing": [spacing] * 3, "cubic_grid_overage": [overage] * 3,
        })
        psi4.cubeprop(wfn)
        for spin_part in ("Da.cube", "Db.cube"):
            if os.path.exists(spin_part):
                os.remove(spin_part)
    else:
        high, top, share = highest_l_orbital(wfn, wfn.Ca())
        orbitals = [na, na + 1, high]
        if reference == "uhf":
            orbitals += [-nb, -(nb + 1)]
        # Coarse grid and a small margin keep the committed cubes small; the
        # comparison is at Psi4's own points, whatever their spacing.
        psi4.set_options({
            "cubeprop_tasks": ["orbitals"], "cubeprop_orbitals": orbitals,
            "cubic_grid_spacing": [spacing] * 3, "cubic_grid_overage": [overage] * 3,
        })
        psi4.cubeprop(wfn)
    # The cube's header prints the origin to six decimals (%10.6f), but the
    # values belong to the unrounded one; near a nucleus 5e-7 bohr moves an
    # orbital by up to 2e-6 of its largest value. The origin as cubeprop
    # computes it (the atoms' box, centred in a whole number of steps):
    origin = []
    for k in range(3):
        coordinates = [mol.xyz(a)[k] for a in range(mol.natom())]
        first, last = min(coordinates), max(coordinates)
        steps = int((last - first + 2.0 * overage) / spacing)
        if spacing * steps < last - first + 2.0 * overage:
            steps += 1
        origin.append(first - (spacing * steps - (last - first)) / 2.0)

    with open("facts.txt", "w") as facts:
        facts.write("# What Psi4 reports for this run (orbital numbers from 1; energies in hartree)\n")
        facts.write("energy %.10f\n" % energy)
        facts.write("alpha-electrons %d\nbeta-electrons %d\nbasis-functions %d\n" % (na, nb, wfn.basisset().nbf()))
        facts.write("puream %d\n" % (1 if puream else 0))
        facts.write("alpha-homo %d %.10f\n" % (na, eps_a[na - 1]))
        facts.write("alpha-lumo %d %.10f\n" % (na + 1, eps_a[na]))
        facts.write("beta-homo %d %.10f\n" % (nb, eps_b[nb - 1]))
        facts.write("beta-lumo %d %.10f\n" % (nb + 1, eps_b[nb]))
        if not symmetric:
            if high:
                facts.write("highest-l %d l=%d share=%.3f\n" % (high, top, share))
            facts.write("cube-origin %.17g %.17g %.17g\n" % tuple(origin))
    # Psi4's own scratch files are no fixtures.
    for stray in ("geom.xyz", "timer.dat"):
        if os.path.exists(stray):
            os.remove(stray)
