# Compares two cubes on the same points (the values after the header's
# atom lines and, for an orbital cube, the orbital line): prints the largest
# |difference| over the largest |value| of the first cube. Run as
#   python3 compare-cubes.py REFERENCE.cube OTHER.cube
import sys

import numpy


def values(path):
    with open(path) as f:
        lines = f.read().split("\n")
    atoms = int(lines[2].split()[0])
    start = 6 + abs(atoms) + (1 if atoms < 0 else 0)
    return numpy.array(" ".join(lines[start:]).split(), dtype=float)


a, b = values(sys.argv[1]), values(sys.argv[2])
if a.shape != b.shape:
    sys.exit("the cubes hold %d and %d values" % (a.size, b.size))
largest = numpy.abs(a).max()
print("points %d largest %.6e difference_over_largest %.3e" % (a.size, largest, numpy.abs(a - b).max() / largest))
