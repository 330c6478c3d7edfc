"""A design that goes from kelvor-calc to Python and back: units read to kelvor-calc's bits, a search's answer line
and design files read and written by both, the motion's inputs held by the design, and the rules and warnings
as kelvor-calc words them."""

import pathlib
import subprocess
import warnings

import numpy as np
import pytest

import kelvor
from conftest import KELVOR_CALC, bits, full, run_calc


@pytest.mark.parametrize(
    "name, with_unit, plain",
    [("R2", "20mm", "20e-3"), ("D", "100um", "100e-6"), ("D", "100µm", "100e-6"), ("mass", "20g", "20e-3"),
     ("f", "1kHz", "1e3"), ("U", "12V", "12"), ("Br", "1.2T", "1.2"), ("dz", "-3.9mm", "-3.9e-3")],
)
def test_a_unit_reads_as_kelvor_calc_reads_it(name, with_unit, plain):
    design, same = kelvor.Design(**{name: with_unit}), kelvor.Design(**{name: plain})
    assert design == same
    assert design.given == {name: with_unit}  # the text stays as given, and pastes back
    if name != "mass":
        assert bits(design[name]) == bits(kelvor.Design(**{name: plain})[name])
        row = run_calc([f"{name}={with_unit}", "--csv", "--full"]).out
        assert row == run_calc([f"{name}={plain}", "--csv", "--full"]).out
        assert bits(kelvor.calculate(design).F) == bits(full(row.splitlines()[1].split(",")[5]))


def test_a_unit_of_another_kind_is_kelvor_calc_s_usage_error():
    with pytest.raises(kelvor.RequestError) as refused:
        kelvor.Design(R2="20kg")
    run = run_calc(["R2=20kg"])
    assert run.status == 2
    assert f"kelvor-calc: {refused.value}" == run.err.splitlines()[0]
    assert "'R2'" in str(refused.value) and "takes m," in str(refused.value)


def test_a_motion_search_s_answer_line_pastes_back_and_a_design_holds_its_motion():
    run = run_calc(["U=12", "table_points=9", "duration=0.012", "tolerance=1e-7", "--minimize", "t90",
                    "--vary", "mass=0.001:0.004", "--full"])
    assert run.status == 0, run.err
    line = run.out.splitlines()[0]
    design = kelvor.Design.from_arguments(line)
    assert design.arguments == line
    assert "mass" in design.motion and design.motion["table_points"] == "9"
    # The eight results of the line alone, and the figure with the motion the design holds.
    alone = run_calc([*line.split(), "--csv", "--full"]).out.splitlines()
    results = kelvor.calculate(design)
    for name, text in zip(alone[0].split(","), alone[1].split(",")):
        assert bits(results[name]) == bits(full(text)), name
    t90 = run.out.splitlines()[9]
    assert t90.startswith("t90: ")
    motion = kelvor.simulate(design, series=False)
    assert bits(motion.summary.t90) == bits(full(t90.split()[1]))
    # A later argument replaces an earlier one, as on kelvor-calc's command line.
    assert kelvor.Design.from_arguments(line + " U=24").U == 24
    with pytest.raises(kelvor.RequestError):
        kelvor.Design.from_arguments("U=1 'D=2")


def test_a_saved_design_loads_back_bit_for_bit_and_is_kelvor_calc_s_file(tmp_path):
    design = kelvor.Design(R2="20mm", U=0.1, dz=np.longdouble("-0.0039"), mass="0.02", waveform="square", heating=1)
    python_file, calc_file = tmp_path / "python.txt", tmp_path / "calc.txt"
    design.save(python_file)
    loaded = kelvor.Design.load(python_file)
    assert loaded == design
    for name in kelvor.INPUT_NAMES:
        assert bits(loaded[name]) == bits(design[name]), name
    assert loaded.motion["mass"] == "0.02" and loaded.motion["waveform"] == "square"
    # kelvor-calc writes the same file for the same texts, and reads Python's to the same results.
    assert run_calc([*design.arguments.split(), "--save", str(calc_file)]).status == 0
    assert calc_file.read_text() == python_file.read_text()
    assert run_calc(["--design", str(python_file), "--csv", "--full"]).out == run_calc(
        [*design.arguments.split(), "--csv", "--full"]
    ).out
    with pytest.raises(kelvor.RequestError) as refused:
        kelvor.Design.load(tmp_path / "none.txt")
    assert "none.txt: cannot be read: No such file or directory" in str(refused.value)


def test_a_broken_rule_says_which_and_what_it_means():
    assert [rule[0] for rule in kelvor.RULES] == list(range(1, 14))
    with pytest.raises(kelvor.RuleError) as raised:
        kelvor.calculate(H=0)
    assert str(raised.value) == "Введите D < H"
    assert raised.value.rule == 7 and raised.value.explanation.startswith("Enter D < H: ")
    assert run_calc(["H=0"]).err.splitlines()[1] == f"kelvor-calc: rule 7 (D <= H): {raised.value.explanation}"


def test_a_design_that_cannot_be_built_is_calculated_with_a_warning():
    with pytest.warns(kelvor.PlausibilityWarning) as shown:
        negative = kelvor.calculate(D="-0.0001")
    text = "the design cannot be built: the wire's diameter D is negative (the results are those of -D)"
    assert [str(w.message) for w in shown] == [text]
    # kelvor-calc's words on standard error are the same.
    done = subprocess.run([KELVOR_CALC, "D=-0.0001"], capture_output=True, text=True, encoding="utf-8", check=False)
    assert done.returncode == 0 and done.stderr == f"kelvor-calc: warning: {text}\n"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        positive = kelvor.calculate(D="0.0001")
    assert all(bits(negative[name]) == bits(positive[name]) for name in kelvor.RESULT_NAMES)


def test_the_rules_page_lists_every_rule_as_kelvor_calc_does():
    page = (pathlib.Path(__file__).parents[2] / "docs" / "rules.md").read_text(encoding="utf-8")
    for number, condition, message, meaning in kelvor.RULES:
        assert f"| {number} | `{condition}` | {message} | {meaning} |\n" in page, number
    listed = run_calc(["--rules"]).out
    for number, condition, message, meaning in kelvor.RULES:
        assert message in listed and condition in listed, number
