"""The package's exceptions across processes: each one raised in a ProcessPoolExecutor's worker reaches the
parent as itself, with its attributes. Before, the ones whose constructor takes more than the message
(NumberError, FloatingPointFault, NoFeasibleDesign) could not be unpickled, and the pool broke."""

import concurrent.futures
import pickle

import pytest

import kelvor

# Each exception from a call that raises it, and the attributes it carries besides its message.
RAISERS = {
    "RuleError": (lambda: kelvor.calculate(Lambda="1"), ("message", "design")),
    "FloatingPointFault": (lambda: kelvor.calculate(D="0"), ("message", "kind", "design")),
    "NumberError": (lambda: kelvor.Design(U="twelve"), ("message", "text", "input")),
    "NoFeasibleDesign": (
        lambda: kelvor.optimize(maximize="F", vary={"H": ("0.001", "0.03")}, limits=["P<=0"]),
        ("evaluated", "limits"),
    ),
    "MotionInputError": (lambda: kelvor.simulate(mass="-1"), ("message",)),
    "MotionFailed": (lambda: kelvor.simulate(mass="1e-4950"), ("message",)),
    "RequestError": (lambda: kelvor.optimize(maximize="F", vary={"H": ("0.01", "0.001")}), ("message",)),
    "UnknownNameError": (
        lambda: kelvor.optimize(maximize="F", vary={"H": ("0.001", "0.01")}, limits=["P <= 1"]),
        ("message",),
    ),
}


def raised(name: str) -> BaseException:
    """The exception that the call for `name` raises."""
    try:
        RAISERS[name][0]()
    except getattr(kelvor, name) as error:
        return error
    raise AssertionError(f"no {name} raised")


def raise_in_worker(name: str) -> None:
    raise raised(name)


def same(a: BaseException, b: BaseException, attributes) -> None:
    assert type(a) is type(b)
    assert str(a) == str(b)
    for attribute in attributes:
        assert getattr(a, attribute) == getattr(b, attribute), attribute


@pytest.mark.parametrize("name", sorted(RAISERS))
def test_each_exception_pickles_with_its_attributes(name):
    error = raised(name)
    error.add_note("a note added on the way")
    same(pickle.loads(pickle.dumps(error)), error, RAISERS[name][1] + ("__notes__",))


def test_a_workers_exceptions_reach_the_parent_as_themselves():
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        futures = {name: pool.submit(raise_in_worker, name) for name in sorted(RAISERS)}
        for name, future in futures.items():
            same(future.exception(timeout=120), raised(name), RAISERS[name][1])
