#pragma once
// The converged operating point of a design: L, I, P, F, K1 and K2 from the exact inductance and force, with
// the rules' N and R (which are exact already) and the exact pi.

#include <atomic>
#include <cstdint>

#include "calc/drive_parameters.h"
#include "calc/operating_point.h"
#include "reference/exact_force.h"
#include "reference/exact_inductance.h"

namespace kelvor::reference {

struct DesignReference {
  OperatingPointValues values;       // L, I, P, F, K1, K2
  long double selfInductance = 0;    // of one coil, H
  long double mutualInductance = 0;  // of the two coils wound in one sense, H
  bool converged = false;            // every quadrature met its tolerance
  bool stopped = false;              // the work ended because the stop flag read true (converged is false)
};

// The work one design's references may do, in units of one angular sample of the inductances (a field
// evaluation of the force counts six or twelve, for the magnet's two or four end loops): a count, not a
// clock, so a design converges or not the same way on every machine (docs/model.md gives what a unit and the
// whole budget take, measured). The default design takes about 410 000.
inline constexpr std::uint64_t DefaultWorkBudget = 5'000'000;

// Bounds on the work of one design's references.
struct WorkLimit {
  // Integrand evaluations across every quadrature of the design, in the units above.
  std::uint64_t evaluations = DefaultWorkBudget;
  // When it reads true, the references end soon, unconverged.
  const std::atomic<bool>* stop = nullptr;
};

// The operating point of `p` (which has passed ValidateParameters) with the winding figures N and R, as
// calc/operating_point.h computes it but from converged references: X = 2 pi f L, Z = sqrt(R^2 + X^2), I = U
// / Z, P = I^2 R, F the force of N turns per coil at I, K1 = F / I, K2 = F / P. Past the limit's evaluations,
// or soon after its stop flag reads true (every quadrature reads it before each interval), the references
// end unconverged.
DesignReference ExactOperatingPoint(const DriveParameters& p, long double N, long double R,
                                    long double tolerance = ReferenceTolerance, const WorkLimit& limit = {});

// The parts of a design's references that read its geometry alone (the magnet's D1, D2, h, Br and dz, the
// coils' R1, R2, H and s): the integrals behind one coil's inductance and the two coils' mutual inductance,
// and the force's integral, computed in that order within one work limit. The turns, the resistance and the
// supply only scale them, so designs of one geometry share them; and as they take the same work from the
// same budget, so do designs that differ only there and are each given the same limit.
struct GeometryReferences {
  InductanceReference self;    // CoilInductanceIntegral
  InductanceReference mutual;  // MutualInductanceIntegral
  ForceIntegral force;         // WindingForceIntegral
  bool stopped = false;        // the stop flag ended the work
};
GeometryReferences ExactGeometryReferences(const DriveParameters& p,
                                           long double tolerance = ReferenceTolerance,
                                           const WorkLimit& limit = {});

// The operating point from the geometry's references: ExactOperatingPoint(p, N, R, tolerance, limit) is
// ExactOperatingPointOf(p, N, R, ExactGeometryReferences(p, tolerance, limit)), bit for bit.
DesignReference ExactOperatingPointOf(const DriveParameters& p, long double N, long double R,
                                      const GeometryReferences& geometry);

// The relative difference (rules - exact) / exact; 0 when both are 0, NaN when only the exact value is.
long double RelativeDifference(long double rules, long double exact);

}  // namespace kelvor::reference
