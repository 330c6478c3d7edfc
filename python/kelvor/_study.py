"""Studies over many designs: sweeps and grids, and the optimiser, on every core with the GIL released."""

from __future__ import annotations

import math
from typing import Callable, Dict, Iterable, Iterator, Mapping, Optional, Sequence, Tuple, Union, overload

import numpy as np

from . import _kelvor
from ._calculate import EXACT_NAMES, RESULT_NAMES, Results, result_index
from ._design import INPUT_NAMES, Design, design_of, input_index
from ._errors import NoFeasibleDesign
from ._values import Value, read_text, read_value, shown


class Points(Sequence[np.longdouble]):
    """The points of a swept input at equal steps (linspace) or at equal ratios (logspace), exactly
    kelvor-calc's points for ``--sweep NAME=FROM:TO:COUNT`` and ``NAME=FROM:TO:COUNT:log``.

    A sequence of numpy.longdouble (``list(points)``, ``points[3]``, ``numpy.asarray(points)``); the first
    point is the start and the last the stop, exactly.
    """

    __slots__ = ("_spacing", "_ends", "_shown", "_count", "_points")

    def __init__(self, spacing: str, start: Value, stop: Value, count: int) -> None:
        if isinstance(count, bool) or not isinstance(count, (int, np.integer)):
            raise TypeError(f"the count of points is a whole number, not {count!r}")
        if count < 1:
            raise ValueError(f"the count of points is at least 1, not {count}")
        (first, first_text), (last, last_text) = read_value(start), read_value(stop)
        if spacing == "log" and (first == 0 or last == 0 or np.signbit(first) != np.signbit(last)):
            raise ValueError("logspace needs a start and a stop of one sign, neither 0")
        self._spacing = spacing
        self._ends = np.array([first, last], dtype=np.longdouble)
        self._shown = (shown(start, first_text), shown(stop, last_text))
        self._count = int(count)
        self._points: Optional[np.ndarray] = None

    def layout(self) -> Tuple[str, np.ndarray, int, np.ndarray]:
        return (self._spacing, self._ends, self._count, np.empty(0, dtype=np.longdouble))

    def _array(self) -> np.ndarray:
        if self._points is None:
            points = _kelvor.points(self.layout())
            points.flags.writeable = False
            self._points = points
        return self._points

    def __array__(self, dtype: object = None) -> np.ndarray:
        return self._array() if dtype is None else self._array().astype(dtype)

    def __len__(self) -> int:
        return self._count

    @overload
    def __getitem__(self, index: int) -> np.longdouble: ...

    @overload
    def __getitem__(self, index: slice) -> np.ndarray: ...

    def __getitem__(self, index: Union[int, slice]) -> Union[np.longdouble, np.ndarray]:
        return self._array()[index]

    def __iter__(self) -> Iterator[np.longdouble]:
        return iter(self._array())

    def __repr__(self) -> str:
        function = "logspace" if self._spacing == "log" else "linspace"
        return f"kelvor.{function}({self._shown[0]}, {self._shown[1]}, {self._count})"


def linspace(start: Value, stop: Value, count: int) -> Points:
    """``count`` points from ``start`` to ``stop`` at equal steps: kelvor-calc's ``FROM:TO:COUNT``.

    The ends are exactly ``start`` and ``stop``; a point between is start + (stop - start) i / (count - 1)
    evaluated in extended precision (or, for a range wider than the largest extended value, the weighted
    mean of the ends). The ends are given as Design() takes values: ``linspace("-0.004", "0.004", 9)``.
    """
    return Points("linear", start, stop, count)


def logspace(start: Value, stop: Value, count: int) -> Points:
    """``count`` points from ``start`` to ``stop`` at equal ratios: kelvor-calc's ``FROM:TO:COUNT:log``.

    Unlike numpy.logspace, ``start`` and ``stop`` are the end values themselves (``logspace("1e-5", "1e-3",
    21)``), nonzero and of one sign. A whole power of ten between them is exactly the value its text reads
    to, and every point lies between the ends.
    """
    return Points("log", start, stop, count)


Axis = Union[Points, Sequence[Value], np.ndarray]


def _axis_layout(name: str, axis: Axis) -> Tuple[str, np.ndarray, int, np.ndarray]:
    if isinstance(axis, Points):
        return axis.layout()
    if isinstance(axis, (str, bytes)) or not isinstance(axis, (Sequence, np.ndarray, range)):
        raise TypeError(
            f"the axis {name} takes a sequence of values, kelvor.linspace(...) or kelvor.logspace(...), "
            f"not {type(axis).__name__}"
        )
    if isinstance(axis, np.ndarray) and axis.ndim == 1 and axis.dtype.kind == "f":
        values = axis.astype(np.longdouble)  # every float16, float32, float64 and longdouble exactly
        for value in values[~np.isfinite(values)][:1]:
            read_value(value, name)  # raises the window's message for its text
    else:
        values = np.array([read_value(value, name)[0] for value in axis], dtype=np.longdouble)
    if values.size == 0:
        raise ValueError(f"the axis {name} has no points")
    return ("list", np.empty(0, dtype=np.longdouble), values.size, values)


# The most threads a study may ask for, as kelvor-calc's --jobs.
_MOST_JOBS = 1024


def _jobs(jobs: Optional[int]) -> int:
    if jobs is None:
        return 0
    if isinstance(jobs, bool) or not isinstance(jobs, (int, np.integer)) or not 1 <= jobs <= _MOST_JOBS:
        raise ValueError(f"jobs is a whole number from 1 to {_MOST_JOBS}, or None for every core, not {jobs!r}")
    return int(jobs)


class _Progress:
    """A tqdm progress bar that the study's watching thread moves to a count done, or nothing."""

    def __init__(self, enabled: bool, total: int, unit: str) -> None:
        self._bar = None
        if enabled:
            from tqdm.auto import tqdm

            self._bar = tqdm(total=total, unit=unit)

    @property
    def callback(self) -> Optional[Callable[[int], None]]:
        return self._move if self._bar is not None else None

    def _move(self, done: int) -> None:
        assert self._bar is not None
        if done > self._bar.n:
            self._bar.update(done - self._bar.n)

    def __enter__(self) -> "_Progress":
        return self

    def __exit__(self, kind: object, *error: object) -> None:
        if self._bar is not None:
            if kind is None:  # done: a search that ends before its most designs ends the bar too
                self._bar.total = self._bar.n
                self._bar.refresh()
            self._bar.close()


class Sweep(Mapping[str, np.ndarray]):
    """The rows of a sweep, one per point of the grid (the first axis varying slowest), as columns.

    ``sweep["dz"]`` is a swept input's values, ``sweep["F"]`` a result's, each a numpy array of dtype
    longdouble holding bit for bit what kelvor-calc computes for that point; a point that broke a rule or
    faulted has NaN results. ``sweep["status"]`` says ``"ok"`` or the rule's or fault's message, as
    kelvor-calc's status column does. With ``exact=True`` the columns ``L_exact`` ... ``K2_exact`` hold the
    converged references (NaN where they did not converge) and ``converged`` says where they did.

    ``sweep.columns`` names the columns in order, ``len(sweep)`` counts the rows, ``sweep.ok`` is the mask of
    the calculated rows, and ``sweep.to_pandas()`` makes a pandas DataFrame of it.
    """

    __slots__ = ("_columns", "_design", "_axes")

    def __init__(self, columns: Dict[str, np.ndarray], design: Design, axes: Tuple[str, ...]) -> None:
        for column in columns.values():
            column.flags.writeable = False
        self._columns = columns
        self._design = design
        self._axes = axes

    @property
    def columns(self) -> Tuple[str, ...]:
        """The columns' names: the swept inputs, the eight results, status (and the references)."""
        return tuple(self._columns)

    @property
    def axes(self) -> Tuple[str, ...]:
        """The swept inputs, the first varying slowest."""
        return self._axes

    @property
    def design(self) -> Design:
        """The design whose other inputs every row keeps."""
        return self._design

    @property
    def ok(self) -> np.ndarray:
        """Where the rules calculated the point: a boolean array, one per row."""
        return self._columns["status"] == "ok"

    def __getitem__(self, name: str) -> np.ndarray:
        return self._columns[name]

    def __iter__(self) -> Iterator[str]:
        return iter(self._columns)

    def __len__(self) -> int:
        return len(self._columns["status"])

    def to_pandas(self) -> "pandas.DataFrame":  # type: ignore[name-defined]  # noqa: F821
        """The rows as a pandas DataFrame: the numbers as float128 (extended) columns, status as text."""
        import pandas

        return pandas.DataFrame({name: column.copy() for name, column in self._columns.items()})

    def __repr__(self) -> str:
        rows = len(self)
        return f"<kelvor.Sweep of {' x '.join(self._axes)}: {rows} points, {int(np.count_nonzero(self.ok))} calculated>"


def sweep(
    design: Optional[Design] = None,
    *,
    jobs: Optional[int] = None,
    exact: bool = False,
    progress: bool = False,
    **axes: Axis,
) -> Sweep:
    """Every point of a sweep or a grid, calculated as kelvor-calc's ``--sweep`` calculates it.

    ``design`` (the default design when None) gives the inputs not swept; each keyword names a swept input
    with its points: a sequence of values (``U=[12, 24, 48]``, ``f=["0", "50"]``, a numpy array),
    ``kelvor.linspace(FROM, TO, COUNT)`` or ``kelvor.logspace(FROM, TO, COUNT)``. Several axes make a grid of
    every combination, the first axis varying slowest; inputs held fixed go into the design::

        kelvor.sweep(kelvor.Design(U=24), dz=kelvor.linspace("-0.004", "0.004", 9), s=["0.001", "0.002"])

    ``jobs`` threads compute it (None: every core this process may use), with the GIL released; the result
    is the same for any number. ``exact=True`` adds each point's converged references (slow: up to seconds a
    point). ``progress=True`` shows a tqdm progress bar. Ctrl+C (KeyboardInterrupt) stops it within about
    half a second and raises. Returns a Sweep.
    """
    base = design_of(design, {})
    if not axes:
        raise TypeError("sweep needs at least one axis: NAME=[values], kelvor.linspace(...) or kelvor.logspace(...)")
    layouts = [(input_index(name), _axis_layout(name, axis)) for name, axis in axes.items()]
    total = math.prod(layout[2] for _, layout in layouts)
    with _Progress(progress, total, "point") as bar:
        points, results, statuses, references, converged = _kelvor.sweep(
            base._values, layouts, _jobs(jobs), bool(exact), bar.callback
        )
    columns: Dict[str, np.ndarray] = {name: points[j] for j, name in enumerate(axes)}
    columns.update({name: results[r] for r, name in enumerate(RESULT_NAMES)})
    columns["status"] = np.array(statuses, dtype=object)
    if exact:
        columns.update({f"{name}_exact": references[r] for r, name in enumerate(EXACT_NAMES)})
        columns["converged"] = converged
    return Sweep(columns, base, tuple(axes))


class Optimum:
    """The optimiser's best design.

    ``design`` is the best design (its varied inputs given their shortest exact texts), ``results`` its eight
    results, ``evaluated`` the number of designs evaluated, and ``arguments`` the ``NAME=TEXT`` line that
    kelvor-calc prints for the same problem, byte for byte: passed back to kelvor-calc (or to
    kelvor.Design) it gives exactly these results.
    """

    __slots__ = ("design", "results", "evaluated", "arguments")

    def __init__(self, design: Design, results: Results, evaluated: int, arguments: str) -> None:
        self.design = design
        self.results = results
        self.evaluated = evaluated
        self.arguments = arguments

    def __repr__(self) -> str:
        return f"<kelvor.Optimum {self.arguments}: {self.results!r}, {self.evaluated} designs evaluated>"


def _limit(text: str) -> Tuple[int, str, np.ndarray]:
    """RESULT<=VALUE or RESULT>=VALUE, as kelvor-calc's --limit reads it."""
    if not isinstance(text, str):
        raise TypeError(f"a limit is a text RESULT<=VALUE or RESULT>=VALUE, not {text!r}")
    at = min((i for i in (text.find("<"), text.find(">")) if i >= 0), default=-1)
    if at <= 0 or text[at + 1 : at + 2] != "=":
        raise ValueError(f"a limit is RESULT<=VALUE or RESULT>=VALUE, not {text!r}")
    value = read_text(text[at + 2 :])
    return (result_index(text[:at].strip()), text[at : at + 2], np.array([value], dtype=np.longdouble))


def optimize(
    *,
    maximize: Optional[str] = None,
    minimize: Optional[str] = None,
    vary: Mapping[str, Tuple[Value, Value]],
    limits: Iterable[str] = (),
    design: Optional[Design] = None,
    jobs: Optional[int] = None,
    progress: bool = False,
) -> Optimum:
    """The design that maximises or minimises one result within the ranges of the varied inputs, keeping
    the rules and the limits: kelvor-calc's ``--maximize``/``--minimize``, ``--vary`` and ``--limit``.

    ``maximize`` or ``minimize`` names the result (N, R, L, I, P, F, K1 or K2); ``vary`` maps each varied
    input to its range (LO, HI), in the order kelvor-calc's ``--vary`` options would give them; ``limits``
    are texts such as ``"P<=1"`` or ``"I>=0.01"``; ``design`` (the default design when None) gives the other
    inputs. The search (NLopt's DIRECT-L over the whole box, then COBYLA from its three best designs) uses no
    random numbers: the same answer on every run and for any ``jobs``, the same as kelvor-calc's for the same
    values. Ranges and limits are values as Design() takes them: the text ``"0.006"`` is the value
    kelvor-calc reads from ``0.006``, while the float ``0.006`` is the binary double nearest to it, a slightly
    different problem.

    Returns an Optimum; raises NoFeasibleDesign when every design evaluated broke a rule, faulted or broke a
    limit. ``progress=True`` shows a tqdm bar; Ctrl+C (KeyboardInterrupt) stops it within about half a second.
    """
    if (maximize is None) == (minimize is None):
        raise TypeError("optimize takes one of maximize= and minimize=")
    goal = "maximize" if maximize is not None else "minimize"
    objective = result_index(maximize if maximize is not None else minimize)  # type: ignore[arg-type]
    base = design_of(design, {})
    if not vary:
        raise ValueError("optimize needs at least one input to vary")
    varied = []
    for name, bounds in vary.items():
        index = input_index(name)
        if isinstance(bounds, str) or len(bounds) != 2:
            raise TypeError(f"vary takes a range (LO, HI) for each input, not {bounds!r} for {name}")
        (lo, lo_text), (hi, hi_text) = read_value(bounds[0], name), read_value(bounds[1], name)
        if not lo < hi:
            raise ValueError(f"vary {name} needs LO below HI, not {tuple(bounds)!r}")
        varied.append((index, np.array([lo, hi], dtype=np.longdouble), lo_text, hi_text))
    parsed_limits = [_limit(text) for text in limits]
    given = [base._given[name][0] if name in base._given else None for name in INPUT_NAMES]

    with _Progress(progress, _kelvor.most_evaluations(len(varied)), "design") as bar:
        found, values, results, texts, varied_texts, evaluated, arguments = _kelvor.optimize(
            base._values, varied, goal, objective, parsed_limits, given, _jobs(jobs), bar.callback
        )
    if not found:
        raise NoFeasibleDesign(
            f"no feasible design found: each of the {evaluated} designs evaluated broke a rule, faulted or broke a limit",
            evaluated,
        )
    answer_given = dict(base._given)
    for (index, _, _, _), text in zip(varied, varied_texts):
        answer_given[INPUT_NAMES[index]] = (text, repr(text))
    answer = Design._of(values, answer_given)
    return Optimum(answer, Results(results, texts, answer), evaluated, arguments)


for _public in (Points, Sweep, Optimum):
    _public.__module__ = "kelvor"
