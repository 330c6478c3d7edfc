"""Designs: the thirteen inputs as texts, ints, floats and numpy.longdouble, each kept exactly, and what a
design remembers of them."""

import pickle

import numpy as np
import pytest

import kelvor
from conftest import assert_same_values, bits, run_calc


def test_every_input_defaults_to_the_window_and_reads_back():
    design = kelvor.Design()
    assert list(design) == ["D1", "D2", "h", "Br", "dz", "R1", "R2", "H", "s", "D", "Lambda", "f", "U"]
    assert kelvor.DEFAULT_TEXTS["D2"] == "0.009" and kelvor.INPUT_LABELS["U"] == "Действующее напряжение, В"
    for name, text in kelvor.DEFAULT_TEXTS.items():
        assert_same_values(design[name], kelvor.Design(**{name: text})[name], name)
        assert isinstance(getattr(design, name), np.longdouble)
    assert design.given == {} and design.arguments == "" and repr(design) == "kelvor.Design()"


# Each kind of value, and the value it must give: a text as the window reads it, numbers exactly.
@pytest.mark.parametrize(
    "value, expected",
    [
        ("0.1", np.longdouble(1) / np.longdouble(10)),  # the nearest extended value to a tenth
        (" -4e-3 ", -np.longdouble(4) / np.longdouble(1000)),
        (0.1, np.longdouble(0.1)),  # the double 0.1000000000000000055511..., widened exactly
        (np.float32(0.1), np.longdouble(np.float32(0.1))),
        (24, np.longdouble(24)),
        (2**64 - 1, np.longdouble(2**64 - 1)),  # 64 bits: exact
        (2**64 + 1, np.longdouble(2**64)),  # 65 bits: the nearest, ties to even
        (2**65 + 6, np.longdouble(2**65 + 8)),  # 66 bits, halfway: to the even neighbour
        (np.int64(-7), np.longdouble(-7)),
        (np.longdouble(1) / 3, np.longdouble(1) / 3),
    ],
)
def test_a_value_is_read_exactly_and_its_text_names_it(value, expected):
    design = kelvor.Design(U=value)
    assert_same_values(design.U, expected, repr(value))
    text = design.given["U"]
    assert text == value if isinstance(value, str) else bits(kelvor.Design(U=text).U) == bits(expected)
    assert eval(repr(design), {"kelvor": kelvor}) == design


@pytest.mark.parametrize(
    "value, error, message",
    [
        ("0,5", kelvor.NumberError, "'0,5' is not a valid floating point value."),
        ("", kelvor.NumberError, "'' is not a valid floating point value."),
        (float("nan"), kelvor.NumberError, "'nan' is not a valid floating point value."),
        (np.longdouble("-inf"), kelvor.NumberError, "'-inf' is not a valid floating point value."),
        ("1e5000", kelvor.NumberError, "'1e5000' is not a valid floating point value."),
        pytest.param(2**20000, OverflowError, "an integer of 20001 bits is past the largest extended value", id="2**20000"),
        (True, TypeError, "input D takes a number or a text, not True"),
        (None, TypeError, "input D takes a number or a text, not NoneType"),
    ],
)
def test_a_value_that_is_no_number_is_refused_as_the_window_refuses_it(value, error, message):
    with pytest.raises(error) as raised:
        kelvor.Design(D=value)
    assert str(raised.value) == message
    if error is kelvor.NumberError:
        assert raised.value.input == "D" and isinstance(raised.value, ValueError)
        if isinstance(value, str):  # kelvor-calc reads the text the same way
            assert run_calc([f"D={value}"]).err == message + "\n"


def test_a_design_is_immutable_and_replace_makes_another():
    design = kelvor.Design(U=24, dz="0.002")
    changed = design.replace(U="12", s=0.0005)
    assert design.U == 24 and changed.U == 12 and changed.dz == design.dz
    assert changed.given == {"dz": "0.002", "s": "0.0005000000000000000104", "U": "12"}
    assert repr(changed) == "kelvor.Design(dz='0.002', s=0.0005, U='12')"
    with pytest.raises(AttributeError):
        design.U = 12
    with pytest.raises(TypeError, match="unknown input 'u'"):
        design.replace(u=12)


def test_designs_are_equal_bit_for_bit_and_survive_pickling():
    assert kelvor.Design(U=24) == kelvor.Design(U="24") == kelvor.Design(U=24.0)
    assert hash(kelvor.Design(U=24)) == hash(kelvor.Design(U="24.0"))
    assert kelvor.Design(dz=0.1) != kelvor.Design(dz="0.1")
    assert kelvor.Design(dz="0") != kelvor.Design(dz="-0")  # the sign of zero is part of the value
    design = kelvor.Design(H=np.longdouble(1) / 3, U=24)
    assert pickle.loads(pickle.dumps(design)) == design


def test_arguments_are_kelvor_calc_arguments_for_the_same_design():
    design = kelvor.Design(U=24, D=np.longdouble(1) / 10000, dz="-0.001")
    assert design.arguments == "dz=-0.001 D=0.0001 U=24"
    assert kelvor.Design(Lambda="0.6 ").arguments == "'Lambda=0.6 '"  # one shell word
