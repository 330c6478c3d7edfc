#pragma once
// The kernels of the field and the force on their check policies: private to calc/, included by its .cpp
// files alone. Callers use MagnetRadialField (calc/magnet_field.h) and CoilForce (calc/coil_force.h), which
// run them.

#include <array>
#include <type_traits>

#include "calc/coil_force.h"
#include "calc/drive_parameters.h"
#include "calc/extended.h"
#include "calc/fault_check.h"
#include "calc/magnet_field.h"

namespace kelvor::detail {

// How the kernels of the field and the force meet floating-point faults. The formulas are written once, in
// the kernels, on a policy's Step(); both policies make every value with the same operations on the same
// operands, so they agree to the last bit, and differ only in where a value is made and whether the flags
// are looked at. A calculation runs FlagsAtEnd and reads the flags once; only when they show a fault does it
// run again with EveryStep, to throw the first one.
//
// FlagsAtEnd never looks at the flags: a fault only raises them. What depends on the point's radius alone or
// on its height alone is made once and reused for every point that shares it, and a ring's two sheets are
// summed side by side, each sum in its own order.
struct FlagsAtEnd {
  static constexpr bool ReusesTerms = true;
  static long double Step(long double value) noexcept { return value; }
};

// EveryStep checks each operation as it is made and makes every value at its place in the written order,
// again at each use unless it was checked there already, so the first fault in that order is the one thrown.
struct EveryStep {
  static constexpr bool ReusesTerms = false;
  static long double Step(long double value) { return Checked(value); }
};

// cos phi_i and the weight cos phi_i dphi of the 60 samples, made once per process for every kernel.
struct AngleSampleTable;

// The field of one magnet at many points. A point is given as its radius (AtRadius) and its height
// (AtHeight), so that a grid of points can have each made once per column and once per row. Starts from the
// flags as they are: the caller clears them before and, with FlagsAtEnd, reads them after.
template <class Check>
class RadialFieldKernel {
 public:
  enum Sheet { Outer = 0, Bore = 1 };
  // r r + (D D) 0.25 and r D for one sheet, so that q = squares - c product.
  struct SheetTerms {
    long double squares = 0, product = 0;
  };
  // The point's radius, and with FlagsAtEnd its terms for each sheet.
  struct Radius {
    long double r = 0;
    std::array<SheetTerms, 2> sheet;
  };
  // The point's height, and with FlagsAtEnd (h 0.5 - z)^2 and (h 0.5 + z)^2: the squared axial distances to
  // the sheets' ends at +h/2 and -h/2.
  struct Height {
    long double z = 0;
    long double toTop = 0, toBottom = 0;
  };

  RadialFieldKernel(const DriveParameters& p, long double Br);

  Radius AtRadius(long double r) const;
  Height AtHeight(long double z) const;
  long double Field(const Radius& radius, const Height& height) const;

 private:
  struct Distances {
    long double hi, lo;
  };
  Distances SampleDistances(int i, Sheet sheet, const Radius& radius, const Height& height) const;
  long double AddSample(int i, Distances d, long double sum) const;
  template <bool Ring>
  std::array<long double, 2> SheetSums(const Radius& radius, const Height& height) const;

  const AngleSampleTable& samples_;
  std::array<long double, 2> diameter_;  // D2, D1
  long double h_;
  bool ring_;
  long double scaledBr_;  // Br (1/(8 PiApprox))
};

extern template class RadialFieldKernel<FlagsAtEnd>;
extern template class RadialFieldKernel<EveryStep>;

// A term a sample needs of its point: with FlagsAtEnd the one made once for the point's radius or height,
// with EveryStep the one `make` makes here, in its place among the sample's operations.
template <class Check, class Make>
long double MadeOnceOrHere(long double madeOnce, Make make) {
  if constexpr (Check::ReusesTerms) {
    return madeOnce;
  } else {
    return make();
  }
}

// The force's kernel: the grid of calc/coil_force.h over the field's kernel.

// r_i = ((i + 0.5) (R2 - R1)) 0.02 + R1, the radius of the centres of column i's cells.
template <class Check>
long double ColumnRadius(int i, long double depth, long double R1) {
  return Check::Step(Check::Step(Check::Step((i + 0.5L) * depth) * ForceGridFraction) + R1);
}

// The columns' radii with the field's terms there. FlagsAtEnd makes them here, once for all the rows of both
// coils; EveryStep makes each in its cell, where it is written.
template <class Check>
class Columns {
 public:
  using Radius = typename RadialFieldKernel<Check>::Radius;
  // The column made once, or the column made now.
  using Column = std::conditional_t<Check::ReusesTerms, const Radius&, Radius>;

  Columns(const RadialFieldKernel<Check>& field, long double depth, long double R1)
      : field_(field), depth_(depth), R1_(R1) {
    if constexpr (Check::ReusesTerms) {
      for (int i = 0; i < ForceGridCells; ++i) made_[i] = field.AtRadius(ColumnRadius<Check>(i, depth, R1));
    }
  }

  Column operator[](int i) const {
    if constexpr (Check::ReusesTerms) {
      return made_[i];
    } else {
      return field_.AtRadius(ColumnRadius<Check>(i, depth_, R1_));
    }
  }

 private:
  const RadialFieldKernel<Check>& field_;
  long double depth_, R1_;
  std::array<Radius, Check::ReusesTerms ? ForceGridCells : 0> made_{};
};

// One coil's sum of ((B r_i) dr) dz over its cells, rows outer, columns inner. `nearFace` is the height of
// the coil's face nearer the magnet's mid-plane.
template <class Check>
long double CoilSum(const RadialFieldKernel<Check>& field, const Columns<Check>& columns,
                    long double nearFace, long double H, long double cellWidth, long double cellHeight) {
  long double sum = 0;
  for (int j = 0; j < ForceGridCells; ++j) {
    const long double z =
        Check::Step(nearFace + Check::Step(Check::Step(H * (j + 0.5L)) * ForceGridFraction));
    const auto height = field.AtHeight(z);
    for (int i = 0; i < ForceGridCells; ++i) {
      const typename Columns<Check>::Column radius = columns[i];
      const long double B = field.Field(radius, height);
      sum = Check::Step(Check::Step(Check::Step(Check::Step(B * radius.r) * cellWidth) * cellHeight) + sum);
    }
  }
  return sum;
}

// What both coils' sums share: the field's kernel, the cells' size and the columns, made once. The first
// coil's near face lies s/2 - dz above the magnet's mid-plane, the mirrored second's s/2 + dz. R2 - R1 and
// s 0.5 are made once, at their first place; making them again could not fault.
template <class Check>
struct CoilGrid {
  explicit CoilGrid(const DriveParameters& p)
      : H(p.H),
        field(p, p.Br),
        depth(Check::Step(p.R2 - p.R1)),
        cellWidth(Check::Step(depth * ForceGridFraction)),
        cellHeight(Check::Step(p.H * ForceGridFraction)),
        columns(field, depth, p.R1),
        half(Check::Step(p.s * 0.5L)),
        dz(p.dz) {}

  // Coil `coil`'s sum: 0 the first, 1 the second.
  long double Sum(int coil) const {
    const long double nearFace = coil == 0 ? Check::Step(half - dz) : Check::Step(half + dz);
    return CoilSum(field, columns, nearFace, H, cellWidth, cellHeight);
  }

  long double H;
  RadialFieldKernel<Check> field;
  long double depth, cellWidth, cellHeight;
  Columns<Check> columns;
  long double half, dz;
};

// S1 and S2, every step in the order written.
template <class Check>
CoilSums SumsOf(const DriveParameters& p) {
  const CoilGrid<Check> grid(p);
  const long double first = grid.Sum(0);
  const long double second = grid.Sum(1);
  return {first, second};
}

// F = (((2 PiApprox) turns) current / ((R2 - R1) H)) (S1 + S2), every step in the order written, from the
// sums of `p`. R2 - R1 is made again here: the sums made it without a fault, and the same operation on the
// same operands raises the same flags.
template <class Check>
long double ForceOfSums(const DriveParameters& p, const CoilSums& sums, long double turns,
                        long double current) {
  const long double depth = Check::Step(p.R2 - p.R1);
  const long double twoPiTurnsCurrent = Check::Step(Check::Step(TwoPiApprox * turns) * current);
  const long double factor = Check::Step(twoPiTurnsCurrent / Check::Step(depth * p.H));
  return Check::Step(factor * Check::Step(sums.first + sums.second));
}

}  // namespace kelvor::detail
