#include "reference/exact_field.h"

#include <cmath>

#include "reference/elliptic_integrals.h"

namespace kelvor::reference {
namespace {

// One sheet end's part of the field: (Br/pi) sqrt(a/r) G(k), for the end loop of radius a at the axial
// distance zeta from the point.
long double SheetEndPotential(long double a, long double r, long double zeta, long double Br) {
  const long double sum = a + r;
  const long double kk = 4 * a * r / (sum * sum + zeta * zeta);
  const long double k = std::sqrt(kk);
  const long double G = CompleteElliptic(k).loopBracket / k;
  return Br / Pi * std::sqrt(a / r) * G;
}

}  // namespace

long double ExactRadialField(const DriveParameters& p, long double r, long double z, long double Br) {
  const long double top = z - p.h / 2;
  const long double bottom = z + p.h / 2;
  auto sheet = [&](long double a) {
    return SheetEndPotential(a, r, top, Br) - SheetEndPotential(a, r, bottom, Br);
  };
  const long double outer = sheet(p.D2 / 2);
  return p.D1 > 0 ? outer - sheet(p.D1 / 2) : outer;
}

}  // namespace kelvor::reference
