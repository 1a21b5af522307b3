#!/usr/bin/env python3
"""Writes the HAL models of the scaling benchmark (bench/scaling_bench.py).

    scaling_models.py linear N       one stable random linear mode in N variables
    scaling_models.py cubic          x' := -x^3 + y; y' := -x - y^3
    scaling_models.py ring K         K stable foci in a ring of jumps
    scaling_models.py independent K  K modes of x' := -x without jumps
    scaling_models.py growing N      a focus, decaying variables and one that
                                     grows slowly, N >= 3 in all (unstable)
    scaling_models.py twin N         its stable twin
    scaling_models.py guarded N      two random stable modes split at x1 = 0,
                                     the last of N >= 3 variables growing
                                     slowly (unstable)
    scaling_models.py guarded-twin N its stable twin
    scaling_models.py free N         two such modes switching freely
    scaling_models.py free-twin N    its stable twin

The model goes to standard output. Every model but growing, guarded and free is
stable and has a quadratic Lyapunov function (x1^2 + ... for the foci and the cubic damping,
some quadratic for the linear mode, x1^2 + ... + xN^2 for both modes of the
twins of guarded and free), so a prover that scales finds it at
every size. The random matrices come from a fixed seed: the same size gives
the same model on every machine.
"""

import random
import sys


def term(coefficient, variable):
    """One summand, with the sign outside the number: HAL numbers carry their
    sign, so "x -1 y" would not parse."""
    sign = "-" if coefficient < 0 else "+"
    magnitude = abs(coefficient)
    return sign, (variable if magnitude == 1 else f"{magnitude} {variable}")


def linear_sum(row, names):
    text = ""
    for coefficient, name in zip(row, names):
        if coefficient == 0:
            continue
        sign, summand = term(coefficient, name)
        if not text:
            text = summand if sign == "+" else f"-{summand}"
        else:
            text += f" {sign} {summand}"
    return text or "0"


def declarations(names):
    return "DECL\n" + "".join(f"  CONVERGENT REAL {name};\n" for name in names)


def linear(n):
    """x' = A x with A = R - s I: R has small random integers, and s exceeds
    every Gershgorin radius of R, so every eigenvalue of A has a negative
    real part. A + A^T need not be negative definite: the Lyapunov function
    is a genuine quadratic form, not just the squared norm."""
    rng = random.Random(1000 + n)
    names = [f"x{i + 1}" for i in range(n)]
    rows = [[rng.randint(-2, 2) for _ in range(n)] for _ in range(n)]
    for i, row in enumerate(rows):
        radius = sum(abs(c) for j, c in enumerate(row) if j != i)
        row[i] = -(radius + 1) + min(row[i], 0)
    flows = "; ".join(f"{name}' := {linear_sum(row, names)}" for name, row in zip(names, rows))
    return (f"// One stable random linear mode in {n} variables.\n" + declarations(names) +
            f"MODES\n  IN m LET {flows}\n")


def cubic():
    return ("// Cubic damping: V = x^2 + y^2 decreases like -2 (x^4 + y^4).\n" +
            declarations(["x", "y"]) + "MODES\n  IN m LET x' := -x^3 + y; y' := -x - y^3\n")


def ring(k):
    """Foci x' = -a x + b y, y' = -b x - a y with a > 0: each shrinks
    x^2 + y^2 at rate 2a, whatever its rotation b, so that function is common
    to all modes and no jump around the ring increases it."""
    rng = random.Random(2000 + k)
    modes = []
    for i in range(k):
        a = rng.randint(1, 5)
        b = rng.choice([-1, 1]) * rng.randint(1, 20)
        x = linear_sum([-a, b], ["x", "y"])
        y = linear_sum([-b, -a], ["x", "y"])
        modes.append(f"  IN m{i + 1} LET x' := {x}; y' := {y}\n")
    jumps = "".join(f"  FROM m{i + 1} GOTO m{(i + 1) % k + 1}\n" for i in range(k))
    return (f"// {k} stable foci in a ring of jumps, with x^2 + y^2 common to all.\n" +
            declarations(["x", "y"]) + "MODES\n" + "".join(modes) + "JUMPS\n" + jumps)


def independent(k):
    """Modes that no jump joins: each is a problem of its own."""
    modes = "".join(f"  IN m{i + 1} LET x' := -x\n" for i in range(k))
    return f"// {k} modes of x' := -x without jumps.\n" + declarations(["x"]) + "MODES\n" + modes


def growing(n, stable=False):
    """A focus in x1, x2 beside decaying x3 ... and a last variable that
    grows slowly (x' = 1e-6 x): unstable, though only just, at every
    degree. With stable set, the twin whose last variable decays too."""
    names = [f"x{i + 1}" for i in range(n)]
    flows = ["x1' := -x1 + 2*x2", "x2' := -2*x1 - x2"]
    flows += [f"{name}' := -0.5*{name}" for name in names[2:-1]]
    flows.append(f"{names[-1]}' := {'-0.5' if stable else '0.000001'}*{names[-1]}")
    what = "stable twin" if stable else "one slowly growing variable"
    return (f"// A focus and decaying variables in {n} variables, {what}.\n" + declarations(names) +
            "MODES\n  IN m LET " + "; ".join(flows) + "\n")


def switched(n, guarded, stable=False):
    """Two random linear modes in x1 ... x(n-1) beside a last variable that
    grows slowly (x' = 0.01 x where the modes split at x1 = 0: WHILE x1 >= 0
    and WHILE x1 <= 0, jumps IF x1 == 0; x' = 0.1 x where they switch
    freely). Each mode's A + A^T is negative definite (its diagonal exceeds
    the Gershgorin radius of the symmetric part), so that the twin, whose
    last variable decays, has the sum of squares as a common Lyapunov
    function, and the unstable model is refuted only by the last variable."""
    rng = random.Random((3000 if guarded else 4000) + n)
    names = [f"x{i + 1}" for i in range(n)]
    rate = "-0.5" if stable else ("0.01" if guarded else "0.1")
    modes = []
    for mode, region in (("a", "x1 >= 0"), ("b", "x1 <= 0")):
        rows = [[rng.randint(-2, 2) for _ in range(n - 1)] for _ in range(n - 1)]
        for i, row in enumerate(rows):
            radius = sum(abs(c) + abs(rows[j][i]) for j, c in enumerate(row) if j != i) / 2
            row[i] = -(int(radius) + 1)
        flows = [f"{name}' := {linear_sum(row, names)}" for name, row in zip(names, rows)]
        flows.append(f"{names[-1]}' := {rate}*{names[-1]}")
        modes.append(f"  IN {mode} LET " + "; ".join(flows) + (f" WHILE {region}" if guarded else "") + "\n")
    guard = " IF x1 == 0" if guarded else ""
    what = "split at x1 = 0" if guarded else "switching freely"
    last = "decaying" if stable else "growing slowly"
    return (f"// Two random stable modes {what} in {n} variables, the last {last}.\n" +
            declarations(names) + "MODES\n" + "".join(modes) +
            f"JUMPS\n  FROM a{guard} GOTO b\n  FROM b{guard} GOTO a\n")


FAMILIES = {
    "linear": linear,
    "cubic": lambda size: cubic(),
    "ring": ring,
    "independent": independent,
    "growing": growing,
    "twin": lambda size: growing(size, stable=True),
    "guarded": lambda size: switched(size, True),
    "guarded-twin": lambda size: switched(size, True, stable=True),
    "free": lambda size: switched(size, False),
    "free-twin": lambda size: switched(size, False, stable=True),
}

# The smallest size of each family.
SMALLEST = {"ring": 2, "growing": 3, "twin": 3, "guarded": 3, "guarded-twin": 3, "free": 3, "free-twin": 3}


def model(family, size):
    if family not in FAMILIES:
        raise ValueError(f"unknown family {family} ({', '.join(FAMILIES)})")
    return FAMILIES[family](size)


def main(argv):
    if len(argv) < 2 or argv[1] not in FAMILIES or (argv[1] != "cubic") != (len(argv) == 3):
        sys.stderr.write(__doc__)
        return 2
    size = int(argv[2]) if len(argv) == 3 else 0
    if argv[1] != "cubic" and size < SMALLEST.get(argv[1], 1):
        sys.stderr.write("scaling_models: the size must be at least 2 for ring, 3 for growing, guarded, free "
                         "and their twins, 1 for linear and independent\n")
        return 2
    sys.stdout.write(model(argv[1], size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
