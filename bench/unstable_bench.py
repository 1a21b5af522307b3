#!/usr/bin/env python3
"""Unstable-system benchmark: how long korvanth takes to answer "can not be
proven stable" for a system that is not stable, against the proof of its
stable twin under the same settings, as a ratio of two runs of the same
benchmark (so that the ratios depend on the machine's speed far less than
the times do; a busy machine still moves them). Exit
status 1 when a goal is missed.

    bench/unstable_bench.py [--korvanth PATH] [--families growing,guarded,free]
                            [--sizes 3,4,5,6,7] [--degrees D,...]
                            [--schemes piecewise,common] [--timeout SECONDS]

The families (scaling_models.py), each with N = 3 ... 7 variables in all:
- growing N: a focus in x1, x2, decaying variables and one last variable
  that grows slowly (x' = 1e-6 x);
- guarded N: two random stable linear modes in x1 ... x(N-1) split at
  x1 = 0 (WHILE x1 >= 0 / WHILE x1 <= 0, jumps IF x1 == 0), the last
  variable growing at 0.01;
- free N: two such modes switching freely, the last growing at 0.1.
Each twin lets the last variable decay too. Each runs with --max-lf-exp D
and both proof schemes, D = 4, 6, 8 for growing and D = 4 for guarded and
free (where their unstable models were met; from degree 6 on, a single
solve of the SDP library takes seconds there, which no twin proven at degree
2 matches), or the degrees given: the unstable one tries every degree up to
D and fails each, the twin is proven at the first. Per run it prints
the verdict, the wall time and the Z3 checks stopped by their watchdog or
left undecided ("[ EE ] Z3Validator: no decision (...)" on standard error).

Goals: every unstable model "not proven" and every twin "stable"; each
unstable model answered within 50 times its twin's time; no Z3 check
stopped or undecided in the whole run. Every run is stopped after --timeout
seconds (default 600), which misses the goals.
"""

import argparse
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scaling_bench  # noqa: E402
import scaling_models  # noqa: E402

UNDECIDED_LINE = "[ EE ] Z3Validator: no decision ("
RATIO_LIMIT = 50
TWINS = {"growing": "twin", "guarded": "guarded-twin", "free": "free-twin"}
DEGREES = {"growing": "4,6,8", "guarded": "4", "free": "4"}


def numbers(text):
    return [int(part) for part in text.split(",") if part]


def run(korvanth, model_text, arguments, timeout):
    """(verdict, seconds, checks stopped by their watchdog or undecided)."""
    with tempfile.TemporaryDirectory(prefix="korvanth_unstable_") as workdir:
        verdict, seconds, _ = scaling_bench.run(korvanth, model_text, arguments, timeout, workdir)
        with open(os.path.join(workdir, "stderr"), encoding="utf-8", errors="replace") as f:
            stopped = sum(1 for line in f if line.startswith(UNDECIDED_LINE))
    return verdict, seconds, stopped


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--korvanth", default=os.path.join(HERE, "..", "build", "src", "korvanth"))
    parser.add_argument("--families", default="growing,guarded,free")
    parser.add_argument("--sizes", default="3,4,5,6,7")
    parser.add_argument("--degrees", default=None)
    parser.add_argument("--schemes", default="piecewise,common")
    parser.add_argument("--timeout", type=float, default=600.0)
    options = parser.parse_args(argv[1:])
    korvanth = os.path.abspath(options.korvanth)
    if not os.access(korvanth, os.X_OK):
        sys.stderr.write(f"unstable_bench: no korvanth at {korvanth} (build it, or give --korvanth)\n")
        return 2

    missed = False
    stopped_in_all = 0
    worst = 0.0
    families = [f for f in options.families.split(",") if f]
    for family in families:
        if family not in TWINS:
            sys.stderr.write(f"unstable_bench: unknown family {family} ({', '.join(TWINS)})\n")
            return 2
    print(f"{'family':8} {'n':>2} {'D':>2} {'scheme':10} {'unstable':>10} {'twin':>10} {'ratio':>8}  undecided")
    for family, n, degree, scheme in ((f, n, d, s) for f in families for n in numbers(options.sizes)
                                      for d in numbers(options.degrees or DEGREES[f])
                                      for s in options.schemes.split(",") if s):
        arguments = ["--proof", scheme, "--max-lf-exp", str(degree)]
        verdict, seconds, stopped = run(korvanth, scaling_models.model(family, n), arguments,
                                        options.timeout)
        twin_verdict, twin_seconds, twin_stopped = run(
            korvanth, scaling_models.model(TWINS[family], n), arguments, options.timeout)
        ratio = seconds / twin_seconds if twin_seconds > 0 else float("inf")
        worst = max(worst, ratio)
        stopped_in_all += stopped + twin_stopped
        good = verdict == "not proven" and twin_verdict == "stable" and ratio <= RATIO_LIMIT
        missed |= not good
        notes = "" if verdict == "not proven" else f" (unstable: {verdict})"
        notes += "" if twin_verdict == "stable" else f" (twin: {twin_verdict})"
        print(f"{family:8} {n:2} {degree:2} {scheme:10} {seconds:8.3f} s {twin_seconds:8.3f} s {ratio:8.1f}  "
              f"{stopped + twin_stopped}{notes}{'' if good else '  NOT MET'}", flush=True)

    print()
    met = worst <= RATIO_LIMIT
    print(f"goal time(unstable)/time(stable twin) at most {RATIO_LIMIT} on every row: worst {worst:.1f}: "
          f"{'met' if met else 'NOT MET'}")
    met = stopped_in_all == 0
    missed |= not met
    print(f"goal no Z3 check stopped or undecided: {stopped_in_all}: {'met' if met else 'NOT MET'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
