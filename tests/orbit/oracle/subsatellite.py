#!/usr/bin/python3
"""Reference sub-satellite points for the sidereal Earth rotation test.

Propagates the ISS-like element set 29238 of the verification file with python3-sgp4 (WGS-72) and
turns the TEME position into geocentric longitude and latitude with the IAU 1982 GMST formula
written out here, independently of any code under test. Prints C++ initialisers.
"""
import math

from sgp4.api import Satrec, WGS72, jday

L1 = "1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101"
L2 = "2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061"


def gmst_radians(jd_ut1):
    t = (jd_ut1 - 2451545.0) / 36525.0
    seconds = (-6.2e-6 * t * t * t + 0.093104 * t * t
               + (876600.0 * 3600 + 8640184.812866) * t + 67310.54841)
    return math.radians((seconds / 240.0) % 360.0)


sat = Satrec.twoline2rv(L1, L2, WGS72)
for (y, mo, d, h, mi, s) in [(2006, 6, 26, 6, 53, 45), (2006, 6, 26, 12, 0, 0), (2006, 6, 26, 18, 30, 15),
                             (2006, 6, 27, 0, 0, 0), (2006, 6, 27, 3, 17, 30)]:
    jd, fr = jday(y, mo, d, h, mi, s)
    err, r, _ = sat.sgp4(jd, fr)
    assert err == 0, err
    g = gmst_radians(jd + fr)
    ra = math.atan2(r[1], r[0])
    lon = math.degrees(ra - g)
    lon = (lon + 180.0) % 360.0 - 180.0
    lat = math.degrees(math.atan2(r[2], math.hypot(r[0], r[1])))
    print("{{%d, %d, %d, %d, %d, %d}, %.6f, %.6f}," % (y, mo, d, h, mi, s, lon, lat))
