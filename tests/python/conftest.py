"""What the Python module's tests share: kelvor-calc, run as the reference for every number, and exact
comparisons of extended values.

CTest runs these with Debian's /usr/bin/python3, the built package on PYTHONPATH and the built kelvor-calc in
KELVOR_CALC."""

import csv
import io
import os
import subprocess
from typing import Dict, List, Sequence

import numpy as np

KELVOR_CALC = os.environ.get("KELVOR_CALC", "kelvor-calc")


class CalcRun:
    def __init__(self, status: int, out: str, err: str) -> None:
        self.status, self.out, self.err = status, out, err


def run_calc(arguments: Sequence[str]) -> CalcRun:
    """kelvor-calc with these arguments, its progress line off."""
    done = subprocess.run(
        [KELVOR_CALC, *arguments, "--quiet"], capture_output=True, text=True, encoding="utf-8", check=False
    )
    return CalcRun(done.returncode, done.stdout, done.stderr)


def calc_rows(arguments: Sequence[str]) -> List[Dict[str, str]]:
    """kelvor-calc's CSV output (with --csv or --sweep) as rows of named cells."""
    run = run_calc(arguments)
    assert run.status == 0, run.err
    return list(csv.DictReader(io.StringIO(run.out)))


def bits(value: object) -> bytes:
    """The ten bytes of an extended value: sign, exponent and all 64 significand bits."""
    return np.asarray(value, dtype=np.longdouble).reshape(1).view(np.uint8)[:10].tobytes()


def full(text: str) -> np.longdouble:
    """A 21-digit text of kelvor-calc --full, read back exactly (numpy reads it correctly rounded)."""
    return np.longdouble(text)


def assert_same_values(actual: object, expected: object, what: str) -> None:
    assert bits(actual) == bits(expected), (
        f"{what}: {np.format_float_scientific(actual, precision=20, unique=False)} "
        f"!= {np.format_float_scientific(expected, precision=20, unique=False)}"
    )
