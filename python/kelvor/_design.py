"""A design: the thirteen inputs of the window, immutable."""

from __future__ import annotations

from typing import Dict, Iterable, Iterator, List, Mapping, Optional, Tuple

import numpy as np

from . import _kelvor
from ._errors import UnknownNameError
from ._values import Value, read_text, read_value, shown

#: The thirteen inputs in the window's order, which is the order the rules read them.
INPUT_NAMES: Tuple[str, ...] = tuple(row[0] for row in _kelvor.inputs)
#: The window's default text of each input.
DEFAULT_TEXTS: Dict[str, str] = {row[0]: row[1] for row in _kelvor.inputs}
#: The window's caption of each input.
INPUT_LABELS: Dict[str, str] = {row[0]: row[2] for row in _kelvor.inputs}
# What each input is, in SI units.
_MEANINGS: Dict[str, str] = {row[0]: row[3] for row in _kelvor.inputs}

_INDEX = {name: i for i, name in enumerate(INPUT_NAMES)}
_DEFAULTS = np.array([read_text(DEFAULT_TEXTS[name]) for name in INPUT_NAMES], dtype=np.longdouble)
# The bytes of a long double that hold its value: 64 bits of significand, 16 of sign and exponent.
_VALUE_BYTES = 10


def input_index(name: str) -> int:
    """The place of an input in the window's order; UnknownNameError (a TypeError) for a name that is none of
    the thirteen, with kelvor-calc's message."""
    if name in _INDEX:
        return _INDEX[name]
    _kelvor.input_place(name)  # raises for a name that is no input at all
    raise UnknownNameError(f"input {name!r} is the motion's: a Design holds the thirteen inputs of the window")


def _defaults_table() -> str:
    width = max(len(text) for text in DEFAULT_TEXTS.values())
    rule = f"{'=' * 6}  {'=' * width}  {'=' * 74}"
    rows = [f"{name:<6}  {DEFAULT_TEXTS[name]:<{width}}  {_MEANINGS[name]}" for name in INPUT_NAMES]
    return "\n    ".join([rule, *rows, rule])


class Design(Mapping[str, np.longdouble]):
    """A design: the thirteen inputs of the window, each an 80-bit extended value (numpy.longdouble).

    ``Design(**inputs)`` names any of the inputs; the others keep the window's default texts. A value may be
    a text, read exactly as the window reads its fields but always with the full stop (``"0.004"``,
    ``"4e-3"``); an int; a float, kept exactly (a float is binary: ``0.1`` is 0.1000000000000000055511...,
    while the text ``"0.1"`` is the extended value nearest to one tenth, as the window has it); or a
    numpy.longdouble, kept exactly. A text that is not a number raises NumberError with the window's message.

    A design is immutable and hashable, equal to another when every input is equal bit for bit.
    ``design.replace(U=24)`` is a new design with those inputs changed. It reads as a mapping
    (``design["U"]``, ``dict(design)``) and by attribute (``design.U``), and it remembers the texts of the
    inputs it was given, which ``design.arguments`` writes as kelvor-calc's ``NAME=TEXT`` arguments.

    Inputs (SI units) and the window's defaults:

    {table}
    """

    __slots__ = ("_values", "_given")
    __doc__ = __doc__.format(table=_defaults_table())
    _values: np.ndarray
    _given: Dict[str, Tuple[str, str]]

    def __init__(self, **inputs: Value) -> None:
        self._set(_DEFAULTS, {}, inputs)

    def _set(self, values: np.ndarray, given: Dict[str, Tuple[str, str]], inputs: Mapping[str, Value]) -> None:
        values = values.copy()
        given = dict(given)
        for name, value in inputs.items():
            i = input_index(name)
            values[i], text = read_value(value, name)
            given[name] = (text, shown(value, text))
        values.flags.writeable = False
        object.__setattr__(self, "_values", values)
        object.__setattr__(self, "_given", given)

    @classmethod
    def _of(cls, values: np.ndarray, given: Dict[str, Tuple[str, str]]) -> "Design":
        design = cls.__new__(cls)
        design._set(values, given, {})
        return design

    def replace(self, **inputs: Value) -> "Design":
        """This design with the inputs named here changed, given as Design() takes them."""
        design = Design.__new__(Design)
        design._set(self._values, self._given, inputs)
        return design

    @property
    def given(self) -> Dict[str, str]:
        """The inputs this design was given, each with a text that reads to its value exactly (a text as
        given, a number's shortest such text), in the window's order."""
        return {name: self._given[name][0] for name in INPUT_NAMES if name in self._given}

    @property
    def arguments(self) -> str:
        """kelvor-calc's ``NAME=TEXT`` arguments for this design: the inputs it was given, in the window's
        order (the others are the window's defaults), each one shell word."""
        return self._inputs().arguments

    def _numbers(self, leave_out: Iterable[str] = ()) -> List[Tuple[str, "_kelvor.Number"]]:
        """The inputs this design was given, as the requests take them: each value exactly with its text."""
        left_out = set(leave_out)
        return [
            (name, _kelvor.Number(text=self._given[name][0], value=self._values[i : i + 1]))
            for i, name in enumerate(INPUT_NAMES)
            if name in self._given and name not in left_out
        ]

    def _inputs(self) -> "_kelvor.Inputs":
        return _kelvor.Inputs(numbers=self._numbers())

    def __getitem__(self, name: str) -> np.longdouble:
        if name not in _INDEX:
            raise KeyError(name)
        return self._values[_INDEX[name]]

    def __iter__(self) -> Iterator[str]:
        return iter(INPUT_NAMES)

    def __len__(self) -> int:
        return len(INPUT_NAMES)

    def _bits(self) -> bytes:
        return self._values.view(np.uint8).reshape(len(INPUT_NAMES), -1)[:, :_VALUE_BYTES].tobytes()

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Design):
            return NotImplemented
        return self._bits() == other._bits()

    def __hash__(self) -> int:
        return hash(self._bits())

    def __setattr__(self, name: str, value: object) -> None:
        raise AttributeError(f"a Design is immutable: design.replace({name}=...) makes a changed one")

    def __delattr__(self, name: str) -> None:
        raise AttributeError("a Design is immutable")

    def __reduce__(self):  # pickling: the given values' texts name them exactly
        return (_design_of_texts, (self.given,))

    def __repr__(self) -> str:
        named = ", ".join(f"{name}={self._given[name][1]}" for name in INPUT_NAMES if name in self._given)
        return f"kelvor.Design({named})"


def _design_of_texts(texts: Dict[str, str]) -> Design:
    return Design(**texts)


def _input_property(i: int, name: str) -> property:
    def get(self: Design) -> np.longdouble:
        return self._values[i]

    get.__doc__ = f"{_MEANINGS[name]}; the window's default {DEFAULT_TEXTS[name]}"
    return property(get)


for _i, _name in enumerate(INPUT_NAMES):
    setattr(Design, _name, _input_property(_i, _name))

Design.__module__ = "kelvor"


def design_of(design: Optional[Design], inputs: Mapping[str, Value]) -> Design:
    """`design` (the default design for None) with `inputs` changed."""
    if design is None:
        return Design(**inputs)
    if not isinstance(design, Design):
        # A design made before its module was reloaded (importlib.reload) is a Design of the class then.
        if type(design).__name__ == "Design" and type(design).__module__ == "kelvor" and hasattr(design, "_given"):
            design = Design._of(design._values, design._given)
        else:
            raise TypeError(f"design must be a kelvor.Design, not {type(design).__name__}")
    return design.replace(**inputs) if inputs else design
