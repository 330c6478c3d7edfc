"""Trade-offs and tolerances: a Pareto front, a design under tolerances, and its sensitivities, as pandas
frames, with the GIL released, progress and Ctrl+C as the other studies; the same requests as kelvor-calc's
--pareto, --tolerance and --sensitivity, checked by the same library."""

from __future__ import annotations

import warnings
from typing import Iterable, List, Mapping, Optional, Tuple, Union

import numpy as np

from . import _kelvor
from ._calculate import RESULT_NAMES
from ._design import Design, design_of
from ._errors import AccuracyWarning, NoFeasibleDesign
from ._study import Waveform, _names, _Progress, inputs_of
from ._values import Value, flag, number

Tolerances = Union[Mapping[str, str], Iterable[str]]


def _tolerance_texts(tolerances: Tolerances) -> List[str]:
    """NAME=+-X% texts, from a mapping of names to their tolerances ("+-5%", "±0.0001:normal") or as given."""
    if isinstance(tolerances, str):
        return [tolerances]
    if isinstance(tolerances, Mapping):
        return [f"{name}={tolerance}" for name, tolerance in tolerances.items()]
    texts = list(tolerances)
    for text in texts:
        if not isinstance(text, str):
            raise TypeError(f"a tolerance is a text NAME=+-X%, not {text!r}")
    return texts


def _limit_texts(limits: Iterable[str]) -> List[str]:
    texts = list(limits)
    for text in texts:
        if not isinstance(text, str):
            raise TypeError(f"a limit is a text RESULT<=VALUE or RESULT>=VALUE, not {text!r}")
    return texts


def pareto(
    goals: Union[str, Iterable[str]],
    *,
    vary: Mapping[str, Tuple[Value, Value]],
    limits: Iterable[str] = (),
    design: Optional[Design] = None,
    figures: Union[str, Iterable[str]] = (),
    motion: Optional[Mapping[str, Optional[Value]]] = None,
    waveform: Optional[Waveform] = None,
    jobs: Optional[int] = None,
    progress: bool = False,
) -> "pandas.DataFrame":  # type: ignore[name-defined]  # noqa: F821
    """The Pareto front of two to four goals over the varied inputs' ranges, as ``kelvor-calc --pareto``.

    ``goals`` are ``"max:RESULT"`` or ``"min:RESULT"`` (a result or a figure: ``["max:F", "min:P"]``, or the
    text ``"max:F,min:P"``); ``vary``, ``limits``, ``design``, ``motion``, ``waveform`` and ``figures`` are
    as for kelvor.optimize. The front is found by NSGA-II (pagmo2) from a fixed seed and polished by local
    searches: the same front on every run and for any ``jobs``, kelvor-calc's for the same request.

    Returns a pandas DataFrame, one row per design of the front in order of the first goal: the varied inputs,
    the goals (columns named as the goals are), the eight results, the figures asked for or read, and
    ``arguments`` (kelvor-calc's NAME=TEXT line that reproduces the row). ``frame.attrs`` holds
    ``hypervolume`` (against ``reference``, a point each of whose goals is the front's worst a tenth of its
    span further), ``reference`` and ``evaluated``. Raises NoFeasibleDesign where no design is feasible, and
    RequestError for a request kelvor-calc refuses, with its message.
    """
    import pandas

    base = design_of(design, {})
    goal_list = [goals] if isinstance(goals, str) else list(goals)
    varied = []
    for name, bounds in vary.items():
        if isinstance(bounds, str) or len(bounds) != 2:
            raise TypeError(f"vary takes a range (LO, HI) for each input, not {bounds!r} for {name}")
        varied.append((name, number(bounds[0], name), number(bounds[1], name)))
    request = _kelvor.FrontRequest(
        inputs=inputs_of(base, motion, waveform, leave_out=vary),
        goals=goal_list,
        varied=varied,
        limits=_limit_texts(limits),
        figures=_names(figures),
    )
    with _Progress(flag("progress", progress), 0, "design") as bar:
        table = _kelvor.front(request, jobs=jobs, progress=bar.callback)
    if len(table.arguments) == 0:
        raise NoFeasibleDesign(
            f"no feasible design found: each of the {table.evaluations} designs evaluated broke a rule, faulted "
            "or broke a limit",
            table.evaluations,
        )
    columns = {}
    for j, name in enumerate(table.varied_names):
        columns[name] = table.varied[:, j].copy()
    for j, name in enumerate(table.goal_names):
        columns[name] = table.goals[:, j].copy()
    for j, name in enumerate(RESULT_NAMES):
        columns[name] = table.results[:, j].copy()
    for j, name in enumerate(table.figure_names):
        columns[name] = table.figures[:, j].copy()
    columns["arguments"] = np.array(table.arguments, dtype=object)
    frame = pandas.DataFrame(columns)
    frame.attrs["hypervolume"] = table.hypervolume
    frame.attrs["reference"] = dict(zip(table.goal_names, table.reference))
    frame.attrs["evaluated"] = table.evaluations
    if table.count_warning:
        warnings.warn(f"{table.count_warning}; kelvor.exact computes the converged values", AccuracyWarning, stacklevel=2)
    return frame


def tolerance(
    design: Optional[Design] = None,
    *,
    tolerances: Tolerances,
    samples: int = 10000,
    limits: Iterable[str] = (),
    figures: Union[str, Iterable[str]] = (),
    motion: Optional[Mapping[str, Optional[Value]]] = None,
    waveform: Optional[Waveform] = None,
    jobs: Optional[int] = None,
    progress: bool = False,
    keep_samples: bool = False,
) -> "pandas.DataFrame":  # type: ignore[name-defined]  # noqa: F821
    """A design as delivered: its inputs drawn within their tolerances, as ``kelvor-calc --tolerance``.

    ``tolerances`` maps inputs to their tolerances, ``{"D": "+-5%", "dz": "±0.0001:normal"}`` (or is a list
    of kelvor-calc's texts ``"D=+-5%"``): +-X% of the input's value or +-X in its unit, spread evenly over
    the interval, or with ``:normal`` normally with the interval as three standard deviations. ``samples``
    designs are drawn from a fixed seed, the same for any ``jobs``. ``limits`` give the yield, ``figures``
    the motion's figures summed up beside the eight results.

    Returns a pandas DataFrame indexed by result and figure, with the columns count (samples with a value),
    mean, sd, p1, p50 and p99 (numpy.longdouble); ``frame.attrs["yield"]`` is, with limits, the share of
    samples within every limit and its 95 % Wilson interval ``(share, low, high)``. With ``keep_samples``,
    ``frame.attrs["samples_frame"]`` holds every sample's values, a row a sample (for a histogram).
    """
    import pandas

    base = design_of(design, {})
    request = _kelvor.TolerancesRequest(
        inputs=inputs_of(base, motion, waveform),
        tolerances=_tolerance_texts(tolerances),
        limits=_limit_texts(limits),
        figures=_names(figures),
        samples=samples,
    )
    with _Progress(flag("progress", progress), int(samples), "sample") as bar:
        table = _kelvor.tolerance(request, jobs=jobs, progress=bar.callback, keep_samples=flag("keep_samples", keep_samples))
    statistics = table.statistics
    frame = pandas.DataFrame(
        {
            "count": table.counts,
            "mean": statistics[:, 0].copy(),
            "sd": statistics[:, 1].copy(),
            "p1": statistics[:, 2].copy(),
            "p50": statistics[:, 3].copy(),
            "p99": statistics[:, 4].copy(),
        },
        index=table.names,
    )
    frame.attrs["samples"] = table.samples
    frame.attrs["calculated"] = table.calculated
    frame.attrs["yield"] = None if table.yield_ is None else tuple(table.yield_[:3])
    if keep_samples:
        values = table.values
        frame.attrs["samples_frame"] = pandas.DataFrame({name: values[k].copy() for k, name in enumerate(table.names)})
    if table.count_warning:
        warnings.warn(f"{table.count_warning}; kelvor.exact computes the converged values", AccuracyWarning, stacklevel=2)
    return frame


def sensitivity(
    design: Optional[Design] = None,
    *,
    figures: Union[str, Iterable[str]] = (),
    tolerances: Tolerances = (),
    motion: Optional[Mapping[str, Optional[Value]]] = None,
    waveform: Optional[Waveform] = None,
    jobs: Optional[int] = None,
) -> "pandas.DataFrame":  # type: ignore[name-defined]  # noqa: F821
    """How strongly each result answers each input, as ``kelvor-calc --sensitivity``: the elasticities
    d ln(result) / d ln(input) at the design, by central differences of relative step 2^-21.

    Returns a pandas DataFrame, a row per result (and figure asked for), a column per input (NaN where a
    result is 0 or has no value). With ``tolerances`` (as kelvor.tolerance takes them),
    ``frame.attrs["mu_star"]`` and ``frame.attrs["sigma"]`` are frames of Morris's screening over them: the
    mean size and the spread of each result's change across an input's whole tolerance.
    """
    import pandas

    base = design_of(design, {})
    request = _kelvor.SensitivityRequest(
        inputs=inputs_of(base, motion, waveform), figures=_names(figures), tolerances=_tolerance_texts(tolerances)
    )
    table = _kelvor.sensitivity(request, jobs=jobs)
    frame = pandas.DataFrame(table.elasticities, index=table.result_names, columns=table.input_names)
    if table.screened_names:
        frame.attrs["mu_star"] = pandas.DataFrame(table.mu_star, index=table.result_names, columns=table.screened_names)
        frame.attrs["sigma"] = pandas.DataFrame(table.sigma, index=table.result_names, columns=table.screened_names)
    return frame
