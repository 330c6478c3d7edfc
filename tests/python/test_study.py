"""Studies: sweeps and grids point for point and value for value as kelvor-calc's, their points, the GIL
released while they run, Ctrl+C, and the optimiser's answer as kelvor-calc gives it."""

import os
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import kelvor
from conftest import KELVOR_CALC, assert_same_values, calc_rows, full, run_calc


def assert_rows_equal_kelvor_calc(grid, rows, axes):
    assert len(grid) == len(rows)
    for i, row in enumerate(rows):
        for name in axes:  # kelvor-calc writes a point as the shortest text that reads back to it
            assert_same_values(grid[name][i], kelvor.Design(**{name: row[name]})[name], f"row {i} {name}")
        assert grid["status"][i] == row["status"]
        for name in kelvor.RESULT_NAMES:
            expected = full(row[name]) if row[name] else np.longdouble(np.nan)
            if np.isnan(expected):
                assert np.isnan(grid[name][i]), f"row {i} {name}"
            else:
                assert_same_values(grid[name][i], expected, f"row {i} {name}")


def test_a_two_axis_grid_equals_kelvor_calc_s_sweep_point_for_point():
    # Wire diameters at equal ratios, slowest, times packing factors from a list that breaks a rule (1) and
    # faults nowhere; and a wire of diameter 0, which faults.
    rows = calc_rows(["U=24", "--sweep", "D=0:5e-4:6", "--sweep", "Lambda=0.6,1,0.35", "--full"])
    grid = kelvor.sweep(kelvor.Design(U=24), D=kelvor.linspace("0", "5e-4", 6), Lambda=["0.6", 1, "0.35"], jobs=2)
    assert grid.columns == ("D", "Lambda", *kelvor.RESULT_NAMES, "status")
    assert grid.axes == ("D", "Lambda") and grid.design == kelvor.Design(U=24)
    assert_rows_equal_kelvor_calc(grid, rows, ["D", "Lambda"])
    assert set(grid["status"]) == {"ok", "Введите Lambda < 1", "Floating point division by zero"}
    assert list(grid.ok) == [status == "ok" for status in grid["status"]]

    frame = grid.to_pandas()
    assert list(frame.columns) == list(grid.columns) and frame["F"].dtype == np.longdouble
    assert frame["status"].tolist() == list(grid["status"])


@pytest.mark.parametrize(
    "points, range_text",
    [
        (kelvor.linspace("-0.004", "0.004", 9), "-0.004:0.004:9"),
        (kelvor.linspace("0.001", "0.00137", 38), "0.001:0.00137:38"),
        (kelvor.linspace(0.1, 0.7, 7), "0.10000000000000000555:0.69999999999999995559:7"),  # floats exactly
        (kelvor.linspace("5", "5", 1), "5:5:1"),
        (kelvor.logspace("1e-5", "1e-3", 21), "1e-5:1e-3:21:log"),
        (kelvor.logspace("-2e-2", "-3e-7", 17), "-2e-2:-3e-7:17:log"),
        (kelvor.logspace("0.00002", "0.001", 15), "0.00002:0.001:15:log"),
    ],
    ids=repr,
)
def test_linear_and_log_points_are_kelvor_calc_s(points, range_text):
    # Every point breaks a rule at once (Lambda = 1), so kelvor-calc only forms the points.
    rows = calc_rows(["Lambda=1", "--sweep", f"dz={range_text}"])
    assert len(points) == len(rows)
    for point, row in zip(points, rows):
        assert_same_values(point, kelvor.Design(dz=row["dz"]).dz, row["dz"])
    assert np.asarray(points).dtype == np.longdouble


def test_a_sweep_with_references_has_kelvor_calc_s_converged_values():
    rows = calc_rows(["--sweep", "dz=0,0.002", "--full", "--exact"])
    grid = kelvor.sweep(dz=["0", "0.002"], exact=True)
    assert grid.columns[-7:] == ("L_exact", "I_exact", "P_exact", "F_exact", "K1_exact", "K2_exact", "converged")
    assert list(grid["converged"]) == [True, True]
    for i, row in enumerate(rows):
        for name in kelvor.EXACT_NAMES:
            assert_same_values(grid[f"{name}_exact"][i], full(row[f"{name}_exact"]), f"row {i} {name}_exact")


@pytest.mark.parametrize(
    "axes, error, message",
    [
        ({}, TypeError, "sweep needs at least one axis"),
        ({"U": 24}, TypeError, "the axis U takes a sequence of values"),
        ({"U": "12,24"}, TypeError, "the axis U takes a sequence of values"),
        ({"U": []}, kelvor.RequestError, "a swept input has at least 1 point"),
        ({"V": [1]}, TypeError, "unknown input 'V'"),
        ({"U": ["1", "x"]}, kelvor.NumberError, "'x' is not a valid floating point value."),
        ({"U": np.array([1.0, np.inf])}, kelvor.NumberError, "'inf' is not a valid floating point value."),
    ],
)
def test_an_axis_that_names_no_points_is_refused(axes, error, message):
    with pytest.raises(error, match=message.replace(".", r"\.").replace("(", r"\(")):
        kelvor.sweep(**axes)


def test_points_are_checked_as_kelvor_calc_checks_them():
    # The count as soon as the points are asked for; the ends once read, with the input's name in a sweep.
    with pytest.raises(kelvor.RequestError, match="the sweep's COUNT must be a whole number from 1 to 1000000, not '0'"):
        kelvor.linspace(0, 1, 0)
    with pytest.raises(kelvor.RequestError, match="a log sweep needs FROM and TO of one sign, neither 0"):
        list(kelvor.logspace("-1", "1", 3))
    with pytest.raises(kelvor.RequestError, match="a log sweep of 'dz' needs FROM and TO of one sign, neither 0"):
        kelvor.sweep(dz=kelvor.logspace("-1", "1", 3))
    with pytest.raises(TypeError):
        kelvor.linspace(0, 1, 2.0)


def test_another_python_thread_runs_while_a_sweep_computes():
    stamps = []
    done = threading.Event()

    def count():
        while not done.is_set():
            stamps.append(time.monotonic())
            for _ in range(1000):
                pass

    counter = threading.Thread(target=count)
    counter.start()
    try:
        start = time.monotonic()
        kelvor.sweep(dz=kelvor.linspace("-0.005", "0.005", 100), jobs=1)
        end = time.monotonic()
    finally:
        done.set()
        counter.join()
    # With the GIL held the counting thread would stand still from the sweep's start to its end.
    inside = [stamp for stamp in stamps if start + (end - start) / 4 < stamp < end - (end - start) / 4]
    assert len(inside) > 100, f"{len(inside)} steps of the other thread in {end - start:.2f} s of sweep"


# A study interrupted by Ctrl+C in its own interpreter: it ends with KeyboardInterrupt soon after the signal
# (in place of the minutes the whole study takes), and the interpreter calculates and sweeps again after it.
INTERRUPTED = r"""
import os, signal, sys, threading, time
import kelvor
def interrupt():
    time.sleep(0.7)
    global signalled
    signalled = time.monotonic()
    os.kill(os.getpid(), signal.SIGINT)
threading.Thread(target=interrupt).start()
try:
    STUDY
    print("finished")
except KeyboardInterrupt:
    print(f"interrupted after {time.monotonic() - signalled:.3f} s")
print(kelvor.calculate().texts["F"], list(kelvor.sweep(U=[1, 2])["status"]))
"""


@pytest.mark.parametrize(
    "study",
    [
        'kelvor.sweep(dz=kelvor.linspace("-0.005", "0.005", 100000), jobs=2)',
        # references that take their whole budget, about a second or two each
        'kelvor.sweep(kelvor.Design(H="1e-9", D="1e-10"), Lambda=["0.6"] * 100, exact=True)',
        'kelvor.exact(H="1e-9", D="1e-10")',
        'kelvor.optimize(maximize="F", vary={"R2": ("0.006", "0.03"), "H": ("0.001", "0.03")}, limits=["P<=1"])',
    ],
    ids=["sweep", "sweep with references", "exact", "optimize"],
)
def test_ctrl_c_stops_a_study_promptly_and_the_interpreter_goes_on(study):
    done = subprocess.run(
        [sys.executable, "-c", INTERRUPTED.replace("STUDY", study)],
        capture_output=True, text=True, env=os.environ, timeout=120, check=False,
    )  # fmt: skip
    assert done.returncode == 0, done.stderr
    stopped, after = done.stdout.splitlines()
    # The whole study takes minutes, which the test's timeout does not allow; how soon it stops is a
    # benchmark's (bench/python_bench.cpp).
    assert stopped.startswith("interrupted after "), stopped
    assert after == "0.01428 ['ok', 'ok']"


README_PROBLEM = ["U=24", "f=0", "--maximize", "F", "--vary", "R2=0.006:0.03", "--vary", "H=0.001:0.03",
                  "--vary", "D=0.00002:0.001", "--limit", "P<=1"]  # fmt: skip


def test_the_readme_s_optimiser_problem_gives_kelvor_calc_s_answer():
    run = run_calc(README_PROBLEM + ["--csv", "--full"])
    assert run.status == 0, run.err
    arguments, header, values, evaluated = run.out.splitlines()
    best = kelvor.optimize(
        maximize="F",
        vary={"R2": ("0.006", "0.03"), "H": ("0.001", "0.03"), "D": ("0.00002", "0.001")},
        limits=["P<=1"],
        design=kelvor.Design(U=24, f=0),
    )
    assert best.arguments == arguments == "R2=0.00760679240427061 H=0.00504435032083102 D=7.36190840600639e-05 f=0 U=24"
    assert f"designs evaluated: {best.evaluated}" == evaluated
    for name, text in zip(header.split(","), values.split(",")):
        assert_same_values(best.results[name], full(text), name)
    assert best.design == kelvor.Design(**dict(word.split("=") for word in arguments.split()))
    assert best.results.P <= 1
    assert kelvor.calculate(best.design).F == best.results.F


def test_no_feasible_design_is_an_error_with_kelvor_calc_s_message():
    # Coils whose inner radius is within the magnet's: every design breaks the rule R1 > 0.5 D2.
    run = run_calc(["--minimize", "P", "--vary", "R1=0.001:0.002", "--vary", "H=0.001:0.002"])
    assert run.status == 4
    with pytest.raises(kelvor.NoFeasibleDesign) as raised:
        kelvor.optimize(minimize="P", vary={"R1": ("0.001", "0.002"), "H": ("0.001", "0.002")})
    assert run.err == f"kelvor-calc: {raised.value}\n"
    assert isinstance(raised.value, RuntimeError) and raised.value.evaluated > 0


@pytest.mark.parametrize(
    "arguments, error, message",
    [
        ({"vary": {"H": (1, 2)}}, TypeError, "one of maximize= and minimize="),
        ({"maximize": "F", "minimize": "P", "vary": {"H": (1, 2)}}, TypeError, "one of maximize= and minimize="),
        ({"maximize": "G", "vary": {"H": (1, 2)}}, kelvor.UnknownNameError, "unknown result 'G'"),
        ({"maximize": "F", "vary": {}}, kelvor.RequestError, "need at least one --vary"),
        ({"maximize": "F", "vary": {"H": ("0.002", "0.001")}}, kelvor.RequestError, "--vary H needs LO below HI"),
        ({"maximize": "F", "vary": {"H": (1, 2)}, "limits": ["P=<1"]}, ValueError, "RESULT<=VALUE or RESULT>=VALUE"),
        ({"maximize": "F", "vary": {"H": (1, 2)}, "limits": ["P<=one"]}, kelvor.NumberError, "'one' is not"),
        ({"maximize": "F", "vary": {"H": (1, 2)}, "jobs": 0}, kelvor.RequestError, "--jobs takes a whole number"),
    ],
)
def test_an_optimiser_problem_that_cannot_run_is_refused(arguments, error, message):
    with pytest.raises(error, match=message):
        kelvor.optimize(**arguments)
