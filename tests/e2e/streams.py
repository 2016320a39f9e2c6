#!/usr/bin/env python3
"""Whole runs of the program in damaged surroundings: closed or failing standard streams,
result files that cannot grow, inputs without line ends, named pipes and interruptions.

    streams.py PROGRAM SOURCE_DIR WORK_DIR SCENARIO [--no-memory-limit]

Each scenario runs the program once in WORK_DIR (made anew) on the inputs of a whole-program
case of tests/data, copied in as tests/e2e/run_case.cmake copies them, and compares what the
run left with that case's checked expected files, or with the exact text of the record
layer's fatal error. --no-memory-limit leaves out the address-space limit that keeps a run
reading an endless line from taking the machine's memory (the address sanitizer reserves
more address space than any such limit lets through).
"""

import fcntl
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

PROGRAM, SOURCE, WORK, SCENARIO = sys.argv[1:5]
MEMORY_LIMIT = "--no-memory-limit" not in sys.argv[5:]
TIMEOUT = 60.0  # seconds: far above any of these runs, which take well under one


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def case_dir(case):
    return os.path.join(SOURCE, "tests", "data", case)


def expected(case, name):
    with open(os.path.join(case_dir(case), "expected", name), "rb") as f:
        return f.read()


def answers(case):
    with open(os.path.join(case_dir(case), "stdin"), "rb") as f:
        return f.read()


def prepare(case):
    """WORK made anew with the inputs of the case."""
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    folder = case_dir(case)
    for name in os.listdir(folder):
        if name in ("expected", "README", "stdin", "shared_inputs"):
            continue
        copy(os.path.join(folder, name))
    shared = os.path.join(folder, "shared_inputs")
    if os.path.exists(shared):
        with open(shared) as f:
            for line in f.read().split("\n"):
                if line:
                    copy(os.path.join(SOURCE, line))


def copy(path):
    target = os.path.join(WORK, os.path.basename(path))
    if os.path.isdir(path):
        shutil.copytree(path, target)
    else:
        shutil.copyfile(path, target)


def work(name):
    return os.path.join(WORK, name)


def content(name):
    with open(work(name), "rb") as f:
        return f.read()


def unchanged(case, name):
    """The input file of the case in WORK still holds the bytes it was copied with."""
    path = os.path.join(case_dir(case), name)
    if not os.path.exists(path):
        shared = open(os.path.join(case_dir(case), "shared_inputs")).read().split()
        path = next(os.path.join(SOURCE, s) for s in shared if os.path.basename(s) == name)
    with open(path, "rb") as f:
        check(content(name) == f.read(), "the run changed its input " + name)


def no_result_files():
    for name in ("tervok.resu", "texydc.resu"):
        check(not os.path.exists(work(name)), "the run created " + name)


def same(got, want, what):
    if got != want:
        raise Failure("%s differs:\n--- expected\n%s\n--- got\n%s"
                      % (what, want.decode("latin-1")[-2000:], got.decode("latin-1")[-2000:]))


def fatal(err, unit, reason):
    """The record layer's fatal error: the position line of the statement, then the reason."""
    pattern = (rb"At line [0-9]+ of file \S+ \(unit = " + str(unit).encode() + rb"\)\n"
               rb"Runtime error: " + re.escape(reason.encode()) + rb"\n")
    check(re.fullmatch(pattern, err) is not None,
          "error stream %r, expected the fatal error %r on unit %d" % (err, reason, unit))


def limits(memory=False, file_size=None, ignore=()):
    """What the child process sets up before it runs the program."""
    def apply():
        if memory and MEMORY_LIMIT:
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        if file_size is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
        for sig in ignore:
            signal.signal(sig, signal.SIG_IGN)
    return apply


def close_fd(fd):
    def apply():
        os.close(fd)
    return apply


def run(stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec=None):
    """One run to its end; stdin is a path or bytes. Returns status, stdout, stderr."""
    feed = None
    if isinstance(stdin, bytes):
        feed, stdin = stdin, subprocess.PIPE
    else:
        stdin = open(stdin, "rb")
    proc = subprocess.Popen([PROGRAM], cwd=WORK, stdin=stdin, stdout=stdout, stderr=stderr,
                            preexec_fn=preexec)
    try:
        out, err = proc.communicate(feed, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise Failure("the run did not end within %g s" % TIMEOUT)
    return proc.returncode, out or b"", err or b""


def first_lines(text, n):
    return b"".join(text.splitlines(keepends=True)[:n])


# ---------------------------------------------------------------------------
# Standard streams


def closed_stderr():
    # The run stops with POSITION AFTER EPOCH while the level-1 file is open: the termination
    # text must not land in it, and the lost text makes the status 2.
    case = "setup_position_after"
    prepare(case)
    status, out, _ = run(os.path.join(case_dir(case), "stdin"), stderr=None,
                         preexec=close_fd(2))
    check(status == 2, "status %d" % status)
    same(out, expected(case, "stdout"), "standard output")
    unchanged(case, "setup.kff")
    no_result_files()


def closed_stdout():
    case = "window_level_1"
    prepare(case)
    status, _, err = run(os.path.join(case_dir(case), "stdin"), stdout=None,
                         preexec=close_fd(1))
    check(status == 2, "status %d" % status)
    fatal(err, 6, "Cannot write to standard output: Bad file descriptor")
    unchanged(case, "example.kff")
    no_result_files()


def closed_stdin():
    case = "window_level_1"
    prepare(case)
    status, out, err = run(os.path.join(case_dir(case), "stdin"), preexec=close_fd(0))
    check(status == 2, "status %d" % status)
    fatal(err, 5, "End of file")
    # The banner and the first question, as in every run.
    same(out, first_lines(expected(case, "stdout"), 6), "standard output")
    no_result_files()


def stdout_full():
    case = "window_level_1"
    prepare(case)
    with open("/dev/full", "wb") as full:
        status, _, err = run(os.path.join(case_dir(case), "stdin"), stdout=full)
    check(status == 2, "status %d" % status)
    fatal(err, 6, "Cannot write to standard output: No space left on device")
    no_result_files()


def stdout_closed_at_the_end():
    # The reader of standard output goes away after the last question, SIGPIPE ignored: the
    # rest of the console (about 1 KB, below any stream buffer) fails only when it is written
    # out at the end, after the run has ended as it would have (NO N1 FILE, status 0).
    case = "setup_missing_n1_file"
    prepare(case)
    lines = answers(case).splitlines(keepends=True)
    proc = subprocess.Popen([PROGRAM], cwd=WORK, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, preexec_fn=limits(ignore=[signal.SIGPIPE]))
    proc.stdin.write(b"".join(lines[:-1]))
    proc.stdin.flush()
    seen = b""
    last_question = b" processing level for .resu file ? [1-8]\n"
    deadline = time.monotonic() + TIMEOUT
    while not seen.endswith(last_question):
        check(time.monotonic() < deadline, "the last question never came")
        chunk = os.read(proc.stdout.fileno(), 65536)
        check(chunk, "standard output ended before the last question")
        seen += chunk
    proc.stdout.close()
    proc.stdin.write(lines[-1])
    proc.stdin.close()
    err = proc.stderr.read()
    status = proc.wait(timeout=TIMEOUT)
    same(seen, first_lines(expected(case, "stdout"), seen.count(b"\n")), "standard output")
    check(status == 2, "status %d" % status)
    fatal(err, 6, "Cannot write to standard output: Broken pipe")


# ---------------------------------------------------------------------------
# Result files


def result_file_too_large():
    # Files may not grow past 100 bytes (SIGXFSZ ignored, so a write beyond fails): the run
    # stops in window 1 with texydc.resu's seven header lines still to write out, and the
    # failing write out ends it in place of the termination text.
    case = "setup_earlier_tervok_resu"
    prepare(case)
    status, out, err = run(os.path.join(case_dir(case), "stdin"),
                           preexec=limits(file_size=100, ignore=[signal.SIGXFSZ]))
    check(status == 2, "status %d" % status)
    same(out, expected(case, "stdout"), "standard output")
    fatal(err, 3, "Cannot write to file 'texydc.resu': File too large")
    same(content("texydc.resu"), expected(case, "texydc.resu")[:100], "texydc.resu")
    same(content("tervok.resu"), b"", "tervok.resu")


# ---------------------------------------------------------------------------
# Inputs without line ends


def endless(where):
    case = "window_level_1"
    prepare(case)
    stdin = os.path.join(case_dir(case), "stdin")
    if where == "level-1":
        stdin = answers(case).replace(b"example.kff\n", b"/dev/zero\n", 1)
    elif where == "calibration":
        os.remove(work("SYNTH_MAG1.cal"))
        os.symlink("/dev/zero", work("SYNTH_MAG1.cal"))
    else:
        stdin = "/dev/zero"
    status, _, err = run(stdin, preexec=limits(memory=True))
    check(status == 2, "status %d" % status)
    limit = "record longer than 1048576 characters"
    if where == "level-1":
        fatal(err, 1, "Cannot read from file '/dev/zero': " + limit)
    elif where == "calibration":
        fatal(err, 7, "Cannot read from file './SYNTH_MAG1.cal': " + limit)
    else:
        fatal(err, 5, "Cannot read from standard input: " + limit)
    no_result_files()


# ---------------------------------------------------------------------------
# Named pipes


class pipe_writer:
    """A named pipe in place of an input file, fed by a thread: the given parts are
    written in turn, each once the previous one is out and release() is called."""

    def __init__(self, name, parts):
        path = work(name)
        os.remove(path)
        os.mkfifo(path)
        self.path, self.parts = path, parts
        self.fd = None
        self.sent = threading.Event()
        self.go = threading.Event()
        self.thread = threading.Thread(target=self._feed, daemon=True)
        self.thread.start()

    def _feed(self):
        self.fd = os.open(self.path, os.O_WRONLY)
        try:
            for k, part in enumerate(self.parts):
                if k > 0:
                    self.go.wait()
                    self.go.clear()
                view = memoryview(part)
                while view:
                    view = view[os.write(self.fd, view):]
                self.sent.set()
            os.close(self.fd)
            self.fd = None
        except BrokenPipeError:
            pass

    def pending(self):
        """Bytes written into the pipe and not yet read."""
        return struct.unpack("i", fcntl.ioctl(self.fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def fifo_inputs():
    # Both inputs through named pipes whose writers send the whole file and close. The run
    # meets the end of the level-1 file in window 2.
    case = "window_end_of_file"
    prepare(case)
    for name in ("truncated.kff", "SYNTH_MAG1.cal"):
        pipe_writer(name, [content(name)])
    status, out, err = run(os.path.join(case_dir(case), "stdin"))
    same(out, expected(case, "stdout"), "standard output")
    same(err, expected(case, "stderr"), "error stream")
    check(status == 0, "status %d" % status)
    for name in ("tervok.resu", "texydc.resu"):
        same(content(name), expected(case, name), name)


# ---------------------------------------------------------------------------
# Interruptions


WINDOWS_SENT = 3


def interrupted_run(sig, ignored=False):
    # The level-1 file of the example through a named pipe whose writer sends the header and
    # the records of the first three windows, then holds the pipe open: once the run waits
    # for window 4, the signal comes.
    case = "setup_example"
    prepare(case)
    data = content("example.kff")
    lines = data.splitlines(keepends=True)
    title = lines.index(b"START INDEXED_DATA\n") + 1
    # The asked start, 15:10:55.0025, is the 82nd record: the windows follow from there.
    first = next(k for k in range(title + 1, len(lines))
                 if lines[k][:27] >= b"2000-09-24T15:10:55.002500Z")
    check(first == title + 82, "the first window starts at record %d" % (first - title))
    cut = first + WINDOWS_SENT * 256
    head = b"".join(lines[:cut])
    writer = pipe_writer("example.kff", [head, data[len(head):]])
    stdout, stderr = open(work("stdout"), "wb"), open(work("stderr"), "wb")
    proc = subprocess.Popen([PROGRAM], cwd=WORK, stdin=open(os.path.join(case_dir(case), "stdin"), "rb"),
                            stdout=stdout, stderr=stderr,
                            preexec_fn=limits(ignore=[sig] if ignored else []))
    try:
        check(writer.sent.wait(TIMEOUT), "the run never read the first windows")
        wait_until_blocked(proc, writer)
        proc.send_signal(sig)
        if ignored:
            writer.go.set()
        status = proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the run did not end within %g s" % TIMEOUT)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    stdout.close()
    stderr.close()
    resu, dc = expected(case, "tervok.resu"), expected(case, "texydc.resu")
    if ignored:
        check(status == 0, "status %d" % status)
        same(content("stdout"), expected(case, "stdout"), "standard output")
        same(content("stderr"), expected(case, "stderr"), "error stream")
    else:
        check(status == -sig, "status %d, expected the end by signal %d" % (status, sig))
        same(content("stderr"), b"", "error stream")
        # Each file as far as the run had written it: whole windows, no end line.
        end = b"END OF WINDOW#     %d/PANNEL# 1 data\n" % WINDOWS_SENT
        check(end in resu, "the expected tervok.resu has no window %d" % WINDOWS_SENT)
        resu = resu[:resu.index(end) + len(end)]
        dc = first_lines(dc, 7 + WINDOWS_SENT)
    same(content("tervok.resu"), resu, "tervok.resu")
    same(content("texydc.resu"), dc, "texydc.resu")


def wait_until_blocked(proc, writer):
    """Until the run has read everything sent and sleeps, in the read of the next record:
    the pipe is empty and the process sleeps (its only blocking input is the pipe) in a
    pipe read when the system names the place, three times in a row."""
    deadline = time.monotonic() + TIMEOUT
    in_a_row = 0
    while in_a_row < 3:
        check(proc.poll() is None, "the run ended with status %s before the signal" % proc.poll())
        check(time.monotonic() < deadline, "the run never waited for the next window")
        with open("/proc/%d/stat" % proc.pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        try:
            with open("/proc/%d/wchan" % proc.pid) as f:
                wchan = f.read().strip()
        except OSError:
            wchan = ""
        waiting = wchan in ("", "0") or "pipe" in wchan
        in_a_row = in_a_row + 1 if writer.pending() == 0 and state == "S" and waiting else 0
        time.sleep(0.01)


SCENARIOS = {
    "closed_stderr": closed_stderr,
    "closed_stdout": closed_stdout,
    "closed_stdin": closed_stdin,
    "stdout_full": stdout_full,
    "stdout_closed_at_the_end": stdout_closed_at_the_end,
    "result_file_too_large": result_file_too_large,
    "endless_level1": lambda: endless("level-1"),
    "endless_calibration": lambda: endless("calibration"),
    "endless_stdin": lambda: endless("stdin"),
    "fifo_inputs": fifo_inputs,
    "interrupted_by_sigint": lambda: interrupted_run(signal.SIGINT),
    "interrupted_by_sigterm": lambda: interrupted_run(signal.SIGTERM),
    "interrupted_by_sighup": lambda: interrupted_run(signal.SIGHUP),
    "ignored_sighup": lambda: interrupted_run(signal.SIGHUP, ignored=True),
}

if __name__ == "__main__":
    try:
        SCENARIOS[SCENARIO]()
    except Failure as e:
        print("FAILED %s: %s" % (SCENARIO, e))
        sys.exit(1)
    print("passed " + SCENARIO)
