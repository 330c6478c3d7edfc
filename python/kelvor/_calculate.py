"""One design: its eight results as the window computes them, and its converged references."""

from __future__ import annotations

import warnings

from typing import Dict, Iterator, Mapping, Optional, Tuple

import numpy as np

from . import _kelvor
from ._design import Design, design_of
from ._errors import AccuracyWarning, FloatingPointFault, PlausibilityWarning, RuleError
from ._values import Value

#: The eight results in the window's order.
RESULT_NAMES: Tuple[str, ...] = tuple(row[0] for row in _kelvor.results)
#: The window's caption of each result.
RESULT_LABELS: Dict[str, str] = {row[0]: row[1] for row in _kelvor.results}
#: The six results that have converged references.
EXACT_NAMES: Tuple[str, ...] = tuple(_kelvor.exact_results)

_MEANINGS: Dict[str, str] = {row[0]: row[2] for row in _kelvor.results}


def _meanings_table() -> str:
    rule = f"{'=' * 2}  {'=' * 54}"
    return "\n    ".join([rule, *(f"{name:<2}  {_MEANINGS[name]}" for name in RESULT_NAMES), rule])


def raise_outcome(kind: "_kelvor.OutcomeKind", message: str, fault: "Optional[_kelvor.Fault]", design: Design) -> None:
    """Raises what the window reports for a design that was not calculated."""
    if kind == _kelvor.OutcomeKind.broken_rule:
        raise RuleError(message, design)
    if kind == _kelvor.OutcomeKind.fault:
        raise FloatingPointFault(f"{message}.", fault.name.replace("_", " ") if fault is not None else "", design)


def warn_accuracy(text: Optional[str], advice: str = "kelvor.exact computes the converged values") -> None:
    """Shows the accuracy warning's `text` (if any) as an AccuracyWarning, from the caller's caller."""
    if text:
        warnings.warn(f"{text}; {advice}", AccuracyWarning, stacklevel=3)


def warn_implausible(text: Optional[str]) -> None:
    """Shows the plausibility warning's `text` (if any) as a PlausibilityWarning, from the caller's caller."""
    if text:
        warnings.warn(text, PlausibilityWarning, stacklevel=3)


class _Values(Mapping[str, np.longdouble]):
    """Extended values read by name, in the order of the class's names."""

    __slots__ = ("_values",)
    _names: Tuple[str, ...] = ()

    def __init__(self, values: np.ndarray) -> None:
        values = np.asarray(values, dtype=np.longdouble)
        values.flags.writeable = False
        self._values = values

    def __getitem__(self, name: str) -> np.longdouble:
        if name not in self._names:
            raise KeyError(name)
        return self._values[self._names.index(name)]

    def __iter__(self) -> Iterator[str]:
        return iter(self._names)

    def __len__(self) -> int:
        return len(self._names)


class Results(_Values):
    """The eight results of a design, each an 80-bit extended value (numpy.longdouble), bit for bit what
    the window and ``kelvor-calc --full`` compute.

    Read them by attribute (``results.F``) or as a mapping (``results["F"]``, ``dict(results)``);
    ``results.texts`` holds them as the window shows them, with four significant digits
    (``results.texts["F"] == "0.01428"`` for the default design), and ``results.design`` is the design.
    ``str(results)`` is the window's eight labelled lines, as kelvor-calc prints them. ``results.warnings``
    holds the accuracy warning's text where the rules' L or F may be off by more than 1 %.

    {table}
    """

    __slots__ = ("_texts", "_design", "_warnings")
    __doc__ = __doc__.format(table=_meanings_table())
    _names = RESULT_NAMES

    def __init__(
        self, values: np.ndarray, texts: Tuple[str, ...], design: Design, warnings: Tuple[str, ...] = ()
    ) -> None:
        super().__init__(values)
        self._texts = dict(zip(RESULT_NAMES, texts))
        self._design = design
        self._warnings = tuple(warnings)

    @property
    def warnings(self) -> Tuple[str, ...]:
        """What the results come with: where the rules' L or F may be off by more than 1 % for this design,
        the warning's text (also shown as a kelvor.AccuracyWarning); empty otherwise."""
        return self._warnings

    @property
    def texts(self) -> Dict[str, str]:
        """The eight results as the window shows them: four significant digits, with the full stop."""
        return dict(self._texts)

    @property
    def design(self) -> Design:
        """The design these are the results of."""
        return self._design

    def __repr__(self) -> str:
        return "kelvor.Results(" + ", ".join(f"{name}={self._texts[name]}" for name in RESULT_NAMES) + ")"

    def __str__(self) -> str:
        return "\n".join(f"{RESULT_LABELS[name]}: {self._texts[name]}" for name in RESULT_NAMES)


class ExactResults(_Values):
    """A design's converged references of L, I, P, F, K1 and K2 (``kelvor-calc --exact``): the inductance
    and the force by adaptive quadrature over the exact field, with the rules' N and R, as
    numpy.longdouble.

    ``converged`` says whether every quadrature met its tolerance within the references' work budget; where
    it did not, the six values are NaN. ``results`` are the rules' results of the same design, which the
    window shows; docs/model.md says how far they are from these.
    """

    __slots__ = ("_converged", "_results")
    _names = EXACT_NAMES

    def __init__(self, values: np.ndarray, converged: bool, results: Results) -> None:
        super().__init__(values)
        self._converged = converged
        self._results = results

    @property
    def converged(self) -> bool:
        """Whether every quadrature met its tolerance within the work budget."""
        return self._converged

    @property
    def results(self) -> Results:
        """The rules' results of the same design."""
        return self._results

    def __repr__(self) -> str:
        if not self._converged:
            return "kelvor.ExactResults(converged=False)"
        values = ", ".join(f"{name}={np.format_float_positional(self[name], 7, fractional=False)}" for name in self)
        return f"kelvor.ExactResults({values})"


def _property(name: str, meaning: str) -> property:
    def get(self: _Values) -> np.longdouble:
        return self[name]

    get.__doc__ = meaning
    return property(get)


for _name in RESULT_NAMES:
    setattr(Results, _name, _property(_name, _MEANINGS[_name]))
for _name in EXACT_NAMES:
    setattr(ExactResults, _name, _property(_name, "converged " + _MEANINGS[_name]))
Results.__module__ = ExactResults.__module__ = "kelvor"


def _answer(design: Design, exact: bool) -> "_kelvor.DesignAnswer":
    answer = _kelvor.calculate(_kelvor.DesignRequest(inputs=design._inputs(), exact=exact))
    raise_outcome(answer.kind, answer.message, answer.fault, design)
    return answer


def results_of(answer: "_kelvor.DesignAnswer", design: Design) -> Results:
    warnings = (answer.warning,) if answer.warning else ()
    return Results(answer.results, answer.texts, design, warnings)


def calculate(design: Optional[Design] = None, **inputs: Value) -> Results:
    """The eight results of a design, as the window's Calculate computes them.

    ``design`` (the window's default design when None) with any ``inputs`` changed, given as Design()
    takes them: ``kelvor.calculate(U=24)``, ``kelvor.calculate(design, dz="0.002")``. The rules are checked
    in their fixed order first. Raises RuleError with the first broken rule's message, FloatingPointFault
    when the calculation faults, and NumberError for a text that is not a number. The calculation releases
    the GIL. Where the design's shape puts the rules' L or F more than 1 % from the converged values, it
    warns with a kelvor.AccuracyWarning (``results.warnings`` holds the text too); where the rules let through
    a design that cannot be built (a negative wire diameter, fewer than one turn, ...), with a
    kelvor.PlausibilityWarning.
    """
    design = design_of(design, inputs)
    answer = _answer(design, False)
    warn_accuracy(answer.warning)
    warn_implausible(answer.implausible)
    return results_of(answer, design)


def exact(design: Optional[Design] = None, **inputs: Value) -> ExactResults:
    """A design's converged references of L, I, P, F, K1 and K2, the same values as ``kelvor-calc --exact``.

    Takes the design as calculate() does and raises as it does. The references take from a few hundred
    milliseconds to about two seconds; Ctrl+C (KeyboardInterrupt) ends them at once.
    """
    design = design_of(design, inputs)
    answer = _answer(design, True)
    converged = answer.exact is not None
    references = answer.exact if converged else np.full(len(EXACT_NAMES), np.nan, dtype=np.longdouble)
    return ExactResults(references, converged, results_of(answer, design))
