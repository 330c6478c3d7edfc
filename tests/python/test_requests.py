"""Requests: the module asks the library kelvor-calc asks, so it refuses what kelvor-calc refuses with the same
message, takes the figures and motion inputs kelvor-calc takes, and shows the warnings kelvor-calc shows."""

import pathlib
import subprocess
import warnings

import numpy as np
import pytest

import kelvor
from conftest import KELVOR_CALC, assert_same_values, calc_rows, full, run_calc


def usage_message(arguments):
    """kelvor-calc's message for a command line it refuses, without its prefix and usage line."""
    run = run_calc(arguments)
    assert run.status == 2, run.err
    first = run.err.splitlines()[0]
    return first.removeprefix("kelvor-calc: ")


# Each row: what the module is asked, and the same request as kelvor-calc's arguments.
REFUSED = [
    pytest.param(
        lambda: kelvor.sweep(U=kelvor.linspace(1, 2, 2), f=kelvor.linspace(0, 1, 2**63 + 3)),
        ["--sweep", "U=1:2:2", "--sweep", "f=0:1:9223372036854775811"],
        id="a count past the limit, once 6 rows",
    ),
    pytest.param(
        lambda: kelvor.sweep(dz=kelvor.linspace(0, 1, 10**6), D=kelvor.linspace(0, 1, 10**6), U=[1, 2]),
        ["--sweep", "dz=0:1:1000000", "--sweep", "D=0:1:1000000", "--sweep", "U=1,2"],
        id="a grid past the limit",
    ),
    pytest.param(
        lambda: kelvor.optimize(maximize="F", vary={"H": ("0.001", "0.01")}, limits=["P <= 1"]),
        ["--maximize", "F", "--vary", "H=0.001:0.01", "--limit", "P <= 1"],
        id="a limit with blanks, once taken",
    ),
    pytest.param(
        lambda: kelvor.optimize(maximize="F", vary={"H": ("0.001", "0.01")}, limits=["P=<1"]),
        ["--maximize", "F", "--vary", "H=0.001:0.01", "--limit", "P=<1"],
        id="a limit that is none",
    ),
    pytest.param(
        lambda: kelvor.optimize(maximize="F", vary={"H": ("0.002", "0.001")}),
        ["--maximize", "F", "--vary", "H=0.002:0.001"],
        id="a range upside down",
    ),
    pytest.param(lambda: kelvor.optimize(maximize="F", vary={}), ["--maximize", "F"], id="nothing varied"),
    pytest.param(
        lambda: kelvor.optimize(maximize="F", vary={name: (0, 1) for name in ("D1", "D2", "h", "Br", "dz", "R1", "R2")}),
        ["--maximize", "F"] + [f"--vary={name}=0:1" for name in ("D1", "D2", "h", "Br", "dz", "R1", "R2")],
        id="seven varied",
    ),
    pytest.param(
        lambda: kelvor.optimize(maximize="G", vary={"H": (1, 2)}), ["--maximize", "G", "--vary", "H=1:2"], id="no result G"
    ),
    pytest.param(
        lambda: kelvor.sweep(U=[1, 2], figures=["t90", "Speed"]),
        ["--sweep", "U=1,2", "--figures", "t90,Speed"],
        id="an unknown figure",
    ),
    pytest.param(
        lambda: kelvor.sweep(U=[1, 2], figures=["t90", "t90"]),
        ["--sweep", "U=1,2", "--figures", "t90,t90"],
        id="a figure twice",
    ),
    pytest.param(
        lambda: kelvor.sweep(D=kelvor.logspace("0", "1e-3", 3)),
        ["--sweep", "D=0:1e-3:3:log"],
        id="a log sweep from 0",
    ),
    pytest.param(lambda: kelvor.sweep(dz=kelvor.linspace(0, 1, 0)), ["--sweep", "dz=0:1:0"], id="no points"),
    pytest.param(lambda: kelvor.sweep(U=[1], jobs=0), ["--sweep", "U=1", "--jobs", "0"], id="no threads"),
    pytest.param(lambda: kelvor.sweep(U=[1], jobs=1025), ["--sweep", "U=1", "--jobs", "1025"], id="too many threads"),
]


@pytest.mark.parametrize("ask, arguments", REFUSED)
def test_the_module_refuses_what_kelvor_calc_refuses_with_the_same_message(ask, arguments):
    with pytest.raises(kelvor.RequestError) as refused:
        ask()
    assert str(refused.value) == usage_message(arguments)
    assert isinstance(refused.value, ValueError)


def test_an_unknown_name_is_a_request_error_and_a_type_error():
    with pytest.raises(kelvor.UnknownNameError) as refused:
        kelvor.sweep(V=[1])
    assert isinstance(refused.value, TypeError)
    assert str(refused.value) == usage_message(["--sweep", "V=1"])


def test_a_path_names_a_file_even_when_it_is_called_square(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "square").write_text("0,0\n0.004,12\n0.01,12\n")
    from_file = kelvor.simulate(kelvor.Design(U=12), waveform=pathlib.Path("square"), mass="0.002", duration="0.01")
    run = run_calc(["U=12", "--motion", "mass=0.002", "duration=0.01", "waveform=./square", "--full"])
    assert run.status == 0, run.err
    assert_same_values(from_file.summary.i_peak, full(run.out.split("i_peak: ")[1].split()[0]), "i_peak")
    built_in = kelvor.simulate(kelvor.Design(U=12), waveform="square", mass="0.002", duration="0.01")
    assert built_in.summary.i_peak != from_file.summary.i_peak
    (tmp_path / "square").unlink()
    with pytest.raises(kelvor.MotionInputError, match="square"):
        kelvor.simulate(waveform=pathlib.Path("square"))


def warning_of_kelvor_calc(arguments):
    """What kelvor-calc warns on standard error (not quiet), without its prefix and advice."""
    done = subprocess.run([KELVOR_CALC, *arguments], capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr
    return [line.removeprefix("kelvor-calc: warning: ").split("; --exact")[0] for line in done.stderr.splitlines()]


def test_the_accuracy_warning_reaches_python_where_kelvor_calc_prints_it():
    with pytest.warns(kelvor.AccuracyWarning) as shown:
        results = kelvor.calculate(H="0.012", R2="0.028")
    expected = warning_of_kelvor_calc(["H=0.012", "R2=0.028"])
    assert expected == ["the rules' L may be off by more than 1 % for this design"]
    assert [str(warning.message).split("; ")[0] for warning in shown] == expected
    assert results.warnings == tuple(expected)

    with pytest.warns(kelvor.AccuracyWarning) as shown:
        grid = kelvor.sweep(kelvor.Design(R2="0.028"), H=["0.005", "0.012"])
    expected = warning_of_kelvor_calc(["R2=0.028", "--sweep", "H=0.005,0.012"])
    assert [str(warning.message).split("; ")[0] for warning in shown] == expected == [
        "1 of 2 rows lie where the rules' L or F may be off by more than 1 %"
    ]
    assert list(grid.may_be_off) == [False, True]

    with warnings.catch_warnings():
        warnings.simplefilter("error")  # the default design is within 1 %: no warning at all
        assert kelvor.calculate().warnings == ()


def test_a_sweep_of_a_motion_input_with_figures_has_kelvor_calc_s_rows():
    rows = calc_rows(["U=12", "--sweep", "mass=0.001,0.002,0.004", "--figures", "t90,Fmin", "spring=20", "--full"])
    grid = kelvor.sweep(
        kelvor.Design(U=12), mass=["0.001", "0.002", "0.004"], figures=["t90", "Fmin"], motion={"spring": 20}
    )
    # The figures in the order asked for, as kelvor-calc's columns.
    assert grid.columns == ("mass", *kelvor.RESULT_NAMES, "status", "t90", "Fmin", "motion_status")
    assert list(rows[0])[-3:] == ["t90", "Fmin", "motion_status"]
    assert list(grid["motion_status"]) == [row["motion_status"] for row in rows] == ["ok"] * 3
    for i, row in enumerate(rows):
        for name in ("F", "Fmin", "t90"):
            assert_same_values(grid[name][i], full(row[name]), f"row {i} {name}")
    assert grid.table.dtype["t90"] == np.longdouble and grid.table.dtype["may_be_off"] == np.bool_


def test_a_search_for_a_figure_gives_kelvor_calc_s_answer():
    # The wire and the voltage leave the geometry as it is, so the designs share their force constants and the
    # search is quick; varying the magnet makes a table per design, the same way in both.
    arguments = ["--maximize", "Fmin", "--vary", "D=0.00005:0.0002", "--vary", "U=1:24", "--limit", "P<=0.5"]
    run = run_calc(arguments + ["table_points=9", "--full"])
    assert run.status == 0, run.err
    answer, *_, evaluated = run.out.splitlines()
    best = kelvor.optimize(
        maximize="Fmin",
        vary={"D": ("0.00005", "0.0002"), "U": ("1", "24")},
        limits=["P<=0.5"],
        motion={"table_points": "9"},
    )
    assert best.arguments == answer
    assert f"designs evaluated: {best.evaluated}" == evaluated
    fmin = next(line for line in run.out.splitlines() if line.startswith("Fmin: "))
    assert_same_values(best.figures["Fmin"], full(fmin.split()[1]), "Fmin")
    assert best.results.P <= 0.5


def test_a_motion_input_may_be_varied():
    arguments = ["U=12", "--minimize", "t90", "--vary", "mass=0.001:0.004", "table_points=9", "duration=0.02"]
    run = run_calc(arguments + ["--full"])
    assert run.status == 0, run.err
    best = kelvor.optimize(
        minimize="t90",
        vary={"mass": ("0.001", "0.004")},
        design=kelvor.Design(U=12),
        motion={"table_points": 9, "duration": "0.02"},
    )
    assert best.arguments == run.out.splitlines()[0]
    assert set(best.figures) == {"t90"}


@pytest.mark.parametrize(
    "ask, error, message",
    [
        (lambda: kelvor.Design(U="\ud800"), kelvor.NumberError, "'\\ud800' is not a valid floating point value."),
        (lambda: kelvor.Design(U="1\x00"), kelvor.NumberError, "'1\\0' is not a valid floating point value."),
        (lambda: kelvor.sweep(U=[1, 2], exact="no"), TypeError, "exact takes True or False, not 'no'"),
        (lambda: kelvor.simulate(series=1), TypeError, "series takes True or False, not 1"),
        (lambda: kelvor.sweep(U=[1], jobs=True), TypeError, "jobs takes a whole number or None, not True"),
        (lambda: kelvor.sweep(U=[1], jobs=2.0), TypeError, "jobs takes a whole number or None, not 2.0"),
    ],
)
def test_values_kelvor_calc_could_never_be_given_are_refused(ask, error, message):
    # A NUL or a lone surrogate cannot stand in an argument, and a text or a number is not a switch.
    with pytest.raises(error) as refused:
        ask()
    assert str(refused.value) == message


def test_a_design_made_before_its_module_was_reloaded_is_still_a_design():
    import importlib

    import kelvor._design

    before = kelvor.Design(U=24)
    importlib.reload(kelvor._design)
    try:
        assert kelvor._design.design_of(before, {}).U == 24
        assert kelvor._design.design_of(before, {"dz": "0.001"}).given == {"dz": "0.001", "U": "24"}
    finally:
        importlib.reload(kelvor._design)


def test_a_motion_input_without_a_figure_is_taken_and_changes_nothing():
    # As kelvor-calc takes it: every request takes every input, and one no figure reads changes no row.
    assert run_calc(["--sweep", "mass=1,2"]).status == 0
    grid = kelvor.sweep(mass=[1, 2])
    plain = kelvor.calculate()
    for name in kelvor.RESULT_NAMES:
        assert list(grid[name]) == [plain[name]] * 2, name
