# python-sgp4 on the element sets and times of bench_sgp4, the same protocol as
# sgp4_satellitejs.mjs: SAMPLES NAME START LINE1 LINE2 [...], one line per set on stdout.
# Only its compiled code is a fair peer; without it (a build of the package that ships the pure
# Python model alone) this says so and exits with status 3.
import sys
import time

from sgp4.api import Satrec, accelerated

if not accelerated:
    print("python-sgp4 has no compiled module here (pure Python only)", file=sys.stderr)
    sys.exit(3)

samples = int(sys.argv[1])
args = sys.argv[2:]
for i in range(0, len(args) - 3, 4):
    name, start = args[i], float(args[i + 1])
    rec = Satrec.twoline2rv(args[i + 2], args[i + 3])
    # One call per propagation, as the other peers make: sgp4_tsince(minutes).
    times = []
    for s in range(samples):
        t0 = time.perf_counter_ns()
        for t in range(1440):
            rec.sgp4_tsince(start + t)
        times.append(time.perf_counter_ns() - t0)
    print(name, " ".join(str(v) for v in times))
