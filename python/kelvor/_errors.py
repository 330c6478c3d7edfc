"""The exceptions of the kelvor package: what the window reports, as Python exceptions.

Each one pickles with its attributes (``__reduce__`` gives its constructor's arguments, then the rest), so
that one raised in a worker process (concurrent.futures.ProcessPoolExecutor, multiprocessing) reaches the
parent as itself; an exception's default pickling passes its message alone, which a constructor of more
arguments refuses.
"""

from __future__ import annotations

from typing import Optional


class RuleError(ValueError):
    """A design that breaks one of the rules its inputs must keep.

    The rules are checked in their fixed order, and the first one broken is the one reported: ``str(error)``
    is its message exactly as the window shows it in its status line, e.g. ``"Введите Lambda < 1"``.
    ``error.rule`` is the rule's number in that order (1 to 13), ``error.explanation`` its meaning in English
    (``"Enter Lambda < 1: the packing factor must be below 1, ..."``, as ``kelvor-calc --rules`` lists them;
    kelvor.RULES holds them all), and ``error.design`` is the design.
    """

    def __init__(self, message: str, design: object = None) -> None:
        super().__init__(message)
        self.message = message
        self.design = design
        from . import _kelvor  # the rules' table, read once the extension is loaded

        rule = next((row for row in _kelvor.rules if row[2] == message), None)
        self.rule: Optional[int] = rule[0] if rule else None
        self.explanation: Optional[str] = rule[3] if rule else None

    def __reduce__(self):
        return (type(self), (self.message, self.design), self.__dict__)


class FloatingPointFault(ArithmeticError):
    """A calculation that faulted: an invalid operation, a division by zero or an overflow.

    ``str(error)`` is the message of the window's error box, e.g. ``"Floating point division by zero."``;
    ``error.kind`` is ``"invalid operation"``, ``"division by zero"`` or ``"overflow"``: the first fault in
    the order of computation. ``error.design`` is the design.
    """

    def __init__(self, message: str, kind: str, design: object = None) -> None:
        super().__init__(message)
        self.message = message
        self.kind = kind
        self.design = design

    def __reduce__(self):
        return (type(self), (self.message, self.kind, self.design), self.__dict__)


class NumberError(ValueError):
    """A text that is not a number, with the window's message: ``"'0,5' is not a valid floating point value."``

    Texts are read as the window reads its fields, with the full stop as the decimal separator: blanks at
    either end are ignored, then an optional sign, digits with an optional fraction, and an optional exponent
    (``1e-3``, ``2.5E+2``); no thousands separators, no ``inf`` or ``nan``. ``error.text`` is the text and
    ``error.input`` the input's name, where there is one.
    """

    def __init__(self, message: str, text: str, input: Optional[str] = None) -> None:
        super().__init__(message)
        self.message = message
        self.text = text
        self.input = input

    def __reduce__(self):
        return (type(self), (self.message, self.text, self.input), self.__dict__)


class NoFeasibleDesign(RuntimeError):
    """The optimiser evaluated its designs and each one broke a rule, faulted or broke a limit.

    ``error.evaluated`` is the number of designs evaluated; ``error.closest`` the calculated design that broke
    its limits least (a kelvor.Optimum, or None where every design broke a rule or faulted), and
    ``error.limits`` each limit's value for it, as kelvor-calc shows them.
    """

    closest: object = None
    limits: object = None

    def __init__(self, message: str, evaluated: int) -> None:
        super().__init__(message)
        self.evaluated = evaluated

    def __reduce__(self):
        return (type(self), (str(self), self.evaluated), self.__dict__)


class MotionInputError(ValueError):
    """A motion input or a waveform that cannot be used: ``str(error)`` says which and why, as kelvor-calc
    says it (``"mass must be above 0 kg"``, a waveform file that is missing, empty, not numeric, not
    increasing in time, not a regular file or too large). Nothing was computed.
    """

    def __init__(self, message: str) -> None:
        super().__init__(message)
        self.message = message

    def __reduce__(self):
        return (type(self), (self.message,), self.__dict__)


class MotionFailed(RuntimeError):
    """The motion could not be followed: the force constant could not be tabulated at some position, the
    solver could not hold its tolerance or spent its work budget, or a figure came to no finite number (an
    input so large that it overflows on the way). ``str(error)`` says where, as kelvor-calc says it.
    """

    def __init__(self, message: str) -> None:
        super().__init__(message)
        self.message = message

    def __reduce__(self):
        return (type(self), (self.message,), self.__dict__)


class RequestError(ValueError):
    """A request that cannot run as written: a range whose LO is not below its HI, a sweep of more points than
    a sweep may have, a limit that is not ``RESULT<=VALUE`` or ``RESULT>=VALUE``, a figure named twice, more
    threads than a study may ask for, and the like. ``str(error)`` is kelvor-calc's message for the same
    request, word for word: both front ends ask the same library, which checks every request once.
    """

    def __init__(self, message: str) -> None:
        super().__init__(message)
        self.message = message

    def __reduce__(self):
        return (type(self), (self.message,), self.__dict__)


class UnknownNameError(RequestError, TypeError):
    """A request that names an input, a result or a figure that does not exist; also a TypeError, as an
    unknown keyword argument is."""


class AccuracyWarning(UserWarning):
    """The rules' L or F of a design may be off by more than 1 % from the converged values (flat coils close
    together, a magnet's edge close to a coil); ``kelvor.exact`` computes the converged values. Filter it as
    any warning: ``warnings.simplefilter("ignore", kelvor.AccuracyWarning)``.
    """


class PlausibilityWarning(UserWarning):
    """A design the rules let through that cannot be built: a negative wire diameter (its results are those of
    the positive one), a wire thicker than the winding is deep or high, fewer than one turn, or, where the coil's
    temperature was computed, a coil above 200 C. The results are the window's all the same; filter it as any
    warning: ``warnings.simplefilter("ignore", kelvor.PlausibilityWarning)``.
    """


for _error in (
    RuleError,
    FloatingPointFault,
    NumberError,
    NoFeasibleDesign,
    MotionInputError,
    MotionFailed,
    RequestError,
    UnknownNameError,
    AccuracyWarning,
    PlausibilityWarning,
):
    _error.__module__ = "kelvor"
