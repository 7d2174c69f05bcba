# Ferrocene, RHF/def2-SVP, one thread: the SCF, the Molden file (psi4.molden)
# and cubeprop's cube of the HOMO at 10 points per Angstrom (0.1 Angstrom
# spacing, Psi4's default 4 bohr around the atoms). Run as
#   PYTHONPATH=/usr/lib/x86_64-linux-gnu /usr/bin/python3 psi4-ferrocene.py OUTDIR REPEATS
# Prints the SCF's and each cubeprop's processor time (time.process_time(),
# this process, one thread); the whole process's time is taken from outside
# (bench/gto/psi4-vs-orbiscribe.sh runs it under process-seconds.py).
#
# Eclipsed ferrocene (D5h): Fe to ring centre 1.66, C-C 1.43, C-H 1.08
# Angstrom, the hydrogens in the rings' planes; moved off the axes and run
# without symmetry, so that the Molden file and the cube share one frame.
import math
import os
import sys
import time

import psi4

out, repeats = os.path.abspath(sys.argv[1]), int(sys.argv[2])
os.makedirs(out, exist_ok=True)
os.chdir(out)
psi4.set_memory("1500 MB")
psi4.set_num_threads(1)
psi4.core.set_output_file(os.path.join(out, "psi4.out"), False)

shift = (0.13, -0.07, 0.05)
ring = 1.43 / (2 * math.sin(math.pi / 5))
lines = ["0 1", "Fe %.6f %.6f %.6f" % shift]
for z in (1.66, -1.66):
    for k in range(5):
        a = 2 * math.pi * k / 5
        for element, r in (("C", ring), ("H", ring + 1.08)):
            lines.append("%s %.6f %.6f %.6f" % (element, r * math.cos(a) + shift[0],
                                                 r * math.sin(a) + shift[1], z + shift[2]))
lines += ["symmetry c1", "no_reorient", "no_com", "units angstrom"]
mol = psi4.geometry("\n".join(lines))
psi4.set_options({"basis": "def2-svp", "puream": True, "scf_type": "df",
                  "reference": "rhf", "maxiter": 200, "e_convergence": 1e-8, "d_convergence": 1e-7})
start = time.process_time()
energy, wfn = psi4.energy("scf", return_wfn=True, molecule=mol)
scf = time.process_time() - start
psi4.molden(wfn, "ferrocene.molden")
homo = wfn.nalpha()
spacing = 0.1 / 0.52917721067
psi4.set_options({"cubeprop_tasks": ["orbitals"], "cubeprop_orbitals": [homo],
                  "cubic_grid_spacing": [spacing] * 3, "cubic_grid_overage": [4.0] * 3})
times = []
for _ in range(repeats):
    start = time.process_time()
    psi4.cubeprop(wfn)
    times.append(time.process_time() - start)
print("energy %.10f" % energy)
print("homo", homo)
print("molden", os.path.join(out, "ferrocene.molden"))
print("cube", os.path.join(out, "Psi_a_%d_%d-A.cube" % (homo, homo)))
print("scf_seconds %.6f" % scf)
print("cubeprop_seconds", " ".join("%.6f" % t for t in times))
