#include "calc/magnet_field.h"

#include <cmath>

#include "calc/detail/kernels.h"

namespace kelvor::detail {

struct AngleSampleTable {
  std::array<long double, FieldAngleSamples> cosine;
  std::array<long double, FieldAngleSamples> weight;
};

namespace {

// The sample angles, cosines and weights come from constants alone and cannot fault, so both policies take
// them from this table.
const AngleSampleTable& AngleSamples() {
  static const AngleSampleTable samples = [] {
    AngleSampleTable built{};
    for (int i = 0; i < FieldAngleSamples; ++i) {
      long double phi = ((i + 0.5L) * 2) * PiApprox * OneSixtieth;
      // The library's cosine at run time, never the compiler's own folding of a constant argument, which
      // rounds correctly and so may differ from it in the last bit.
      asm volatile("" : "+m"(phi));
      built.cosine[i] = std::cos(phi);
      built.weight[i] = built.cosine[i] * FieldAngleStep;
    }
    return built;
  }();
  return samples;
}

// r r + (D D) 0.25
template <class Check>
long double SquaresAt(long double r, long double D) {
  const long double rr = Check::Step(r * r);
  const long double DD = Check::Step(D * D);
  return Check::Step(rr + Check::Step(DD * 0.25L));
}

// r D
template <class Check>
long double ProductAt(long double r, long double D) {
  return Check::Step(r * D);
}

// (h 0.5 - z)^2
template <class Check>
long double SquareToTop(long double h, long double z) {
  const long double top = Check::Step(Check::Step(h * 0.5L) - z);
  return Check::Step(top * top);
}

// (h 0.5 + z)^2
template <class Check>
long double SquareToBottom(long double h, long double z) {
  const long double bottom = Check::Step(Check::Step(h * 0.5L) + z);
  return Check::Step(bottom * bottom);
}

}  // namespace

template <class Check>
RadialFieldKernel<Check>::RadialFieldKernel(const DriveParameters& p, long double Br)
    : samples_(AngleSamples()),
      diameter_{p.D2, p.D1},
      h_(p.h),
      ring_(p.D1 > 0),
      // Written last, made first: the scale is below 1, so this step cannot fault.
      scaledBr_(Check::Step(Br * FieldScale)) {}

template <class Check>
typename RadialFieldKernel<Check>::Radius RadialFieldKernel<Check>::AtRadius(long double r) const {
  Radius radius;
  radius.r = r;
  if constexpr (Check::ReusesTerms) {
    const int sheets = ring_ ? 2 : 1;
    for (int sheet = 0; sheet < sheets; ++sheet) {
      radius.sheet[sheet].squares = SquaresAt<Check>(r, diameter_[sheet]);
      radius.sheet[sheet].product = ProductAt<Check>(r, diameter_[sheet]);
    }
  }
  return radius;
}

template <class Check>
typename RadialFieldKernel<Check>::Height RadialFieldKernel<Check>::AtHeight(long double z) const {
  Height height;
  height.z = z;
  if constexpr (Check::ReusesTerms) {
    height.toTop = SquareToTop<Check>(h_, z);
    height.toBottom = SquareToBottom<Check>(h_, z);
  }
  return height;
}

// Sample i of a sheet: the distances from the point to the ends of the sheet's line at phi_i. This and
// AddSample are inline so that the sample loop makes no call.
template <class Check>
inline typename RadialFieldKernel<Check>::Distances RadialFieldKernel<Check>::SampleDistances(
    int i, Sheet sheet, const Radius& radius, const Height& height) const {
  const long double D = diameter_[sheet];
  const SheetTerms& terms = radius.sheet[sheet];
  const long double squares =
      MadeOnceOrHere<Check>(terms.squares, [&] { return SquaresAt<Check>(radius.r, D); });
  const long double product =
      MadeOnceOrHere<Check>(terms.product, [&] { return ProductAt<Check>(radius.r, D); });
  const long double q = Check::Step(squares - Check::Step(samples_.cosine[i] * product));
  const long double toTop =
      MadeOnceOrHere<Check>(height.toTop, [&] { return SquareToTop<Check>(h_, height.z); });
  const long double dHi = Check::Step(std::sqrt(Check::Step(q + toTop)));
  const long double toBottom =
      MadeOnceOrHere<Check>(height.toBottom, [&] { return SquareToBottom<Check>(h_, height.z); });
  const long double dLo = Check::Step(std::sqrt(Check::Step(q + toBottom)));
  return {dHi, dLo};
}

// Sample i's term added to its sheet's sum.
template <class Check>
inline long double RadialFieldKernel<Check>::AddSample(int i, Distances d, long double sum) const {
  const long double inverseHi = Check::Step(1 / d.hi);
  const long double inverseLo = Check::Step(1 / d.lo);
  return Check::Step(Check::Step(samples_.weight[i] * Check::Step(inverseHi - inverseLo)) + sum);
}

template <class Check>
template <bool Ring>
std::array<long double, 2> RadialFieldKernel<Check>::SheetSums(const Radius& radius,
                                                               const Height& height) const {
  std::array<long double, 2> sum{};
  if constexpr (Check::ReusesTerms) {
    // Square roots and divisions are nearly all of the cost; each sample's are independent of the others',
    // so the processor overlaps them, the more so with a ring's two sheets side by side: both sheets'
    // distances, then both sums.
    for (int i = 0; i < FieldAngleSamples; ++i) {
      const Distances outer = SampleDistances(i, Outer, radius, height);
      if constexpr (Ring) {
        const Distances bore = SampleDistances(i, Bore, radius, height);
        sum[Outer] = AddSample(i, outer, sum[Outer]);
        sum[Bore] = AddSample(i, bore, sum[Bore]);
      } else {
        sum[Outer] = AddSample(i, outer, sum[Outer]);
      }
    }
  } else {
    for (int i = 0; i < FieldAngleSamples; ++i) {
      sum[Outer] = AddSample(i, SampleDistances(i, Outer, radius, height), sum[Outer]);
    }
    if constexpr (Ring) {
      for (int i = 0; i < FieldAngleSamples; ++i) {
        sum[Bore] = AddSample(i, SampleDistances(i, Bore, radius, height), sum[Bore]);
      }
    }
  }
  return sum;
}

template <class Check>
long double RadialFieldKernel<Check>::Field(const Radius& radius, const Height& height) const {
  const std::array<long double, 2> sum =
      ring_ ? SheetSums<true>(radius, height) : SheetSums<false>(radius, height);
  const long double outerTerm = Check::Step(diameter_[Outer] * sum[Outer]);
  const long double difference = Check::Step(outerTerm - Check::Step(diameter_[Bore] * sum[Bore]));
  return Check::Step(difference * scaledBr_);
}

template class RadialFieldKernel<FlagsAtEnd>;
template class RadialFieldKernel<EveryStep>;

}  // namespace kelvor::detail

namespace kelvor {
namespace {

template <class Check>
long double FieldAtPoint(const DriveParameters& p, long double r, long double z, long double Br) {
  const detail::RadialFieldKernel<Check> kernel(p, Br);
  return kernel.Field(kernel.AtRadius(r), kernel.AtHeight(z));
}

}  // namespace

long double MagnetRadialField(const DriveParameters& p, long double r, long double z, long double Br) {
  ClearFaultsBefore(r, z, Br);
  const long double field = FieldAtPoint<detail::FlagsAtEnd>(p, r, z, Br);
  if (!FaultRaised(field)) return field;
  ClearFaultsBefore(r, z, Br);
  return FieldAtPoint<detail::EveryStep>(p, r, z, Br);
}

}  // namespace kelvor
