"""Fronts, tolerances and sensitivities from Python: kelvor-calc's --pareto, --tolerance and --sensitivity, value
for value, and the same refusals."""

import numpy as np
import pytest

import kelvor
from conftest import assert_same_values, calc_rows, full, run_calc


def test_a_front_is_kelvor_calc_s_row_for_row():
    arguments = ["--pareto", "max:F,min:P", "--vary", "D=0.00005:0.0002", "--vary", "U=1:24", "--limit", "I<=0.05"]
    rows = calc_rows(arguments + ["--full"])
    front = kelvor.pareto(
        ["max:F", "min:P"], vary={"D": ("0.00005", "0.0002"), "U": ("1", "24")}, limits=["I<=0.05"], jobs=2
    )
    assert list(front.columns) == list(rows[0])
    assert len(front) == len(rows)
    for i, row in enumerate(rows):
        assert front["arguments"][i] == row["arguments"]
        for name in ("max:F", "min:P", "F", "P", "I"):
            assert_same_values(front[name][i], full(row[name]), f"row {i} {name}")
        assert front["I"][i] <= 0.05
    assert front.attrs["evaluated"] > len(front) and front.attrs["hypervolume"] > 0


def test_tolerances_are_kelvor_calc_s():
    rows = calc_rows(["U=24", "--tolerance", "U=+-10%", "--samples", "400", "--limit", "F>=0.34", "--csv", "--full"])
    frame = kelvor.tolerance(kelvor.Design(U=24), tolerances={"U": "+-10%"}, samples=400, limits=["F>=0.34"])
    for row in rows[:-1]:
        assert frame["count"][row["name"]] == int(row["count"])
        for column in ("mean", "sd", "p1", "p50", "p99"):
            assert_same_values(frame[column][row["name"]], full(row[column]), f"{row['name']} {column}")
    share, low, high = frame.attrs["yield"]
    assert_same_values(share, full(rows[-1]["mean"]), "yield")
    assert low <= share <= high


def test_sensitivities_are_kelvor_calc_s():
    rows = calc_rows(["U=24", "--sensitivity", "--csv", "--full"])
    frame = kelvor.sensitivity(kelvor.Design(U=24))
    for row in rows:
        for name in kelvor.INPUT_NAMES:
            expected = full(row[name]) if row[name] else np.longdouble(np.nan)
            value = frame[name][row["result"]]
            assert (np.isnan(expected) and np.isnan(value)) or value == expected, (row["result"], name)


@pytest.mark.parametrize(
    "ask, arguments",
    [
        (lambda: kelvor.pareto(["max:F"], vary={"H": ("0.001", "0.01")}), ["--pareto", "max:F", "--vary", "H=0.001:0.01"]),
        (
            lambda: kelvor.pareto("max:F,min:F", vary={"H": ("0.001", "0.01")}),
            ["--pareto", "max:F,min:F", "--vary", "H=0.001:0.01"],
        ),
        (lambda: kelvor.tolerance(tolerances={"H": "-1%"}), ["--tolerance", "H=-1%"]),
        (lambda: kelvor.tolerance(tolerances={"H": "+--1%"}), ["--tolerance", "H=+--1%"]),
        (lambda: kelvor.tolerance(tolerances=["H=+-1%"], samples=0), ["--tolerance", "H=+-1%", "--samples", "0"]),
    ],
)
def test_the_same_bad_requests_are_refused_with_the_same_message(ask, arguments):
    run = run_calc(arguments)
    assert run.status == 2
    with pytest.raises(kelvor.RequestError) as refused:
        ask()
    assert f"kelvor-calc: {refused.value}" == run.err.splitlines()[0]
