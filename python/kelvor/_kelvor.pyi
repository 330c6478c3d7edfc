# The extension module under the kelvor package: values in and out as numpy arrays of dtype longdouble (the
# inputs in the window's order, the results in the window's order). Use the package kelvor, not this module.
from typing import Callable, List, Optional, Sequence, Tuple

import numpy as np

inputs: Tuple[Tuple[str, str, str], ...]  # (name, default text, the window's caption)
results: Tuple[Tuple[str, str], ...]  # (name, the window's caption)
exact_results: Tuple[str, ...]
motion_inputs: Tuple[Tuple[str, str, str, str, bool], ...]  # (name, default, unit, meaning, filled in by the design)
waveform_input: Tuple[str, str, str]  # (name, default, meaning)
motion_figures: Tuple[Tuple[str, str, str], ...]  # (name, unit, meaning)
series_columns: Tuple[Tuple[str, str], ...]  # (name, unit)

# (spacing "linear", "log" or "list", [from, to], count, values)
AxisLayout = Tuple[str, np.ndarray, int, np.ndarray]
# (kind "calculated", "rule" or "fault", the eight results, their texts, the message, the fault's kind)
Outcome = Tuple[str, Optional[np.ndarray], Optional[Tuple[str, ...]], str, Optional[str]]

def parse_number(text: str) -> np.longdouble: ...
def shortest_text(value: np.longdouble) -> str: ...
def arguments(given: Sequence[Optional[str]]) -> str: ...
def evaluate(inputs: np.ndarray) -> Outcome: ...
def exact(inputs: np.ndarray) -> Tuple[Outcome, Optional[np.ndarray], bool]: ...
def points(layout: AxisLayout) -> np.ndarray: ...
# (points, results, statuses, exact values, converged): an array row per axis, result or exact result
def sweep(
    base: np.ndarray,
    axes: Sequence[Tuple[int, AxisLayout]],
    jobs: int,
    exact: bool,
    progress: Optional[Callable[[int], None]],
) -> Tuple[np.ndarray, np.ndarray, List[str], Optional[np.ndarray], Optional[np.ndarray]]: ...
def optimize(
    base: np.ndarray,
    varied: Sequence[Tuple[int, np.ndarray, str, str]],
    goal: str,
    objective: int,
    limits: Sequence[Tuple[int, str, np.ndarray]],
    given: Sequence[Optional[str]],
    jobs: int,
    progress: Optional[Callable[[int], None]],
) -> Tuple[bool, Optional[np.ndarray], Optional[np.ndarray], Optional[Tuple[str, ...]], Optional[List[str]], int, str]: ...
# (outcome, status "done", "input", "failed" or "design", message, figures, energy, series 9 x n, steps)
def simulate(
    inputs: np.ndarray,
    given: Sequence[Tuple[int, np.ndarray]],
    shape: Tuple[str, str, np.ndarray],
    exact: bool,
    jobs: int,
    keep_series: bool,
) -> Tuple[
    Outcome, str, str, Optional[List[Optional[np.longdouble]]], Optional[np.ndarray], Optional[np.ndarray], int
]: ...
def most_evaluations(inputs: int) -> int: ...
def default_jobs() -> int: ...
