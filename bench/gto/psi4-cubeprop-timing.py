# Psi4's own cube generation, timed for the Gaussian-orbital benchmark
# (bench/GaussianCubeBenchmark.cpp). Run as
#   PYTHONPATH=/usr/lib/x86_64-linux-gnu /usr/bin/python3 psi4-cubeprop-timing.py OUTDIR SPACING REPEATS
# The SCF runs once, untimed (water, RHF/cc-pVTZ, spherical, off the axes,
# one thread); then psi4.cubeprop(wfn) writes the HOMO's cube REPEATS times,
# each timed alone inside this process by its CPU time (the machine may be
# shared; one thread's CPU time is what the work costs), so Python's and
# Psi4's start-up and the SCF are not counted. What is counted is all that
# cubeprop does for one orbital: the grid, the basis functions at its points,
# the orbital, and the text file. The same run writes the Molden file that
# the benchmark's other side reads.
import os
import sys
import time

import psi4

out, spacing, repeats = os.path.abspath(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
os.makedirs(out, exist_ok=True)
os.chdir(out)
psi4.set_memory("1000 MB")
psi4.set_num_threads(1)
psi4.core.set_output_file(os.path.join(out, "psi4.out"), False)
mol = psi4.geometry("""
0 1
O  0.2100 -0.1300  0.0700
H  0.8100  0.4300  0.5600
H -0.4000  0.4300 -0.5300
symmetry c1
no_reorient
no_com
units angstrom
""")
psi4.set_options({"basis": "cc-pvtz", "puream": True, "scf_type": "pk", "e_convergence": 1e-10, "d_convergence": 1e-10})
energy, wfn = psi4.energy("scf", return_wfn=True, molecule=mol)
psi4.molden(wfn, "water.molden")
homo = wfn.nalpha()
psi4.set_options({"cubeprop_tasks": ["orbitals"], "cubeprop_orbitals": [homo],
                  "cubic_grid_spacing": [spacing] * 3, "cubic_grid_overage": [4.0] * 3})
times = []
for _ in range(repeats):
    start = time.process_time()
    psi4.cubeprop(wfn)
    times.append(time.process_time() - start)
print("homo", homo)
print("cube", os.path.join(out, "Psi_a_%d_%d-A.cube" % (homo, homo)))
print("seconds", " ".join("%.6f" % t for t in times))
