#!/usr/bin/env python3
"""Scaling benchmark: runs korvanth on the models of scaling_models.py at
growing sizes, with both proof schemes, and prints per run the verdict, the
wall time and the peak memory of the process, then the goals as ratios of
two runs of the same benchmark (so the figures do not depend on the
machine's speed). Exit status 1 when a goal is missed.

    bench/scaling_bench.py [--korvanth PATH] [--max-n N] [--max-degree D]
                           [--max-modes K] [--max-independent K]
                           [--timeout SECONDS] [--schemes piecewise,common]

Families: one stable random linear mode for n = 2 ... 20 (quadratic
template), the cubic damping x' = -x^3 + y, y' = -x - y^3 with templates of
degree D = 2 ... 12 alone (--min-lf-exp D --max-lf-exp D: with a lower
minimum the search tries the lower degrees first and stops at degree 2,
where x^2 + y^2 proves it; (x^2 + y^2)^(D/2) is a function of degree D
alone), 2 ... 128 stable foci in a ring of
jumps, and 1000, 3000 and 10000 modes of x' := -x without jumps (each a
problem of its own). --max-n, --max-degree, --max-modes and
--max-independent leave out the larger rows; a goal whose rows were left
out is not judged. Every run is stopped after --timeout seconds (default
600) and then counts as not proven. Then the size limits: the README example
with templates of degree 16 only (--min-lf-exp 16 --max-lf-exp 16, far
beyond what it needs) must be decided or refused within 50 times its plain
run (default scheme). Last, the start-up: the median time of
`korvanth --help` against the fastest proof of the run, at most a tenth.
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scaling_models  # noqa: E402

STABLE = "The hybrid system is stable"
NOT_PROVEN = "The hybrid system can not be proven stable"

LINEAR_SIZES = list(range(2, 21, 2))
CUBIC_DEGREES = list(range(2, 13, 2))
RING_SIZES = [2, 4, 8, 16, 32, 64, 128]
INDEPENDENT_SIZES = [1000, 3000, 10000]
EXAMPLE = os.path.join(HERE, "..", "examples", "switched_linear.hal")


def run(korvanth, model_text, arguments, timeout, workdir):
    """Runs korvanth on the model; returns (verdict, seconds, peak MiB). Its
    standard error is left in the file "stderr" of workdir."""
    path = os.path.join(workdir, "model.hal")
    with open(path, "w") as f:
        f.write(model_text)
    with open(os.path.join(workdir, "stdout"), "wb") as out, open(os.path.join(workdir, "stderr"), "wb") as err:
        start = time.monotonic()
        # The child's own process group, so that a timeout stops it whole.
        process = subprocess.Popen([korvanth, "--hal", path] + arguments, cwd=workdir, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=err, start_new_session=True)
        # Waited for, not polled: the time is read as the run ends, to well
        # within a millisecond, where a twin's whole run takes ten.
        stopped = threading.Event()

        def stop():
            stopped.set()
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass

        timer = threading.Timer(timeout, stop)
        timer.start()
        try:
            pid, status, usage = os.wait4(process.pid, 0)
        finally:
            timer.cancel()
        seconds = time.monotonic() - start
        timed_out = stopped.is_set() and os.WIFSIGNALED(status)
        process.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss / 1024.0
    if timed_out:
        return "timeout", seconds, peak
    with open(os.path.join(workdir, "stdout"), "rb") as f:
        lines = f.read().decode("utf-8", "replace").splitlines()
    last = lines[-1] if lines else ""
    if process.returncode == 0 and last == STABLE:
        verdict = "stable"
    elif process.returncode == 0 and last == NOT_PROVEN:
        verdict = "not proven"
    else:
        verdict = f"error (status {process.returncode})"
    return verdict, seconds, peak


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--korvanth", default=os.path.join(HERE, "..", "build", "src", "korvanth"))
    parser.add_argument("--max-n", type=int, default=LINEAR_SIZES[-1])
    parser.add_argument("--max-degree", type=int, default=CUBIC_DEGREES[-1])
    parser.add_argument("--max-modes", type=int, default=RING_SIZES[-1])
    parser.add_argument("--max-independent", type=int, default=INDEPENDENT_SIZES[-1])
    parser.add_argument("--timeout", type=float, default=600.0)
    parser.add_argument("--schemes", default="piecewise,common")
    options = parser.parse_args(argv[1:])
    schemes = [s for s in options.schemes.split(",") if s]
    korvanth = os.path.abspath(options.korvanth)
    if not os.access(korvanth, os.X_OK):
        sys.stderr.write(f"scaling_bench: no korvanth at {korvanth} (build it, or give --korvanth)\n")
        return 2

    rows = []  # (family, size, scheme, verdict, seconds, peak)
    for family, sizes in (("linear", [n for n in LINEAR_SIZES if n <= options.max_n]),
                          ("cubic", [d for d in CUBIC_DEGREES if d <= options.max_degree]),
                          ("ring", [k for k in RING_SIZES if k <= options.max_modes]),
                          ("independent", [k for k in INDEPENDENT_SIZES if k <= options.max_independent])):
        for size in sizes:
            for scheme in schemes:
                arguments = ["--proof", scheme]
                if family == "cubic":
                    arguments += ["--min-lf-exp", str(size), "--max-lf-exp", str(size)]
                model = scaling_models.model(family, size)
                with tempfile.TemporaryDirectory(prefix="korvanth_scaling_") as workdir:
                    verdict, seconds, peak = run(korvanth, model, arguments, options.timeout, workdir)
                rows.append((family, size, scheme, verdict, seconds, peak))
                print(f"{family:7} {size:3} {scheme:10} {verdict:14} {seconds:9.3f} s {peak:9.1f} MiB", flush=True)

    def row(family, size, scheme):
        for r in rows:
            if r[:3] == (family, size, scheme):
                return r
        return None

    # The size limits: the example as it is, and with degree 16 templates.
    with open(EXAMPLE) as f:
        example = f.read()
    limits = []
    for name, arguments in (("plain", []), ("degree 16", ["--min-lf-exp", "16", "--max-lf-exp", "16"])):
        with tempfile.TemporaryDirectory(prefix="korvanth_scaling_") as workdir:
            verdict, seconds, peak = run(korvanth, example, arguments, options.timeout, workdir)
        limits.append((verdict, seconds))
        print(f"example {name:14} {verdict:14} {seconds:9.3f} s {peak:9.1f} MiB", flush=True)

    missed = False
    print()
    for family in ("linear", "ring", "independent"):
        for scheme in schemes:
            judged = [r for r in rows if r[0] == family and r[2] == scheme]
            if not judged:
                continue
            failed = [str(r[1]) for r in judged if r[3] != "stable"]
            met = not failed
            missed |= not met
            what = "every size proven stable" + ("" if met else " (not at " + ", ".join(failed) + ")")
            print(f"goal {family:6} {scheme:10} {what}: {'met' if met else 'NOT MET'}")

    def ratio_goal(name, family, small, large, index, limit, scheme):
        nonlocal missed
        a, b = row(family, small, scheme), row(family, large, scheme)
        if a is None or b is None:
            print(f"goal {name} {scheme:10} not judged (rows left out)")
            return
        value = b[index] / a[index] if a[index] > 0 else float("inf")
        # A ratio of runs that did not prove anything measures nothing.
        met = value <= limit and a[3] == "stable" and b[3] == "stable"
        missed |= not met
        print(f"goal {name} {scheme:10} {value:8.2f} (at most {limit}): {'met' if met else 'NOT MET'}")

    # Start-up: the usage text against the fastest proof of the run.
    proofs = [r[4] for r in rows if r[3] == "stable"]
    if proofs:
        helps = []
        for _ in range(11):
            start = time.monotonic()
            subprocess.run([korvanth, "--help"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            helps.append(time.monotonic() - start)
        value = statistics.median(helps) / min(proofs)
        met = value <= 0.1
        missed |= not met
        print(f"goal time(--help)/time(smallest proof) {value:8.3f} (at most 0.1, --help {statistics.median(helps):.3f} s "
              f"against {min(proofs):.3f} s): {'met' if met else 'NOT MET'}")
    for scheme in schemes:
        ratio_goal("time(n=20)/time(n=2)      ", "linear", 2, 20, 4, 5, scheme)
        ratio_goal("time(D=12)/time(D=2)      ", "cubic", 2, 12, 4, 10, scheme)
        ratio_goal("time(64 modes)/time(2)    ", "ring", 2, 64, 4, 10, scheme)
        ratio_goal("time(128 modes)/time(32)  ", "ring", 32, 128, 4, 6, scheme)
        ratio_goal("time(3000 free)/time(1000)", "independent", 1000, 3000, 4, 4, scheme)
        ratio_goal("memory(n=20)/memory(n=2)  ", "linear", 2, 20, 5, 2, scheme)

    # Decided means a verdict; refused, the error a size limit reports
    # (status 1). A timeout or a crash is neither.
    (plain, plainSeconds), (high, highSeconds) = limits
    value = highSeconds / plainSeconds if plainSeconds > 0 else float("inf")
    settled = high in ("stable", "not proven", "error (status 1)")
    met = value <= 50 and settled and plain == "stable"
    missed |= not met
    print(f"goal time(degree 16)/time(plain) {value:8.2f} (at most 50, {high}): {'met' if met else 'NOT MET'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
