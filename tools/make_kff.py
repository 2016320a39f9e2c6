#!/usr/bin/env python3
"""Writes synthetic level-1 (KFF) files: the project's own test and example data.

A file holds a preamble, the 38 header positions after "START MANDATORY_PARAMETERS",
the spin statistics after "START CONSTANT_DATA" and one time-vector record per sample
after "START INDEXED_DATA", then the three end markers.

    python3 tools/make_kff.py fixtures DIR   # the reader's test fixtures
"""

import datetime
import math
import os
import sys

RECORD_FORMAT = "(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))"


def e_field(value, w, d):
    """A real in the form 0.d1..dd E+xx, right-justified in w columns."""
    if value == 0:
        mant, exp = 0, 0
    else:
        exp = math.floor(math.log10(abs(value))) + 1
        mant = round(abs(value) / 10.0 ** exp * 10 ** d)
        if mant >= 10 ** d:
            mant //= 10
            exp += 1
    text = ("-" if value < 0 else "") + "0." + str(mant).rjust(d, "0")
    text += "E" + ("-" if exp < 0 else "+") + str(abs(exp)).rjust(2, "0")
    return text.rjust(w)


def iso(t):
    """ISO time text of 27 characters (microseconds) of a datetime."""
    return t.strftime("%Y-%m-%dT%H:%M:%S.") + "%06dZ" % t.microsecond


def param(label, value=""):
    return label.ljust(37)[:37] + value


def header_lines(h):
    text = lambda v: v
    rows = [
        param("#"),
        param("FILE_NAME", text(h["file"])),
        param("FILE_CLASS", "L1"),
        param("FILE_VERSION", "01"),
        param("CREATION_DATE", "2026-12-21T00:00:00.000000Z"),
        param("#"),
        param("PROJECT", h["project"]),
        param("SPACECRAFT", h["spacecraft"]),
        param("SPACECRAFT_NUMBER", "%7d" % h["satnum"]),
        param("EXPERIMENT", h["experiment"]),
        param("EXPERIMENT_MODE", "NORMAL MODE"),
        param("INSTRUMENT_TYPE", "THREE-AXIS SEARCH COIL"),
        param("MEASUREMENT_TYPE", "MAGNETIC FIELD WAVEFORM"),
        param("#"),
        param("DATA_LABEL", "B_SENSOR"),
        param("DATA_FORM", "VECTOR"),
        param("DATA_DIMENSION", "%7d" % 3),
        param("DATA_TYPE", "REAL"),
        param("DATA_REPRESENTATION", "CARTESIAN"),
        param("DATA_COORDINATES", "SENSOR"),
        param("DATA_UNITS", "V"),
        param("DATA_FILL_VALUE", e_field(-1.0e31, 14, 7)),
        param("#"),
        param("INDEX_LABEL", "TIME"),
        param("INDEX_FORM", "ISO TIME TEXT"),
        param("INDEX_DIMENSION", "%7d" % 1),
        param("INDEX_TYPE", "CHARACTER"),
        param("INDEX_UNITS", "UTC"),
        param("INDEX_PROPERTIES", "INCREASING"),
        param("INDEX_EXTENSION", "NONE"),
        param("INDEX_EXTENSION_FORMAT", "NONE"),
        param("#"),
        param("DATA_RECORD_FORMAT", h["format"]),
        param("DATA_NUMBER", "%7d" % h["count"]),
        param("#"),
        param("#"),
        param("#"),
        param("SUBTITLE", h["subtitle"]),
    ]
    assert len(rows) == 38
    return rows


def spin_lines(items):
    rows = ["CONSTANT DATA: SPIN STATISTICS", param("NB_SPIN_STATISTICS").ljust(51) + "%8d" % len(items)]
    for k, (t, period, ra, de) in enumerate(items, 1):
        rows.append(param("SPIN_STATISTICS_ITEM", "%d" % k))
        rows.append(param("SPIN_TIME").ljust(37) + "ISO".ljust(14) + t)
        rows.append(param("SPIN_PERIOD").ljust(37) + "s".ljust(14) + e_field(period, 20, 13))
        rows.append(param("SPIN_AXIS_RIGHT_ASCENSION").ljust(37) + "deg".ljust(14) + e_field(ra, 13, 6))
        rows.append(param("SPIN_AXIS_DECLINATION").ljust(37) + "deg".ljust(14) + e_field(de, 13, 6))
    return rows


def record(t, rate, phase, x, y, z):
    return "%s %8.3f %9.4f %10.6f %10.6f %10.6f" % (iso(t), rate, phase, x, y, z)


def samples(start, rate, count, spin_period, amplitude=0.5):
    """Records of a spinning sensor in a steady field: the spin-plane axes see a
    tone at the spin frequency, the spin axis a constant."""
    step = datetime.timedelta(microseconds=round(1e6 / rate))
    rows = []
    for i in range(count):
        t = start + i * step
        seconds = i / rate
        phase = (360.0 * seconds / spin_period) % 360.0
        angle = math.radians(phase)
        rows.append(record(t, rate, phase, amplitude * math.cos(angle),
                           amplitude * math.sin(angle), 0.125))
    return rows


def kff(header, items, records, ends=("END INDEXED_DATA", "END DATA", "END KIMBEL_FORMAT_FILE")):
    rows = ["KFF LEVEL-1 FILE WRITTEN BY THE PROJECT'S OWN GENERATOR", "START MANDATORY_PARAMETERS"]
    rows += header_lines(dict(header, count=len(records)))
    rows += ["#", "START CONSTANT_DATA"]
    rows += spin_lines(items)
    rows += ["#", "START INDEXED_DATA", "TIME                        RATE     PHASE     BX         BY         BZ"]
    rows += records
    rows += list(ends)
    return rows


def write(path, rows, eol="\n"):
    with open(path, "w", newline="") as f:
        f.write("".join(r + eol for r in rows))


BASE = dict(file="SYN1_L1_20000924.kff", project="SYNTH", spacecraft="SYNTH-1", satnum=1,
            experiment="MAG", format=RECORD_FORMAT,
            subtitle="Synthetic spinning magnetometer, steady field")
START = datetime.datetime(2000, 9, 24, 15, 10, 0)
ITEMS = [("2000-09-24T15:00:00.000000Z", 4.0, 270.5, -64.25)]


def fixtures(out):
    os.makedirs(out, exist_ok=True)
    normal = kff(BASE, ITEMS, samples(START, 25.0, 40, 4.0))
    write(os.path.join(out, "normal.kff"), normal)
    write(os.path.join(out, "crlf.kff"), normal, "\r\n")
    other = dict(BASE, format="(A27,F9.3,F10.4,3E14.6)")
    recs = []
    step = datetime.timedelta(milliseconds=40)
    for i in range(20):
        t = START + i * step
        recs.append("%s%9.3f%10.4f%s%s%s" % (iso(t), 25.0, (90.0 * i / 25.0) % 360.0,
                                             e_field(0.25 * i, 14, 6), e_field(-0.5, 14, 6),
                                             e_field(1.0e-3 * i, 14, 6)))
    write(os.path.join(out, "other_format.kff"), kff(other, ITEMS, recs))
    many = [("2000-09-24T%02d:00:00.000000Z" % (k % 24), 4.0 + 0.001 * k, 270.0 + k, -64.0 - k)
            for k in range(12)]
    write(os.path.join(out, "many_items.kff"), kff(BASE, many, samples(START, 25.0, 10, 4.0)))
    late = datetime.datetime(2000, 9, 24, 23, 59, 59)
    write(os.path.join(out, "date_change.kff"),
          kff(BASE, ITEMS, samples(late, 10.0, 20, 4.0)))
    # Steps of 1/16 s are exact in binary, so listed rates are exactly 16 Hz;
    # record 4 repeats the time of record 3.
    block = samples(START, 16.0, 250, 4.0)
    block[3] = block[2][:27] + block[3][27:]
    write(os.path.join(out, "block.kff"), kff(BASE, ITEMS, block))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "fixtures":
        fixtures(sys.argv[2])
    else:
        sys.exit(__doc__)
