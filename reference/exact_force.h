#pragma once
// The force on the magnet from the closed-form field, integrated adaptively over both windings.
//
// F = 2 pi (turns current / ((R2 - R1) H)) (S1 + S2), where S is the integral of r B_r(r, z) over a coil's
// winding cross-section: the same Lorentz force as calc/coil_force.h, with the exact field and the exact
// integral in place of the 60-point angular rule and the 50 x 50 midpoint grid. The second coil is taken in
// its mirror image across the magnet's mid-plane, as there. Each S is an adaptive Gauss–Kronrod integral over
// r of an adaptive integral over z, the z range split where it crosses the magnet's end planes (z = +-h/2),
// along which the field peaks when a coil passes close to the magnet's edge.
//
// Far from the magnet (its sphere at most a twentieth of the distance to the nearest winding point) the
// closed form's end loops nearly cancel and it loses digits, so there the field is its multipoles
// (reference/exact_field.h); their truncation bound, added to the error, must lie within a tenth of the
// tolerance for the force to count as converged.

#include "calc/drive_parameters.h"
#include "reference/adaptive_quadrature.h"

namespace kelvor::reference {

struct ForceReference {
  long double F = 0;          // N
  long double error = 0;      // the quadrature's estimate of the error of F, N
  long long evaluations = 0;  // field evaluations
  bool converged = false;
};

// The field the force integrates: chosen as above, or one of the two (the multipoles only where the magnet's
// sphere keeps clear of the windings), for comparing them.
enum class FieldForm { Chosen, ClosedForm, Multipoles };

// The force on the magnet when `current` flows through the two coils of `turns` turns each, converged to
// `tolerance` relative to the integral of |r B_r| over both windings (the inner integrals to a tenth of it),
// its field evaluations' cost taken from `work` when given.
ForceReference ExactCoilForce(const DriveParameters& p, long double turns, long double current,
                              long double tolerance = ReferenceTolerance, WorkBudget* work = nullptr,
                              FieldForm form = FieldForm::Chosen);

// The same in its parts: the integral S1 + S2, which reads the magnet's and the coils' geometry alone, and
// the force 2 pi (turns current / ((R2 - R1) H)) (S1 + S2) of given turns and current. ExactCoilForce is
// ForceOfIntegral(WindingForceIntegral(...), ...), bit for bit.
struct ForceIntegral {
  long double value = 0;
  long double error = 0;      // the quadrature's estimate, with the multipoles' truncation bound when used
  long long evaluations = 0;  // field evaluations
  bool converged = false;
};
ForceIntegral WindingForceIntegral(const DriveParameters& p, long double tolerance = ReferenceTolerance,
                                   WorkBudget* work = nullptr, FieldForm form = FieldForm::Chosen);
ForceReference ForceOfIntegral(const ForceIntegral& integral, const DriveParameters& p, long double turns,
                               long double current);

}  // namespace kelvor::reference
