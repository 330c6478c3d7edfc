#include "reference/elliptic_integrals.h"

#include <cmath>
#include <limits>

#include "reference/exact_field.h"

namespace kelvor::reference {

CompleteEllipticIntegrals CompleteElliptic(long double k) {
  long double a = 1, b = std::sqrt((1 - k) * (1 + k)), c = k;
  constexpr long double Infinity = std::numeric_limits<long double>::infinity();
  if (b == 0) return {Infinity, 1, Infinity};
  // beyondFirst is the sum of 2^(n-1) c_n^2 from n = 1 on; c_n falls quadratically, in at most about ten
  // steps below the rounding of a_n for k < 1.
  long double weight = 1, beyondFirst = 0;
  while (c > std::numeric_limits<long double>::epsilon() * a) {
    const long double mean = (a + b) / 2;
    c = c * c / (4 * mean);
    b = std::sqrt(a * b);
    a = mean;
    beyondFirst += weight * c * c;
    weight *= 2;
  }
  const long double K = Pi / (2 * a);
  return {K, K * (1 - (k * k / 2 + beyondFirst)), K * beyondFirst};
}

}  // namespace kelvor::reference
