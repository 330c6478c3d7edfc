#include "reference/exact_field.h"

#include <cmath>
#include <cstddef>
#include <vector>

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

namespace {

// M (M + 1) (M + 2) / 2 t^(M-1) / (1 - t)^4: the bound on the orders from M on, in units of the dipole's
// scale.
long double TailShare(int M, long double t) {
  long double power = 1;
  for (int i = 1; i < M; ++i) power *= t;
  const long double rest = (1 - t) * (1 - t);
  return static_cast<long double>(M) * (M + 1) * (M + 2) / 2 * power / (rest * rest);
}

}  // namespace

MagnetMultipoles::MagnetMultipoles(const DriveParameters& p, long double Br, int highestOrder) : Br_(Br) {
  const long double outer = p.D2 / 2, inner = p.D1 / 2, half = p.h / 2;
  radius_ = std::sqrt(outer * outer + half * half);
  // A / pi = a2^2 - a1^2, formed without cancelling for a thin ring.
  const long double annulus = (outer - inner) * (outer + inner);
  dipoleScale_ = std::fabs(Br) * p.h * annulus / 4;
  // Q_n / R_m^n = sum over k of c(n, k) 2 eta^(n-2k) pi (a2^(2k+2) - a1^(2k+2)) / (R_m^(2k) (k + 1)) with eta
  // = (h/2) / R_m, c(n, 0) = 1 and c(n, k + 1) = -c(n, k) (n - 2k) (n - 2k - 1) / (4 (k + 1)^2); the
  // difference of powers is (a2^2 - a1^2) times sum over i of alpha2^(2(k-i)) alpha1^(2i), alpha = a / R_m:
  // every ratio at most 1.
  const long double eta = half / radius_, alpha2 = outer / radius_, alpha1 = inner / radius_;
  std::vector<long double> etaPowers{1}, faces;  // eta^j; (a2^(2k+2) - a1^(2k+2)) / R_m^(2k)
  for (int j = 1; j <= highestOrder; ++j) etaPowers.push_back(etaPowers.back() * eta);
  for (int k = 0; 2 * k < highestOrder; ++k) {
    long double sum = 0, power2 = 1;  // alpha2^(2(k-i)) from i = k down
    for (int i = k; i >= 0; --i) {
      long double power1 = 1;
      for (int j = 0; j < i; ++j) power1 *= alpha1 * alpha1;
      sum += power2 * power1;
      power2 *= alpha2 * alpha2;
    }
    faces.push_back(annulus * sum);
  }
  for (int n = 1; n <= highestOrder; n += 2) {
    long double c = 1, moment = 0;
    for (int k = 0; 2 * k < n; ++k) {
      moment += c * 2 * etaPowers[n - 2 * k] * Pi * faces[k] / (k + 1);
      c *= -static_cast<long double>((n - 2 * k) * (n - 2 * k - 1)) / (4 * (k + 1) * (k + 1));
    }
    moments_.push_back(moment);
  }
}

long double MagnetMultipoles::RadialField(long double r, long double z) const {
  const long double rho = std::sqrt(r * r + z * z);
  const long double u = z / rho, t = radius_ / rho;
  // P_m(u) and P'_m(u) upwards from m = 1: P_(m+1) = ((2m + 1) u P_m - m P_(m-1)) / (m + 1) and P'_(m+1) =
  // P'_(m-1) + (2m + 1) P_m; order n takes P'_(n+1) t^n.
  long double before = 1, legendre = u, slopeBefore = 0, slope = 1;
  long double sum = 0, power = t;
  const int last = 2 * static_cast<int>(moments_.size());
  for (int m = 1; m < last; ++m) {
    const long double next = ((2 * m + 1) * u * legendre - m * before) / (m + 1);
    const long double nextSlope = slopeBefore + (2 * m + 1) * legendre;
    before = legendre;
    legendre = next;
    slopeBefore = slope;
    slope = nextSlope;
    if (m % 2 == 1) {  // now at P'_(m+1), m the odd order n
      sum += moments_[static_cast<std::size_t>(m / 2)] * power * slope;
      power *= t * t;
    }
  }
  return Br_ / (4 * Pi) * (r / rho) * sum / (rho * rho);
}

long double MagnetMultipoles::TruncationBound(long double rho) const {
  const int highest = 2 * static_cast<int>(moments_.size()) - 1;
  return dipoleScale_ / (rho * rho * rho) * TailShare(highest + 2, radius_ / rho);
}

}  // namespace kelvor::reference
