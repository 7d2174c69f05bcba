#!/usr/bin/env python3
"""Writes src/orbital/LibmExpTable.inc: the 2^(i/128) table of the C library's exp.

Entry 2i is the bits of tail and entry 2i + 1 the bits of scale minus i << 45,
where scale is 2^(i/128) rounded to double and tail = (2^(i/128) - scale) / scale
rounded to double; 2^(i/128) is taken to 80 decimal digits. This is the table
glibc's exp (since 2.28) reduces with, so that LibmExp.h can repeat its
results bit for bit; the tests compare the two over millions of arguments.
"""
import struct
import sys
from decimal import Decimal, getcontext

getcontext().prec = 80
ln2 = Decimal(2).ln()


def bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


lines = ["// Made by scripts/make-exp-table.py; do not edit."]
for i in range(128):
    exact = (ln2 * i / 128).exp()
    scale = float(exact)  # correctly rounded
    tail = float((exact - Decimal(scale)) / Decimal(scale))
    lines.append("0x%016xULL, 0x%016xULL," % (bits(tail), (bits(scale) - (i << 45)) % (1 << 64)))
out = sys.argv[1] if len(sys.argv) > 1 else "src/orbital/LibmExpTable.inc"
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
