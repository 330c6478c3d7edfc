"""A design in motion: the summary and the time series bit for bit as kelvor-calc --motion --full computes
them, the supply's shapes (a waveform from a file or from arrays alike), and the messages for inputs that
cannot be used."""

import csv
import io
from typing import Dict, List, Optional

import numpy as np
import pytest

import kelvor
from conftest import assert_same_values, full, run_calc
from kelvor._kelvor import parse_number as kelvor_read


def calc_summary(arguments: List[str]) -> Dict[str, Optional[str]]:
    """kelvor-calc --motion --full's figures by name ("none" as None), and the energy drawn."""
    run = run_calc(["--motion", "--full", *arguments])
    assert run.status == 0, run.err
    figures: Dict[str, Optional[str]] = {}
    for line in run.out.splitlines():
        if line.startswith("energy drawn over the run: "):
            figures["drawn"] = line.split(": ", 1)[1].split(" ")[0]
            continue
        name, rest = line.split(": ", 1)
        value = rest.split(" ")[0]
        figures[name] = None if value == "none" else value
    return figures


def calc_series(arguments: List[str]) -> Dict[str, List[str]]:
    run = run_calc(["--motion", "--csv", "--full", *arguments])
    assert run.status == 0, run.err
    rows = list(csv.DictReader(io.StringIO(run.out)))
    return {name: [row[name] for row in rows] for name in rows[0]}


def assert_same_series(actual: kelvor.Series, expected: Dict[str, List[str]]) -> None:
    """The series equal kelvor-calc's texts read back: its t column holds each time's shortest text that
    kelvor reads back exactly, the others 21 digits correctly rounded, which numpy reads back exactly. The CSV's
    T is T_coil in Python, where a pandas frame's .T is its transpose."""
    assert list(expected)[-1] == "T"
    expected = {("T_coil" if name == "T" else name): column for name, column in expected.items()}
    assert list(actual) == list(expected) == list(kelvor.SERIES_NAMES)
    for name in actual:
        assert actual[name].dtype == np.longdouble
        read = kelvor_read if name == "t" else full
        expected_values = np.array([read(text) for text in expected[name]], dtype=np.longdouble)
        assert actual[name].size == expected_values.size, name
        different = np.flatnonzero(actual[name] != expected_values)
        assert different.size == 0, f"{name}: {different.size} samples differ, the first at {different[:1]}"


# Runs across the model: a step to the stop against a spring, a sine through resonance with heating, a
# square wave with a load, damping and rebounds from the stops, and a clamped magnet whose default words
# stand for the design's own values.
RUNS = [
    {"U": "12", "spring": "5", "duration": "0.01"},
    {"f": "50", "U": "2", "mass": "0.005", "spring": "400", "heating": "1", "C_th": "0.5", "duration": "0.06"},
    {"f": "100", "U": "6", "load": "0.002", "damping": "0.05", "restitution": "0.5", "duration": "0.03"},
    {"U": "24", "mass": "1e30", "R_th": "coil", "C_th": "coil", "T_start": "T_ambient", "duration": "0.001"},
    # Mounted upright with friction and a carrier; braked by a sleeve through a switched PWM bridge; the
    # current source within its compliance; a switched PWM current loop; the capacitor's discharge; pulses.
    {"U": "1.3", "mounting": "up", "carrier_mass": "0.2g", "friction_sliding": "0.001", "friction_static": "0.0015",
     "duration": "0.04"},
    {"U": "12", "sleeve": "aluminium", "sleeve_inner": "4.7mm", "sleeve_outer": "5mm", "sleeve_length": "11mm",
     "driver": "pwm", "duty": "0.6", "pwm_switching": "switched", "pwm_frequency": "5kHz", "duration": "0.01"},
    {"U": "12", "driver": "current", "current": "0.02", "compliance": "15", "duration": "0.01"},
    {"U": "12", "driver": "pwm", "bandwidth": "1kHz", "current": "0.02", "pwm_switching": "switched",
     "pwm_frequency": "5kHz", "duration": "0.01"},
    {"U": "12", "driver": "capacitor", "capacitance": "10e-6", "V0": "20", "R_series": "20", "duration": "0.01"},
]


@pytest.mark.parametrize("texts", RUNS, ids=lambda texts: " ".join(f"{k}={v}" for k, v in texts.items()))
def test_the_summary_and_series_equal_kelvor_calc_bit_for_bit(texts):
    square = "f" in texts and texts["f"] == "100"
    arguments = [f"{name}={text}" for name, text in texts.items()] + (["waveform=square"] if square else [])
    motion = kelvor.simulate(waveform="square" if square else "sine", **texts)

    expected = calc_summary(arguments)
    assert list(motion.summary) == list(kelvor.FIGURE_NAMES)
    for name, value in motion.summary.items():
        if expected[name] is None:
            assert value is None, name
        else:
            assert_same_values(value, full(expected[name]), name)
    assert_same_values(motion.energy.drawn, full(expected["drawn"]), "energy drawn")
    assert_same_series(motion.series, calc_series(arguments))
    # The design's own results come with it, and a run without the series has the same figures.
    assert dict(motion.results) == dict(kelvor.calculate(motion.design))
    bare = kelvor.simulate(waveform="square" if square else "sine", series=False, **texts)
    assert bare.series.samples == 0 and bare.steps == motion.steps
    assert [bits for bits in bare.summary.values()] == [bits for bits in motion.summary.values()]


def test_the_energy_drawn_is_accounted_for_and_a_run_reaches_its_stop_as_its_series_shows():
    motion = kelvor.simulate(U=12, spring=5, duration="0.01")
    energy = motion.energy
    parts = sum(energy[name] for name in kelvor.ENERGY_NAMES[1:-1])
    assert energy.unaccounted == energy.drawn - parts
    assert abs(energy.unaccounted) <= 1e-6 * energy.drawn
    z, t = motion.series.z, motion.series.t
    stroke = np.longdouble("0.002")
    assert np.all(np.abs(z) <= stroke)
    assert motion.summary.t_stop is not None and motion.summary.t10 < motion.summary.t90 <= motion.summary.t_stop
    assert np.all(np.abs(z[t > motion.summary.t_stop]) == stroke)  # it rests at the stop


def test_a_waveform_from_arrays_is_the_same_as_from_its_file(tmp_path):
    times = [f"{0.0005 * n:.4f}" for n in range(9)]
    volts = ["0", "3", "6", "6", "6", "0", "-6", "-6", "0"]
    path = tmp_path / "drive.csv"
    path.write_text("time,volts\n" + "".join(f"{t},{u}\n" for t, u in zip(times, volts)))
    from_file = kelvor.simulate(waveform=path, duration="0.005", mass="0.01")
    assert_same_series(from_file.series, calc_series(["duration=0.005", "mass=0.01", f"waveform={path}"]))
    # The same samples as arrays of the values kelvor reads the texts to.
    arrays = tuple(np.array([kelvor_read(text) for text in column]) for column in (times, volts))
    from_arrays = kelvor.simulate(waveform=arrays, duration="0.005", mass="0.01")
    for name in kelvor.SERIES_NAMES:
        assert np.array_equal(from_file.series[name], from_arrays.series[name]), name
    assert from_arrays.series.u[400] == 6 and from_arrays.series.u[-1] == 0  # held after the last sample
    # Numbers of any kind are taken as they are: a float is its binary value.
    binary = kelvor.simulate(waveform=(np.linspace(0, 0.004, 9), [0, 3, 6, 6, 6, 0, -6, -6, 0]), duration="0.005")
    assert binary.series.u[-1] == 0 and binary.summary.i_peak > 0


def file_with(tmp_path, text):
    path = tmp_path / "wave.csv"
    path.write_text(text)
    return str(path)


# Each input that cannot be used, with nothing computed: kelvor-calc refuses it with the same message.
REFUSED = [
    ({"mass": "-0.01"}, None),
    ({"heating": "1", "C_th": "0"}, None),
    ({"dz": "0.003"}, None),
    ({"table_points": "4.5"}, None),
    ({"friction_sliding": "-0.01"}, None),
    ({"capacitance": "-1e-6"}, None),
    ({"duty": "1.5"}, None),
    ({"sleeve_conductivity": "-1"}, None),
    ({}, "missing"),
    ({}, ""),
    ({}, "t,u\n0,1\nzero,2\n"),
    ({}, "0,1\n0.002,2\n0.001,3\n"),
]


@pytest.mark.parametrize("texts, wave", REFUSED, ids=lambda case: repr(case) if case is not None else "")
def test_an_input_that_cannot_be_used_is_refused_with_kelvor_calc_s_message(tmp_path, texts, wave):
    waveform = "sine"
    if wave == "missing":
        waveform = str(tmp_path / "missing.csv")
    elif wave is not None:
        waveform = file_with(tmp_path, wave)
    with pytest.raises(kelvor.MotionInputError) as refused:
        kelvor.simulate(waveform=waveform, **texts)
    run = run_calc(["--motion", f"waveform={waveform}", *[f"{name}={text}" for name, text in texts.items()]])
    assert run.status == 2
    assert run.err == f"kelvor-calc: {refused.value}\n"


def test_the_designs_rules_come_before_its_waveform_file(tmp_path):
    with pytest.raises(kelvor.RuleError, match="Lambda < 1"):
        kelvor.simulate(kelvor.Design(Lambda="2"), waveform=str(tmp_path / "missing.csv"))


def test_waveform_arrays_names_and_values_are_checked():
    with pytest.raises(kelvor.MotionInputError, match="times must increase"):
        kelvor.simulate(waveform=([0, 0.002, 0.001], [1, 2, 3]))
    with pytest.raises(kelvor.MotionInputError, match="at least two samples"):
        kelvor.simulate(waveform=([0], [1]))
    with pytest.raises(ValueError, match="3 times but 2 volts"):
        kelvor.simulate(waveform=([0, 1, 2], [1, 2]))
    with pytest.raises(TypeError, match="waveform is 'sine', 'square', 'pulse'"):
        kelvor.simulate(waveform=42)
    with pytest.raises(TypeError, match="unknown input 'masss'"):
        kelvor.simulate(masss=1)
    with pytest.raises(kelvor.NumberError):
        kelvor.simulate(spring="1,5")
    # The design's rules come first, as in the window.
    with pytest.raises(kelvor.RuleError, match="Lambda < 1"):
        kelvor.simulate(Lambda=1, mass=-1)


def test_the_coils_temperature_is_a_column_of_its_own_in_a_frame_not_its_transpose():
    pandas = pytest.importorskip("pandas")
    motion = kelvor.simulate(U="12", heating="1", C_th="0.5", duration="0.002")
    frame = motion.series.to_pandas()
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == list(kelvor.SERIES_NAMES)
    assert np.array_equal(frame.T_coil.to_numpy(), motion.series.T_coil)
    assert frame.T.shape == (len(kelvor.SERIES_NAMES), motion.series.samples)  # .T is the transpose still
    assert kelvor.SERIES_UNITS["T_coil"] == "C"


def test_a_choice_is_named_by_its_word_and_a_pulse_by_its_name():
    up = kelvor.simulate(U=1, mounting="up", duration="0.03", series=False)
    assert up.summary.t_stop is None  # at 1 V the default magnet cannot lift itself to the top stop
    with pytest.raises(kelvor.RequestError, match="input 'mounting' takes horizontal, up or down, not 'sideways'"):
        kelvor.simulate(mounting="sideways")
    pulse = kelvor.simulate(U=12, waveform="pulse", on_time="3ms", period="10ms", spring=20, duration="0.05")
    assert pulse.summary.T_duty is not None
    assert pulse.series.u.max() == 12 and pulse.series.u.min() == 0
