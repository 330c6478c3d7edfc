#pragma once
// The force constant over the stroke: k(z), the force on the magnet per ampere of coil current with the
// magnet's mid-plane at z, tabulated at equal steps between the end stops and interpolated by a cubic
// B-spline.
//
// The force is linear in the current, so k(z) is also the back-EMF per unit of velocity (volts per metre per
// second): the one table serves the force and the electrical equation. With the magnet's permeability taken
// as that of free space the inductance does not depend on z, so k(z) is all the motion needs of the field.

#include <atomic>
#include <boost/math/interpolators/cardinal_cubic_b_spline.hpp>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "calc/coil_force.h"
#include "calc/drive_parameters.h"

namespace kelvor::motion {

// Where the force constants come from: the calculation rules (the window's force integral) or the converged
// references (reference/).
enum class ForceSource { Rules, Exact };

// The table's positions: `points` equal steps from -stroke to +stroke, point j at
// stroke (2 j - (points - 1)) / (points - 1). The first and last are -stroke and +stroke exactly, the
// positions are symmetric about 0 bit for bit, and with an odd count the middle one is 0.
std::vector<long double> TablePositions(long double stroke, int points);

// k at one position, or why there is none.
struct ForceConstant {
  long double k = 0;                 // N/A
  std::optional<std::string> fault;  // the broken rule, floating-point fault or unconverged reference
  bool stopped = false;              // the stop flag ended the converged reference
};

// k of `design` with the magnet at `z`, at direct current. Rules: the K1 = F / I that the rules give for the
// design with dz = z, f = 0 and U = 1 V (EvaluateDesign), the very number kelvor-calc prints for it.
// Exact: the converged force at 1 A (reference::ExactCoilForce, within reference::DefaultWorkBudget), with
// the rules' turns; `stop` ends it early. Neither depends on the design's dz, f or U. Needs the calculation's
// floating-point mode on the calling thread. With the rules, the force's sums come from `sums` when given: a
// study's store of them (study::CoilSumsCache's Source()) lets tables of one geometry, made for several
// voltages, frequencies or wires, share each position's force integral, with the same k to the last bit.
ForceConstant ForceConstantAt(const DriveParameters& design, long double z, ForceSource source,
                              const std::atomic<bool>* stop = nullptr, const CoilSumsSource& sums = {});

// A table of force constants, or what stopped it.
struct ForceConstants {
  enum class Kind { Complete, Failed, Stopped };
  Kind kind = Kind::Complete;
  std::vector<long double> k;  // one per position when complete
  std::string message;         // when failed: the first position's fault, with its z
};

// Calls body(j) once for every j from 0 to count - 1, in any order and on any threads (each in the
// calculation's floating-point mode), and returns when every call has returned. Empty: one after another on
// the calling thread. This library starts no threads; a caller that has them passes them in here.
using ForEachPosition =
    std::function<void(std::size_t count, const std::function<void(std::size_t j)>& body)>;

// ForceConstantAt at each of `positions` (with `sums`), each once, by `forEach`. No position is begun once
// `stop` is set, nor one after a position that failed. The outcome is the same however the positions are
// spread: the first position in order that failed or was not done decides it (Failed with its fault, or
// Stopped).
ForceConstants ForceConstantsAt(const DriveParameters& design, std::span<const long double> positions,
                                ForceSource source, const std::atomic<bool>* stop = nullptr,
                                const CoilSumsSource& sums = {}, const ForEachPosition& forEach = {});

// k(z) between -stroke and +stroke: the cubic B-spline through the table's values (Boost.Math's
// cardinal_cubic_b_spline), twice continuously differentiable, its end slopes estimated from the table to
// fourth order; it reproduces any cubic exactly. At the table's positions it gives the table's values.
//
// The solver evaluates k some twenty times a step, and the B-spline's sum of five basis functions is slow
// in extended precision; so each of its cubic pieces is kept in the Hermite form its end values and slopes
// give, k = k_j + t (d_j + t (c_j + t e_j)) with t = (z - z_j) / step, and evaluated in six operations.
// Beyond the stops the end pieces continue as the same cubics.
class ForceTable {
 public:
  // `k` holds the force constants at TablePositions(stroke, k.size()); at least five of them.
  ForceTable(long double stroke, std::vector<long double> k);

  long double operator()(long double z) const;  // N/A
  long double Slope(long double z) const;       // dk/dz, N/(A m)

  long double stroke() const { return stroke_; }
  const std::vector<long double>& values() const { return k_; }
  std::vector<long double> positions() const { return TablePositions(stroke_, static_cast<int>(k_.size())); }

  // The smallest k over [-stroke, +stroke]: the least of the table's values and of the spline's minima
  // between them.
  long double Minimum() const;
  // The mean of k over [-stroke, +stroke]: the spline's integral (Simpson's rule on each interval, exact
  // for its cubic pieces) over 2 stroke.
  long double Mean() const;

 private:
  struct Piece {
    long double k, d, c, e;  // the cubic's coefficients in t, its variable from 0 to 1 over the piece
  };
  // The piece that holds z (the first or last beyond the stops) and where z lies on it.
  std::pair<const Piece*, long double> PieceAt(long double z) const;

  long double stroke_;
  long double step_;
  std::vector<long double> k_;
  std::vector<Piece> pieces_;
};

// The table of `design` over +-stroke with `points` positions, or what stopped it.
struct ForceTableOutcome {
  ForceConstants::Kind kind = ForceConstants::Kind::Complete;
  std::optional<ForceTable> table;  // when complete
  std::string message;              // when failed
};
ForceTableOutcome MakeForceTable(const DriveParameters& design, long double stroke, int points,
                                 ForceSource source, const std::atomic<bool>* stop = nullptr,
                                 const CoilSumsSource& sums = {}, const ForEachPosition& forEach = {});

}  // namespace kelvor::motion
