#!/usr/bin/python3
"""Reference passes of the sample orbits over three places, for the pass prediction test.

Builds the sample element sets (checksums computed here), propagates them with python3-sgp4
(WGS-72, improved mode) and turns each TEME position into azimuth and elevation for the place
with the textbook topocentric formulas written out below: GMST (IAU 1982) turns TEME into
Earth-fixed coordinates, the place sits on the WGS-84 ellipsoid, and the range vector is resolved
in the local east-north-up frame. Crossings of the minimum elevation are found on a 5 s scan and
bisected to a millisecond; highest points by golden-section search. Prints C++ initialisers.
Run with the system python: /usr/bin/python3 tests/orbit/oracle/passes.py
"""
import math

from sgp4.api import Satrec, WGS72, jday


def checksum(line):
    return sum(int(c) if c.isdigit() else (1 if c == '-' else 0) for c in line[:68]) % 10


def with_checksum(line):
    return line + str(checksum(line))


# Epoch 2024-03-20 00:00:00 UTC (day 80 of 2024).
SETS = [
    ("kLeo", "1 90001U          24080.00000000  .00001000  00000-0  20000-4 0  999",
             "2 90001  51.6400 120.0000 0005000  90.0000   0.0000 15.50000000    1"),
    ("kSso", "1 90002U          24080.00000000  .00000100  00000-0  50000-5 0  999",
             "2 90002  98.2000 150.0000 0012000  80.0000 280.0000 14.57000000    1"),
    ("kNav", "1 90003U          24080.00000000  .00000000  00000-0  00000-0 0  999",
             "2 90003  55.0000 200.0000 0050000  30.0000 120.0000  2.00565000    1"),
    # Geostationary over 105 E at the epoch: mean longitude = GMST (178.0188 deg) + 105 deg.
    ("kGeo", "1 90004U          24080.00000000  .00000000  00000-0  00000-0 0  999",
             "2 90004   0.0500   0.0000 0002000   0.0000 283.0188  1.00273791    1"),
    ("kHeo", "1 90005U          24080.00000000  .00000000  00000-0  00000-0 0  999",
             "2 90005  63.4000 300.0000 7200000 270.0000  10.0000  2.00600000    1"),
]
PLACES = [("Beijing", 116.39, 39.91, 0.05, 0.0), ("Quito", -78.51, -0.22, 2.85, 10.0),
          ("Tromso", 18.96, 69.65, 0.0, 5.0)]
START = (2024, 3, 20, 0, 0, 0)
SPAN = 86400.0


def gmst(jd_ut1):
    t = (jd_ut1 - 2451545.0) / 36525.0
    s = -6.2e-6 * t ** 3 + 0.093104 * t ** 2 + (876600.0 * 3600 + 8640184.812866) * t + 67310.54841
    return math.radians((s / 240.0) % 360.0)


def site_ecef(lon, lat, h):
    a, f = 6378.137, 1 / 298.257223563
    e2 = f * (2 - f)
    phi, lam = math.radians(lat), math.radians(lon)
    n = a / math.sqrt(1 - e2 * math.sin(phi) ** 2)
    return ((n + h) * math.cos(phi) * math.cos(lam), (n + h) * math.cos(phi) * math.sin(lam),
            (n * (1 - e2) + h) * math.sin(phi))


class Sky:
    def __init__(self, l1, l2):
        self.sat = Satrec.twoline2rv(l1, l2, WGS72)
        self.jd0, self.fr0 = jday(*START)

    def teme_ecef(self, t):
        fr = self.fr0 + t / 86400.0
        err, r, _ = self.sat.sgp4(self.jd0, fr)
        assert err == 0, err
        g = gmst(self.jd0 + fr)
        return (math.cos(g) * r[0] + math.sin(g) * r[1], -math.sin(g) * r[0] + math.cos(g) * r[1], r[2])

    @staticmethod
    def look(p, place):
        _, lon, lat, h, _ = place
        sx, sy, sz = site_ecef(lon, lat, h)
        dx, dy, dz = p[0] - sx, p[1] - sy, p[2] - sz
        phi, lam = math.radians(lat), math.radians(lon)
        e = -math.sin(lam) * dx + math.cos(lam) * dy
        n = (-math.sin(phi) * math.cos(lam) * dx - math.sin(phi) * math.sin(lam) * dy + math.cos(phi) * dz)
        u = (math.cos(phi) * math.cos(lam) * dx + math.cos(phi) * math.sin(lam) * dy + math.sin(phi) * dz)
        return math.degrees(math.atan2(u, math.hypot(e, n))), math.degrees(math.atan2(e, n)) % 360.0

    def el(self, t, place):
        return self.look(self.teme_ecef(t), place)[0] - place[4]

    def az(self, t, place):
        return self.look(self.teme_ecef(t), place)[1]


def bisect(f, a, b, rising):
    while b - a > 1e-3:
        m = 0.5 * (a + b)
        if (f(m) >= 0) == rising:
            b = m
        else:
            a = m
    return 0.5 * (a + b)


def golden(f, a, b):
    r = (math.sqrt(5) - 1) / 2
    while b - a > 1e-3:
        c, d = b - r * (b - a), a + r * (b - a)
        if f(c) >= f(d):
            b = d
        else:
            a = c
    return 0.5 * (a + b)


def passes(sky, place, start, span):
    step = 5.0
    ts = [start + i * step for i in range(int(span / step) + 1)]
    f = lambda t: sky.el(t, place)
    vals = [f(t) for t in ts]
    out, rise = [], (start if vals[0] >= 0 else None)
    for i in range(1, len(ts)):
        if rise is None and vals[i] >= 0:
            rise = bisect(f, ts[i - 1], ts[i], True)
        elif rise is not None and vals[i] < 0:
            out.append((rise, bisect(f, ts[i - 1], ts[i], False)))
            rise = None
    if rise is not None:
        out.append((rise, start + span))
    rows = []
    for r, s in out:
        k = max(range(len(ts)), key=lambda j: vals[j] if r <= ts[j] <= s else -1e9)
        c = golden(f, max(r, ts[k] - step), min(s, ts[k] + step))
        rows.append((r, s, c, f(c) + place[4], sky.az(r, place), sky.az(s, place)))
    return rows


def main():
    for name, l1, l2 in SETS:
        print('inline constexpr const char* %s1 = "%s";' % (name, with_checksum(l1)))
        print('inline constexpr const char* %s2 = "%s";' % (name, with_checksum(l2)))
    for name, l1, l2 in SETS:
        sky = Sky(with_checksum(l1), with_checksum(l2))
        for place in PLACES:
            for r, s, c, e, ra, sa in passes(sky, place, 0.0, SPAN):
                print("{%s, %s, %.3f, %.3f, %.3f, %.4f, %.3f, %.3f}," % (name, place[0], r, s, c, e, ra, sa))
    # A pass under way at the start: the first low-orbit pass over Beijing, entered halfway.
    sky = Sky(with_checksum(SETS[0][1]), with_checksum(SETS[0][2]))
    r, s, *_ = passes(sky, PLACES[0], 0.0, SPAN)[0]
    mid = round((r + s) / 2)
    print("// under way at +%d s:" % mid, passes(sky, PLACES[0], mid, 3600.0)[0])


main()
