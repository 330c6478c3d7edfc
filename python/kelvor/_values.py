"""Values for inputs: a text read as the window reads its fields, or a number kept exactly."""

from __future__ import annotations

from typing import Optional, Tuple, Union

import numpy as np

from . import _kelvor
from ._errors import NumberError, RequestError

#: What an input, a sweep's point, a range's end or a limit may be given as.
Value = Union[str, int, float, np.floating, np.integer]

# The inputs whose texts may end in their unit (the window's thirteen and the motion's numbers).
_INPUTS_WITH_UNITS = frozenset(row[0] for row in (*_kelvor.inputs, *_kelvor.motion_inputs))
# A long double's significant bits.
_SIGNIFICAND_BITS = 64
# Past this many bits an integer's magnitude is at least 2**16384, beyond the largest extended value.
_LARGEST_BITS = 16384


def read_text(text: str, input: Optional[str] = None) -> np.longdouble:
    """A text read as the window reads a field (full stop as the decimal separator); an input's text may end in
    its unit with an SI prefix, as kelvor-calc reads it ("20mm" is "20e-3" to the bit), and RequestError names
    the input for a unit of another kind. A text that cannot be written in UTF-8 (a lone surrogate) is no
    number either."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        shown = text.encode("utf-8", "backslashreplace").decode("utf-8")
        raise NumberError(f"'{shown}' is not a valid floating point value.", text, input) from None
    try:
        if input in _INPUTS_WITH_UNITS:
            return _kelvor.parse_input(input, text)
        return _kelvor.parse_number(text)
    except RequestError:
        raise
    except ValueError as error:
        raise NumberError(f"{error}.", text, input) from None


def _from_int(n: int) -> np.longdouble:
    """An integer as the nearest extended value (ties to even): exactly, when it has at most 64 bits."""
    magnitude = abs(n)
    bits = magnitude.bit_length()
    if bits <= _SIGNIFICAND_BITS:
        return np.longdouble(n)
    shift = bits - _SIGNIFICAND_BITS
    top = magnitude >> shift
    rest = magnitude - (top << shift)
    half = 1 << (shift - 1)
    if rest > half or (rest == half and top & 1):
        top += 1
    with np.errstate(over="ignore"):
        value = np.ldexp(np.longdouble(top), shift) if bits <= _LARGEST_BITS else np.longdouble(np.inf)
    if not np.isfinite(value):
        raise OverflowError(f"an integer of {bits} bits is past the largest extended value")
    return -value if n < 0 else value


def read_value(value: Value, input: Optional[str] = None) -> Tuple[np.longdouble, str]:
    """A value and a text that names it exactly: a text as given, read as the window reads it; an int,
    float or numpy number kept exactly (a float is a binary double: 0.1 is 0.1000000000000000055511...),
    with the shortest text that reads back to it. A number that is not finite is refused as its text is.
    """
    if isinstance(value, str):
        return read_text(value, input), value
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{_what(input)} takes a number or a text, not {value!r}")
    if isinstance(value, (int, np.integer)):
        number = _from_int(int(value))
    elif isinstance(value, (float, np.floating)):
        number = np.longdouble(value)  # every float16, float32 and float64 is an extended value
        if not np.isfinite(number):
            read_text(str(value), input)  # raises the window's message for the text
    else:
        raise TypeError(f"{_what(input)} takes a number or a text, not {type(value).__name__}")
    return number, _kelvor.shortest_text(number)


def shown(value: Value, text: str) -> str:
    """How a repr shows a value given as `value` that `text` names exactly: as Python would write it
    again for a text, an int or a float, otherwise as the text."""
    if isinstance(value, str):
        return repr(value)
    if isinstance(value, (int, np.integer)):
        return repr(int(value))
    if isinstance(value, (float, np.float64, np.float32, np.float16)):
        return repr(float(value))
    return repr(text)


def _what(input: Optional[str]) -> str:
    return f"input {input}" if input else "a value"


def number(value: Value, input: Optional[str] = None) -> "_kelvor.Number":
    """A value as the requests take it: read (a text as the window reads it, a number exactly), with a text
    that names it."""
    read, text = read_value(value, input)
    return _kelvor.Number(text=text, value=np.asarray(read, dtype=np.longdouble).reshape(1))


def motion_number(name: str, value: Value) -> "Optional[_kelvor.Number]":
    """A motion input's value as the requests take it; nothing for None or the default word of an input the
    design fills in ("magnet", "coil", ...), which leaves it to the design."""
    if value is None:
        return None
    if isinstance(value, str) and _kelvor.leaves_to_the_design(name, value):
        return None
    return number(value, name)


def flag(name: str, value: object) -> bool:
    """A study's switch: True or False (a numpy bool too), never a text or a number that Python would take
    as true."""
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} takes True or False, not {value!r}")
    return bool(value)
