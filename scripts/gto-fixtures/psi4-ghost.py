# A counterpoise-style run for the ghost-atom fixtures, run by
# scripts/make-gto-fixtures.sh as `python3 psi4-ghost.py OUTDIR`: He with a
# ghost He 2.5 Angstrom away (its cc-pVDZ functions, no nucleus). Psi4 writes
# the ghost with atomic number 0 in the Molden file, and atomic number 0 with
# nuclear charge 0 in the formatted checkpoint.
import os
import sys

import psi4

out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
os.makedirs(out, exist_ok=True)
os.chdir(out)
psi4.set_memory("300 MB")
psi4.core.set_output_file(os.path.join(out, "he-ghost.out"), False)
mol = psi4.geometry("""
0 1
He 0 0 0
@He 0 0 2.5
symmetry c1
no_reorient
no_com
""")
psi4.set_options({"basis": "cc-pvdz", "scf_type": "pk"})
energy, wfn = psi4.energy("scf", return_wfn=True, molecule=mol)
psi4.molden(wfn, "he-ghost.molden")
psi4.fchk(wfn, "he-ghost.fchk")
os.remove("he-ghost.out")
