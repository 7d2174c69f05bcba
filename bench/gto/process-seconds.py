# Runs a command and prints the processor time (user + system) its process
# and its children took, in seconds with microseconds (/usr/bin/time prints
# hundredths only). The command's output goes to OUTPUT ("-": nowhere); a
# failure stops the bench.
#   python3 process-seconds.py OUTPUT COMMAND [ARGUMENTS...]
import os
import subprocess
import sys

with open(os.devnull if sys.argv[1] == "-" else sys.argv[1], "w") as output:
    process = subprocess.Popen(sys.argv[2:], stdout=output)
    _, status, usage = os.wait4(process.pid, 0)
if os.waitstatus_to_exitcode(status) != 0:
    sys.exit("failed: " + " ".join(sys.argv[2:]))
print("%.6f" % (usage.ru_utime + usage.ru_stime))
