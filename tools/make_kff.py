#!/usr/bin/env python3
"""Writes synthetic level-1 (KFF) files: the project's own test and example data.

A file holds a preamble, the 38 header positions after "START MANDATORY_PARAMETERS",
the spin statistics after "START CONSTANT_DATA" and one time-vector record per sample
after "START INDEXED_DATA", then the three end markers.

    python3 tools/make_kff.py fixtures DIR   # the reader's test fixtures
    python3 tools/make_kff.py example DIR    # the example: example.kff and SYNTH_MAG1.cal
    python3 tools/make_kff.py setup DIR      # the set-up cases: short files of the same signal
    python3 tools/make_kff.py damaged DIR    # the window-loop cases: damaged files of the example
    python3 tools/make_kff.py bad_input DIR  # the bad-input cases: cut, binary, long and empty files
    python3 tools/make_kff.py hour DIR       # the timing run: one hour of the signal at 128 Hz
    python3 tools/make_kff.py hours DIR N    # the memory run: N hours of it (long.kff)

The example is a known magnetic field passed through a known sensor response. In the despun
frame (DSL, Z along the spin axis) the field is a steady 18, -7.5, 31 nT plus a circularly
polarised 1 Hz wave of 1.5 nT in the spin plane and a 0.6 Hz wave of 0.8 nT along the spin
axis. The spacecraft spins with a period of 4 s: the field is turned into the spinning frame
SSL by the spin phase of each sample, then into the sensor frame by the inverse of the fixed
sensor-to-SSL matrix, and each sensor axis gives volts through its transfer function
    H(f) = G (j f/fa) / (1 + j f/fa) / (1 + j f/fb),   fa = 0.5 Hz, fb = 5 Hz,
with G = 0.050, 0.052 and 0.048 V/nT on axes 1, 2 and 3: a search coil, blind to a steady
field, so the steady field shows only as the spin tone. The calibration file tabulates the
same H from 0 to 8 Hz (half the 16 Hz sample rate) every 0.05 Hz.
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
    rows += header_lines(dict(header, count=header.get("count", len(records))))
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


# The example's signal and sensor.
EX_RATE = 16.0
EX_SPIN = 4.0
EX_ITEMS = [("2000-09-24T15:00:00.000000Z", EX_SPIN, 270.5, -64.25)]
EX_START = datetime.datetime(2000, 9, 24, 15, 10, 50)
EX_HEADER = dict(BASE, file="SYN1_L1_20000924_151050.kff",
                 subtitle="Synthetic search coil: steady field, 1 Hz and 0.6 Hz waves")
DC_FIELD = (18.0, -7.5, 31.0)
GAINS = (0.050, 0.052, 0.048)
F_HIGH, F_LOW = 0.5, 5.0
# Sensor to SSL: row i gives SSL component i from the sensor components.
SENSOR_TO_SSL = ((-0.537691, 0.843131, 0.004316),
                 (-0.843039, -0.537696, 0.012899),
                 (0.013196, 0.003295, 0.999913))


def transfer(axis, f):
    """Transfer function in V/nT of a sensor axis (0 to 2) at f Hz."""
    jf = 1j * f
    return GAINS[axis] * (jf / F_HIGH) / (1 + jf / F_HIGH) / (1 + jf / F_LOW)


def inverse3(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return ((( e * i - f * h) / det, -(b * i - c * h) / det, ( b * f - c * e) / det),
            (-(d * i - f * g) / det, ( a * i - c * g) / det, -(a * f - c * d) / det),
            (( d * h - e * g) / det, -(a * h - b * g) / det, ( a * e - b * d) / det))


def dsl_terms():
    """The field in DSL as terms (f, phasors of X, Y, Z): Re(phasor exp(2 pi j f t))."""
    return [(0.0, (DC_FIELD[0], DC_FIELD[1], DC_FIELD[2])),
            (1.0, (1.5, -1.5j, 0.0)),
            (0.6, (0.0, 0.0, 0.8 * complex(math.cos(math.radians(30)), math.sin(math.radians(30)))))]


def add_term(terms, f, phasor):
    """Adds Re(phasor exp(2 pi j f t)) to a dict of frequency -> phasor, f >= 0."""
    if f < 0:
        f, phasor = -f, phasor.conjugate()
    f = round(f, 12)
    terms[f] = terms.get(f, 0) + phasor


def product(terms, a_f, a, b_f, b):
    """Adds Re(a e^(j w_a t)) Re(b e^(j w_b t)) to the terms."""
    add_term(terms, a_f + b_f, 0.5 * a * b)
    add_term(terms, a_f - b_f, 0.5 * a * b.conjugate())


def sensor_terms(phase0):
    """The field in the sensor frame as terms per axis, for a spin phase phase0 (degrees)
    at t = 0: SSL x = X cos(phi) + Y sin(phi), y = -X sin(phi) + Y cos(phi), z = Z."""
    fs = 1.0 / EX_SPIN
    cos_p = complex(math.cos(math.radians(phase0)), math.sin(math.radians(phase0)))
    sin_p = -1j * cos_p
    ssl = [{}, {}, {}]
    for f, (bx, by, bz) in dsl_terms():
        bx, by, bz = complex(bx), complex(by), complex(bz)
        product(ssl[0], f, bx, fs, cos_p)
        product(ssl[0], f, by, fs, sin_p)
        product(ssl[1], f, -bx, fs, sin_p)
        product(ssl[1], f, by, fs, cos_p)
        add_term(ssl[2], f, bz)
    inv = inverse3(SENSOR_TO_SSL)
    sensor = [{}, {}, {}]
    for k in range(3):
        for i in range(3):
            for f, p in ssl[i].items():
                sensor[k][f] = sensor[k].get(f, 0) + inv[k][i] * p
    return sensor


def volts(sensor, axis, t):
    """Output of a sensor axis at t seconds: each term through the transfer function;
    a steady term (f = 0) gives nothing, since H(0) = 0."""
    v = 0.0
    for f, p in sensor[axis].items():
        if f > 0:
            v += (transfer(axis, f) * p * complex(math.cos(2 * math.pi * f * t),
                                                  math.sin(2 * math.pi * f * t))).real
    return v


def check_terms(sensor, phase0):
    """The sum of the sensor terms equals the field turned directly, DSL to SSL by the spin
    phase and SSL to the sensor frame by the inverse matrix, at a few times."""
    inv = inverse3(SENSOR_TO_SSL)
    for t in (0.0, 0.3, 1.7, 12.345, 100.0):
        phi = math.radians(phase0 + 360.0 * t / EX_SPIN)
        dsl = [sum((p * complex(math.cos(2 * math.pi * f * t), math.sin(2 * math.pi * f * t))).real
                   for f, p in ((f, ph[k]) for f, ph in dsl_terms())) for k in range(3)]
        ssl = (dsl[0] * math.cos(phi) + dsl[1] * math.sin(phi),
               -dsl[0] * math.sin(phi) + dsl[1] * math.cos(phi), dsl[2])
        for k in range(3):
            direct = sum(inv[k][i] * ssl[i] for i in range(3))
            terms = sum((p * complex(math.cos(2 * math.pi * f * t),
                                     math.sin(2 * math.pi * f * t))).real
                        for f, p in sensor[k].items())
            assert abs(direct - terms) < 1e-9, (t, k, direct, terms)


def example_records(seconds, rate=EX_RATE):
    """The example's records over the given seconds at the given rate; each time text is
    the exact time rounded to the microsecond (1/128 s is not a whole number of them)."""
    tref = datetime.datetime(2000, 9, 24, 15, 0, 0)
    phase0 = (360.0 * (EX_START - tref).total_seconds() / EX_SPIN) % 360.0
    sensor = sensor_terms(phase0)
    check_terms(sensor, phase0)
    rows = []
    for i in range(int(seconds * rate)):
        t = i / rate
        phase = (phase0 + 360.0 * t / EX_SPIN) % 360.0
        when = EX_START + datetime.timedelta(microseconds=math.floor(i * 1e6 / rate + 0.5))
        rows.append(record(when, rate, phase,
                           volts(sensor, 0, t), volts(sensor, 1, t), volts(sensor, 2, t)))
    return rows


def calibration_lines(top=8.0, step=0.05):
    rows = ["Transfer function of the synthetic three-axis search coil, V/nT",
            "# Written by tools/make_kff.py, the project's own generator.",
            "# H(f) = G (j f/fa) / (1 + j f/fa) / (1 + j f/fb)",
            "#   fa = %.2f Hz (high-pass corner), fb = %.2f Hz (low-pass corner)" % (F_HIGH, F_LOW),
            "#   G = %.3f, %.3f and %.3f V/nT on sensor axes 1, 2 and 3" % GAINS,
            "# Tabulated from 0 to %g Hz every %g Hz; linear interpolation in between."
            % (top, step)]
    rows += ["#"] * (19 - len(rows))
    freqs = [step * k for k in range(round(top / step) + 1)]
    for axis, name in enumerate("XYZ"):
        rows.append("# This is the %s axis (sensor axis %d), G = %.3f V/nT"
                    % (name, axis + 1, GAINS[axis]))
        rows.append("# frequency (Hz), real and imaginary parts (V/nT)")
        rows.append("#")
        for f in freqs:
            h = transfer(axis, f)
            rows.append("%10.4f %16.8E %16.8E" % (f, h.real, h.imag))
    rows.append("END")
    assert rows[19].startswith("# This is ")
    return rows


def example(out):
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "example.kff"), kff(EX_HEADER, EX_ITEMS, example_records(160)))
    write(os.path.join(out, "SYNTH_MAG1.cal"), calibration_lines())


def setup(out):
    """Short files of the example's signal for the set-up cases, which read no window."""
    os.makedirs(out, exist_ok=True)
    short = example_records(10)
    write(os.path.join(out, "setup.kff"), kff(EX_HEADER, EX_ITEMS, short))
    still = [("2000-09-24T15:00:00.000000Z", 0.0, 270.5, -64.25)]
    write(os.path.join(out, "spin_zero.kff"), kff(EX_HEADER, still, short))
    slow = [("2000-09-24T15:00:00.000000Z", 20000.0, 270.5, -64.25)]
    write(os.path.join(out, "spin_slow.kff"), kff(EX_HEADER, slow, short))
    # Records that give a sample rate of zero (columns 29-36 hold the rate).
    write(os.path.join(out, "rate_zero.kff"),
          kff(EX_HEADER, EX_ITEMS, [r[:28] + "%8.3f" % 0.0 + r[36:] for r in short]))
    # Twelve items, of which only the first ten are listed and only item 1 is used.
    many = EX_ITEMS + [("2000-09-24T%02d:30:00.000000Z" % k, EX_SPIN + 0.001 * k,
                        270.5 + k, -64.25 - 0.5 * k) for k in range(1, 12)]
    write(os.path.join(out, "many_items.kff"), kff(EX_HEADER, many, short))
    write(os.path.join(out, "SYNTH_MAG1.cal"), calibration_lines())


def damaged(out):
    """Damaged files of the example's first 30 s for the window-loop cases."""
    os.makedirs(out, exist_ok=True)
    records = example_records(30)
    # Cut short: no end markers, so the reader meets the end of the file.
    write(os.path.join(out, "truncated.kff"), kff(EX_HEADER, EX_ITEMS, records, ends=()))
    # Record 100 (15:10:56.1875) left out: a gap of two sample periods.
    gap = records[:99] + records[100:]
    write(os.path.join(out, "gap.kff"), kff(EX_HEADER, EX_ITEMS, gap))
    # Record 100 with an abnormal spin phase of 400 degrees, record 200 with its phase
    # 5.12 degrees late (columns 38-46 hold the phase).
    phases = list(records)
    phases[99] = phases[99][:37] + "%9.4f" % 400.0 + phases[99][46:]
    late = float(phases[199][37:46]) + 5.12
    phases[199] = phases[199][:37] + "%9.4f" % late + phases[199][46:]
    write(os.path.join(out, "phases.kff"), kff(EX_HEADER, EX_ITEMS, phases))
    # The first 12 s with records 129 on (the third window of 64 points) a day later.
    first = example_records(12)
    write(os.path.join(out, "next_day.kff"),
          kff(EX_HEADER, EX_ITEMS, first[:128] + retimed(first[128:], datetime.timedelta(days=1))))
    # The first 16 s moved to start at 23:59:52, so that the third window of 64 points
    # begins at midnight of the next day.
    to_midnight = datetime.datetime(2000, 9, 24, 23, 59, 52) - EX_START
    write(os.path.join(out, "midnight.kff"),
          kff(EX_HEADER, EX_ITEMS, retimed(example_records(16), to_midnight)))
    # gap.kff with its record of 15:11:03.125 (the start of a window) 14 us late: a window
    # start whose fraction .125014 is held in binary just below its digits.
    fraction = list(gap)
    at = gap.index(next(r for r in gap if r.startswith("2000-09-24T15:11:03.125000Z")))
    fraction[at] = "2000-09-24T15:11:03.125014Z" + gap[at][27:]
    write(os.path.join(out, "fraction.kff"), kff(EX_HEADER, EX_ITEMS, fraction))


def retimed(rows, shift):
    """The records with their time texts (columns 1-27) moved by the given time."""
    return [iso(datetime.datetime.strptime(r[:26], "%Y-%m-%dT%H:%M:%S.%f") + shift) + r[27:]
            for r in rows]


def write_bytes(path, text):
    """Writes the text as it stands, one byte per character (NUL and bytes above 127
    included) and without adding a line terminator."""
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(text)


def joined(rows):
    return "".join(r + "\n" for r in rows)


def bad_input(out):
    """Level-1 files damaged as a user's files get damaged, and a calibration file without
    its Z block, for the bad-input cases; the files hold the example's first 10 s."""
    os.makedirs(out, exist_ok=True)
    records = example_records(10)
    whole = kff(EX_HEADER, EX_ITEMS, records)
    # Cut in the middle of record 64, in its X field (columns 48-57): no terminator after
    # the last characters, and no end markers.
    cut = joined(kff(EX_HEADER, EX_ITEMS, records[:63], ends=()))
    write_bytes(os.path.join(out, "cut_record.kff"), cut + records[63][:52])
    # Cut in header position 17, four characters into its value field.
    first = whole.index("START MANDATORY_PARAMETERS")
    write_bytes(os.path.join(out, "cut_header.kff"),
                joined(whole[:first + 17]) + whole[first + 17][:41])
    # Cut in the spin period line of item 1, in the middle of its value (columns 52-71).
    period = next(k for k, r in enumerate(whole) if r.startswith("SPIN_PERIOD"))
    write_bytes(os.path.join(out, "cut_spin_statistics.kff"),
                joined(whole[:period]) + whole[period][:60])
    # Binary bytes: in the X field of record 5, which the positioning passes over without
    # reading its components; after column 79 of record 20, where no field reads; and in
    # the X field of record 60, in the second window.
    binary = list(whole)
    at = whole.index(records[0])
    junk = "\x00\xe9\xff\x80\x01\x7f\xc3\xa9"
    binary[at + 4] = records[4][:47] + " 0." + junk[:7] + records[4][57:]
    binary[at + 19] = records[19] + " " + junk + "\x00"
    binary[at + 59] = records[59][:47] + "  0" + junk[:7] + records[59][57:]
    write_bytes(os.path.join(out, "binary_record.kff"), joined(binary))
    # Binary bytes in the project name (header position 7), which names the calibration
    # file: a NUL after "SYN".
    named = list(whole)
    named[first + 7] = named[first + 7][:40] + "\x00\xe9\xff" + named[first + 7][40:]
    write_bytes(os.path.join(out, "binary_header.kff"), joined(named))
    # Lines of 10 000 characters: the value of header position 3, the line skipped before
    # "START CONSTANT_DATA" and record 10.
    long = list(whole)
    digits = "".join("%010d" % k for k in range(1000))
    long[first + 3] = (long[first + 3] + digits)[:10000]
    long[first + 39] = ("#" + digits)[:10000]
    filler = "".join(" %9d" % k for k in range(1000))
    long[at + 9] = (records[9] + filler)[:10000]
    write_bytes(os.path.join(out, "long_lines.kff"), joined(long))
    write_bytes(os.path.join(out, "empty.kff"), "")
    # The calibration table of the example, every 0.5 Hz, without the block of axis 3.
    table = calibration_lines(8.0, 0.5)
    z = next(k for k, r in enumerate(table) if r.startswith("# This is the Z axis"))
    os.makedirs(os.path.join(out, "axis_missing"), exist_ok=True)
    write(os.path.join(out, "axis_missing", "SYNTH_MAG1.cal"), table[:z] + table[-1:])


def hour(out):
    """One hour of the example's signal at 128 Hz (460 800 records, about 37 MB) and its
    calibration file tabulated to 64 Hz, for timing whole runs; not kept in the repository."""
    os.makedirs(out, exist_ok=True)
    header = dict(EX_HEADER, file="SYN1_L1_20000924_151050_1H.kff")
    write(os.path.join(out, "hour.kff"), kff(header, EX_ITEMS, example_records(3600, 128.0)))
    write(os.path.join(out, "SYNTH_MAG1.cal"), calibration_lines(64.0, 0.1))


def hours(out, count):
    """count hours of the example's signal at 128 Hz in long.kff, and the calibration file
    of the timing run, for measuring the memory of long runs; not kept in the repository.
    The signal repeats every 20 s, so each hour after the first repeats the first one's
    values under its own times: the file is written record by record, never held whole."""
    os.makedirs(out, exist_ok=True)
    rate = 128.0
    first = example_records(3600, rate)
    offsets = [datetime.timedelta(microseconds=math.floor(i * 1e6 / rate + 0.5))
               for i in range(len(first))]
    header = dict(EX_HEADER, file="SYN1_L1_20000924_151050_%dH.kff" % count,
                  count=count * len(first))
    head = kff(header, EX_ITEMS, [], ends=())
    with open(os.path.join(out, "long.kff"), "w", newline="") as f:
        f.write("".join(r + "\n" for r in head))
        for h in range(count):
            start = EX_START + datetime.timedelta(hours=h)
            f.write("".join(iso(start + d) + r[27:] + "\n" for d, r in zip(offsets, first)))
        f.write("".join(r + "\n" for r in ("END INDEXED_DATA", "END DATA", "END KIMBEL_FORMAT_FILE")))
    write(os.path.join(out, "SYNTH_MAG1.cal"), calibration_lines(64.0, 0.1))


if __name__ == "__main__":
    commands = {"fixtures": fixtures, "example": example, "setup": setup, "damaged": damaged,
                "bad_input": bad_input, "hour": hour}
    if len(sys.argv) == 3 and sys.argv[1] in commands:
        commands[sys.argv[1]](sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "hours" and sys.argv[2:3] and sys.argv[3].isdigit():
        hours(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
