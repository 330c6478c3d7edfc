#pragma once
// The complete elliptic integrals of the first and second kind, from the arithmetic-geometric mean: square
// roots and the four operations only, so the same on every processor. (libstdc++'s std::comp_ellint_1 and
// std::comp_ellint_2 take their stopping tolerance from std::pow, which on long double is the x87
// microcode's.)

namespace kelvor::reference {

struct CompleteEllipticIntegrals {
  long double K = 0;  // K(k), the first kind
  long double E = 0;  // E(k), the second kind
  // (1 - k^2/2) K - E, the bracket of a circular loop's vector potential, about pi k^4 / 32 for small k:
  // formed as K times the sum over n >= 1 of 2^(n-1) c_n^2, without the difference of K and E.
  long double loopBracket = 0;
};

// K(k) and E(k) of the modulus 0 <= k <= 1 (K(1) is +infinity, E(1) = 1), by DLMF 19.8.1 and 19.8.6:
// a0 = 1, b0 = sqrt(1 - k^2), c0 = k, a_n+1 = (a_n + b_n)/2, b_n+1 = sqrt(a_n b_n), c_n+1 = (a_n - b_n)/2
// = c_n^2 / (4 a_n+1) (formed without cancelling), until c_n is below the rounding of a_n; then
// K = pi / (2 a_n) and E = K (1 - sum over n of 2^(n-1) c_n^2).
CompleteEllipticIntegrals CompleteElliptic(long double k);

}  // namespace kelvor::reference
