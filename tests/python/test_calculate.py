"""One design: the eight results bit for bit as kelvor-calc --full computes them, the window's texts, the
window's messages for a broken rule, a fault and a bad text, and the converged references."""

import numpy as np
import pytest

import kelvor
from conftest import assert_same_values, calc_rows, full, run_calc


def test_the_default_design_gives_the_window_s_texts_and_every_bit():
    results = kelvor.calculate()
    # The window's fields after Calculate on its default design.
    assert results.texts == {
        "N": "1910", "R": "382.7", "L": "0.05518", "I": "0.002613",
        "P": "0.002613", "F": "0.01428", "K1": "5.465", "K2": "5.465",
    }  # fmt: skip
    # kelvor-calc --full's 21 digits of the same values.
    assert_same_values(results.F, full("1.42780520794358373129e-02"), "F")
    assert_same_values(results["N"], full("1.90985934968143227719e+03"), "N")
    assert all(isinstance(value, np.longdouble) for value in results.values())
    assert list(results) == list(kelvor.RESULT_NAMES) == ["N", "R", "L", "I", "P", "F", "K1", "K2"]
    assert str(results) == run_calc([]).out.rstrip("\n")
    assert repr(results).startswith("kelvor.Results(N=1910, R=382.7, L=0.05518,")
    assert results.design == kelvor.Design()


# Designs across the rules' regimes: a ring and a cylinder, direct and alternating supply, the magnet off
# centre, coils apart and close, thin and thick wire, large and small values.
DESIGNS = [
    {},
    {"U": "24", "f": "50"},
    {"D1": "0", "dz": "0.002"},
    {"D1": "0.002", "D2": "0.012", "h": "0.006", "Br": "1.25", "dz": "-0.0015", "R1": "0.0065", "R2": "0.014"},
    {"R1": "0.0048", "R2": "0.02", "H": "0.012", "s": "0.0002", "D": "0.00025", "Lambda": "0.75"},
    {"f": "400", "U": "230", "D": "5e-05", "s": "0.004"},
    {"R2": "0.00760679240427061", "H": "0.00504435032083102", "D": "7.36190840600639e-05", "f": "0", "U": "24"},
]


@pytest.mark.parametrize("texts", DESIGNS, ids=lambda texts: " ".join(f"{k}={v}" for k, v in texts.items()) or "default")
def test_every_result_equals_kelvor_calc_full_bit_for_bit(texts):
    (expected,) = calc_rows([f"{name}={text}" for name, text in texts.items()] + ["--csv", "--full"])
    results = kelvor.calculate(**texts)
    for name in kelvor.RESULT_NAMES:
        assert_same_values(results[name], full(expected[name]), name)
    # The same design from its exact values, given as numbers rather than texts.
    numbers = kelvor.Design(**{name: value for name, value in results.design.items()})
    assert dict(kelvor.calculate(numbers)) == dict(results)


def test_float_inputs_are_the_binary_values_kelvor_calc_reads_from_their_shortest_texts():
    design = kelvor.Design(dz=0.0021, U=12.5)
    (expected,) = calc_rows(design.arguments.split() + ["--csv", "--full"])
    assert design.arguments == "dz=0.0020999999999999998702 U=12.5"  # the double nearest 0.0021
    assert_same_values(kelvor.calculate(design).F, full(expected["F"]), "F")


# Each outcome that is not a result, as the window reports it: a broken rule in its status line, a fault and a
# bad text in its error box (whose text ends with a full stop); kelvor-calc writes the same message.
@pytest.mark.parametrize(
    "inputs, error, message, kind",
    [
        ({"Lambda": "1"}, kelvor.RuleError, "Введите Lambda < 1", None),
        ({"D": "0"}, kelvor.FloatingPointFault, "Floating point division by zero.", "division by zero"),
        ({"H": "-0.005", "D": "-0.006"}, kelvor.FloatingPointFault, "Invalid floating point operation.", "invalid operation"),
        ({"D": "1E-2470"}, kelvor.FloatingPointFault, "Floating point overflow.", "overflow"),
        ({"U": "24", "R2": "1,5"}, kelvor.NumberError, "'1,5' is not a valid floating point value.", None),
    ],
)
def test_a_design_not_calculated_raises_the_window_s_message(inputs, error, message, kind):
    with pytest.raises(error) as raised:
        kelvor.calculate(**inputs)
    assert str(raised.value) == message
    err = run_calc([f"{name}={text}" for name, text in inputs.items()]).err
    if error is kelvor.RuleError:
        # kelvor-calc follows the window's message with the rule's meaning, which the error holds too.
        rule = raised.value
        condition = kelvor.RULES[rule.rule - 1][1]
        assert err == f"{message}\nkelvor-calc: rule {rule.rule} ({condition}): {rule.explanation}\n"
    else:
        assert err == message + "\n"
    if kind:
        assert raised.value.kind == kind and isinstance(raised.value, ArithmeticError)
    if error is kelvor.RuleError:
        assert isinstance(raised.value, ValueError) and raised.value.design == kelvor.Design(**inputs)
    with pytest.raises(error):
        kelvor.exact(**inputs)


def test_exact_gives_kelvor_calc_exact_references_bit_for_bit():
    (expected,) = calc_rows(["U=24", "--csv", "--full", "--exact"])
    references = kelvor.exact(U=24)
    assert references.converged and list(references) == ["L", "I", "P", "F", "K1", "K2"]
    for name in references:
        assert_same_values(references[name], full(expected[f"{name}_exact"]), name)
    assert_same_values(references.results.F, full(expected["F"]), "the rules' F")


def test_the_caller_s_floating_point_flags_are_left_as_they_were():
    with np.errstate(all="raise"):
        kelvor.calculate()  # the calculation's own flags stay inside it
        with pytest.raises(FloatingPointError):
            np.array([1.0]) / np.array([0.0])
        with pytest.raises(kelvor.FloatingPointFault):
            kelvor.calculate(D=0)
        assert np.array([1.0]) / np.array([2.0]) == 0.5
