#pragma once
// The axial force between the magnet and the differential solenoid.
//
// Each coil's ampere-turns are spread evenly over its winding cross-section (R1..R2 by H), and each turn at
// radius r carries the Lorentz force 2 PiApprox r B_r I along the axis. The integral over a cross-section
// is taken on 50 x 50 equal cells, each represented by its centre:
//   dr = (R2 - R1) 0.02,  dz = H 0.02,  r_i = ((i + 0.5) (R2 - R1)) 0.02 + R1,
//   z_j  = (s 0.5 - shift) + (H (j + 0.5)) 0.02    rows of the first coil (shift: the magnet's dz),
//   z'_j = (s 0.5 + shift) + (H (j + 0.5)) 0.02    rows of the second coil mirrored across the magnet's
//                                                  mid-plane: B_r is odd in z and that coil's current runs
//                                                  the other way, so its contribution is the mirror's,
//   S = ((B_r(r_i, z_j) r_i) dr) dz + S            rows outer, columns inner, one sum S1, S2 per coil,
//   F = (((2 PiApprox) turns) current / ((R2 - R1) H)) (S1 + S2).
// Every operation is one extended-precision step in exactly this order.
//
// The sums S1 and S2 read nine inputs alone, the magnet's and the coils' geometry (CoilSumsInputs): designs
// that differ only in the wire, the packing, the frequency or the voltage share them, and only the factor in
// front differs. So the calculation is also offered in its two parts, the sums and the force from them,
// which give together what CoilForce gives, bit for bit and fault for fault: the sums come first in the
// written order, so a fault in them is the first fault of the force.

#include <array>
#include <functional>

#include "calc/drive_parameters.h"

namespace kelvor {

inline constexpr int ForceGridCells = 50;  // cells across the winding's depth, and along its height
// 1/50, the share of the winding's depth or height that one cell takes.
inline constexpr long double ForceGridFraction = 0.01999999999999999999959342L;

// The force in newtons on the magnet when `current` amperes flow through the two coils of `turns` turns
// each. Reads R1, R2, H, s, dz and Br of `p`, and D1, D2 and h for the field. Throws FloatingPointError with
// the first fault's message in the order of computation (a coil height of 0, for example, divides by zero),
// so no infinity or NaN is ever returned.
long double CoilForce(const DriveParameters& p, long double turns, long double current);

// The inputs the sums S1 and S2 read: the magnet's D1, D2, h, Br and dz, the coils' R1, R2, H and s.
inline constexpr std::array<long double DriveParameters::*, 9> CoilSumsInputs = {
    &DriveParameters::D1, &DriveParameters::D2, &DriveParameters::h,
    &DriveParameters::Br, &DriveParameters::dz, &DriveParameters::R1,
    &DriveParameters::R2, &DriveParameters::H,  &DriveParameters::s};

// S1 and S2, the two coils' sums of ((B r_i) dr) dz.
struct CoilSums {
  long double first = 0;
  long double second = 0;
};

// The sums of `p`, read from CoilSumsInputs alone. Throws FloatingPointError with the first fault in their
// order of computation.
CoilSums CoilForceSums(const DriveParameters& p);

// Runs work(0) and work(1), the two coils' sums, each to its end: one after the other, or at once on two
// threads, each thread in the calculation's floating-point mode (SetCalculationFloatingPointMode). Returns
// once both have ended. The calculation starts no thread itself; a caller that has one to spare does.
using BothCoils = std::function<void(const std::function<void(int coil)>& work)>;

// CoilForceSums(p) with each coil's sum made by `both`: the same sums, bit for bit, and the same first fault.
// Each coil's sum is its own sequence of steps in the written order, so two threads change no bit; where
// either raises a fault, the sums are made again one step after another on this thread to find the first.
CoilSums CoilForceSums(const DriveParameters& p, const BothCoils& both);

// The force from the sums of `p` (as CoilForceSums gives them): the factor in front, then its product with
// S1 + S2. Throws FloatingPointError with the first fault in that order. CoilForce(p, turns, current) is
// ForceFromSums(p, CoilForceSums(p), turns, current).
long double ForceFromSums(const DriveParameters& p, const CoilSums& sums, long double turns,
                          long double current);

// Where a calculation takes the sums of a design: CoilForceSums when empty, or something that gives the same
// sums (or throws the same FloatingPointError) for the same bits of CoilSumsInputs, such as a store of sums
// computed before, callable from several threads at once if the calculation runs on several.
using CoilSumsSource = std::function<CoilSums(const DriveParameters& p)>;

}  // namespace kelvor
