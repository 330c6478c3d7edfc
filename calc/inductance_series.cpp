#include "calc/inductance_series.h"

#include "calc/fault_check.h"
#include "calc/rounded_math.h"

namespace kelvor {

static_assert(PiApproxSquared == PiApprox * PiApprox);

namespace {

// The coefficients, one stored constant each. cA_B is the fraction A/B, folded by the compiler to the nearest
// extended value; a coefficient written x/B in the expansions is the constant c1_B times x. cApB is the
// decimal A.B at its nearest extended value.
constexpr long double c1_2 = 1.0L / 2, c1_3 = 1.0L / 3, c2_3 = 2.0L / 3, c4_3 = 4.0L / 3, c1_4 = 1.0L / 4;
constexpr long double c1_5 = 1.0L / 5, c1_6 = 1.0L / 6, c1_8 = 1.0L / 8, c5_12 = 5.0L / 12,
                      c23_12 = 23.0L / 12;
constexpr long double c1_15 = 1.0L / 15, c1_16 = 1.0L / 16, c1_18 = 1.0L / 18, c1_20 = 1.0L / 20;
constexpr long double c23_20 = 23.0L / 20, c1_24 = 1.0L / 24, c1_32 = 1.0L / 32, c2_35 = 2.0L / 35;
constexpr long double c53_48 = 53.0L / 48, c1183_48 = 1183.0L / 48, c15_56 = 15.0L / 56, c1_60 = 1.0L / 60;
constexpr long double c1_64 = 1.0L / 64, c95_64 = 95.0L / 64, c217_64 = 217.0L / 64, c3913_64 = 3913.0L / 64;
constexpr long double c25_72 = 25.0L / 72, c17_90 = 17.0L / 90, c1_96 = 1.0L / 96, c1_120 = 1.0L / 120;
constexpr long double c15_128 = 15.0L / 128, c21_128 = 21.0L / 128, c1_150 = 1.0L / 150, c1_180 = 1.0L / 180;
constexpr long double c2135_256 = 2135.0L / 256, c43_288 = 43.0L / 288, c23_288 = 23.0L / 288;
constexpr long double c1265_288 = 1265.0L / 288, c1117_336 = 1117.0L / 336, c7_384 = 7.0L / 384;
constexpr long double c297_512 = 297.0L / 512, c76461_512 = 76461.0L / 512, c19_768 = 19.0L / 768;
constexpr long double c315_1024 = 315.0L / 1024, c21571_1024 = 21571.0L / 1024, c1_2304 = 1.0L / 2304;
constexpr long double c31_2304 = 31.0L / 2304, c38857_2304 = 38857.0L / 2304, c11_2880 = 11.0L / 2880;
constexpr long double c17_3840 = 17.0L / 3840, c4547_5600 = 4547.0L / 5600, c67_7200 = 67.0L / 7200;
constexpr long double c215p45712890625 = 215.45712890625L, c789p8107421875 = 789.8107421875L;
constexpr long double c3p29 = 3.29L, c1p7424 = 1.7424L, c2p27 = 2.27L;
constexpr long double c0p3702 = 0.3702L, c0p0826 = 0.0826L, c0p0312 = 0.0312L;

// How the faults are kept in order: every step that can divide by zero or take a logarithm ends with
// Checked(), and within a step only multiplications, additions and Pow (which can only overflow) come before
// its one division or logarithm. So a fault that ThrowOnFault ranks higher can never hide an earlier one of
// the same step; what follows a fault in its step only carries its infinity or NaN on. Squares are plain
// products.

long double Log(long double x) {
  return Checked(rounded::Ln(x));
}

// ln(4 / x), the logarithmic term of the expansions.
long double LogFourOver(long double x) {
  return Log(Checked(4 / x));
}

// The correction of the two disc expansions for the winding's height (it vanishes with the height), common to
// the disc and the thick disc; lambda = ln(4 / delta).
long double DiscCorrection(const CoilShape& s, long double lambda) {
  const long double inverseGamma = Checked(1 / s.gamma);
  const long double beta2 = s.beta * s.beta, delta2 = s.delta * s.delta, beta4 = Pow(s.beta, 4);
  long double sC2 =
      Checked(PiApproxOverThree * inverseGamma * (1 + beta2 * c1_5 + beta2 * delta2 * c1_15 - c2_35 * beta4) -
              lambda * (beta2 * c1_8 - beta4 * c1_64 + c7_384 * beta2 * delta2));
  const long double logGamma = Log(s.gamma);
  const long double gamma2 = s.gamma * s.gamma;
  sC2 = Checked(sC2 - logGamma * (1 + beta2 * c1_4 + beta2 * delta2 * c1_4) / (6 * gamma2));
  sC2 = Checked(sC2 - beta2 * c1_8 - c25_72 / gamma2);
  sC2 = Checked(sC2 + beta2 * delta2 * c1_2304 - c1_180 / Pow(s.gamma, 4));
  sC2 = Checked(sC2 - c23_288 * beta2 / gamma2);
  return Checked(sC2 - c31_2304 * beta4);
}

}  // namespace

long double Pow(const long double& base, long double exponent) {
  if (base == 0) return exponent == 0 ? 1 : 0;
  const long double magnitude = base < 0 ? -base : base;
  return Checked(rounded::Exp(exponent * rounded::Ln(magnitude)));
}

long double LongCoilSeries(const CoilShape& s) {
  ClearFaults();
  const long double n = s.CoilTurns, k = s.k;
  const long double inverseK = Checked(1 / k);
  const long double k3 = Pow(k, 3), k5 = Pow(k, 5), k7 = Pow(k, 7), k9 = Pow(k, 9), k11 = Pow(k, 11),
                    k13 = Pow(k, 13);
  const long double sA1 = Checked(inverseK - EightOverThreePiApprox - k3 * c1_8 + k5 * c1_16 - c15_128 * k7 +
                                  c21_128 * k9 - c315_1024 * k11 + c297_512 * k13);

  const long double lambda = LogFourOver(s.delta);
  const long double p2 =
      Checked((lambda - c23_12) * TwoOverThreePiApprox + k * c1_3 - c5_12 * k3 + c2_3 * k5 - c95_64 * k7 +
              c217_64 * k9 - c2135_256 * k11 + c21571_1024 * k13);
  const long double p4 =
      Checked((lambda - c1_20) * OneOverThirtyPiApprox - k * c1_18 + c17_90 * k3 - c53_48 * k5 +
              c1265_288 * k7 - c38857_2304 * k9 + c3913_64 * k11 + c215p45712890625 * k13);
  const long double p6 =
      Checked((c23_20 * lambda - c4547_5600) * OneOver336PiApprox + k3 * c1_60 - c15_56 * k5 +
              c1117_336 * k7 - c1183_48 * k9 + c76461_512 * k11 - c789p8107421875 * k13);
  const long double delta2 = s.delta * s.delta, delta4 = Pow(s.delta, 4), delta6 = Pow(s.delta, 6);
  const long double sA2 =
      Checked(c4_3 * s.beta * s.delta - c2_3 * s.beta * delta2 - p2 * delta2 + p4 * delta4 + p6 * delta6);

  const long double radii = s.R1 + s.R2, beta2 = s.beta * s.beta;
  const long double first = Checked(OneE_7 * (n * n) * radii * sA1 * PiApproxSquared / (2 * beta2));
  const long double second = Checked(sA2 * FourPiApproxSquaredE_7 * (n * n) * radii / (8 * beta2));
  return Checked(first - second);
}

long double ShortCoilSeries(const CoilShape& s) {
  ClearFaults();
  const long double n = s.CoilTurns, beta = s.beta, gamma = s.gamma;
  const long double lambda = LogFourOver(beta);
  const long double beta2 = beta * beta, beta4 = Pow(beta, 4);
  const long double sB1 =
      Checked(lambda * (1 + beta2 * c1_8 - beta4 * c1_64) - c1_2 + beta2 * c1_32 + beta4 * c1_96);

  const long double gamma2 = gamma * gamma, delta2 = s.delta * s.delta;
  const long double gamma4 = Pow(gamma, 4), delta4 = Pow(s.delta, 4);
  long double sB2 =
      Checked(PiApproxOverThree * gamma - c25_72 * gamma2 - delta2 * c1_8 + c19_768 * beta2 * delta2 -
              gamma4 * c1_180 + c67_7200 * gamma2 * delta2 - c17_3840 * delta4 -
              lambda * (delta2 * c1_24 + c7_384 * beta2 * delta2 + c11_2880 * delta4));
  const long double logInverseGamma = Log(Checked(1 / gamma));
  sB2 = Checked(sB2 - logInverseGamma * (gamma2 * c1_6 - gamma2 * delta2 * c1_120));

  const long double radii = s.R1 + s.R2;
  return Checked(OneE_7 * (n * n) * radii * TwoPiApprox * sB1 - sB2 * TwoPiApproxE_7 * (n * n) * radii);
}

long double DiscCoilSeries(const CoilShape& s) {
  ClearFaults();
  const long double n = s.CoilTurns;
  const long double lambda = LogFourOver(s.delta);
  const long double delta2 = s.delta * s.delta, delta4 = Pow(s.delta, 4);
  const long double sC1 =
      Checked(lambda * (1 + delta2 * c1_24 + c11_2880 * delta4) - c1_2 + c43_288 * delta2 + delta4 * c1_150);
  const long double sC2 = DiscCorrection(s, lambda);

  const long double radii = s.R1 + s.R2;
  return Checked(FiveE_8 * (n * n) * radii * FourPiApprox * sC1 - sC2 * TwoPiApproxE_7 * (n * n) * radii);
}

long double ThickDiscCoilSeries(const CoilShape& s) {
  ClearFaults();
  const long double n = s.CoilTurns, rho = s.rho;
  const long double rho3 = Pow(rho, 3);
  const long double logRho = Log(rho);
  const long double sD1 = Checked(c3p29 * rho3 * logRho + c1p7424 - c2p27 * rho3 + c0p3702 * Pow(rho, 5) +
                                  c0p0826 * Pow(rho, 7) + c0p0312 * Pow(rho, 9));
  const long double sC2 = DiscCorrection(s, LogFourOver(s.delta));

  const long double radii = s.R1 + s.R2, delta2 = s.delta * s.delta;
  const long double first = Checked(FiveE_8 * (n * n) * radii * sD1 * Pow(1 + s.delta, 3) / delta2);
  return Checked(first - sC2 * TwoPiApproxE_7 * (n * n) * radii);
}

}  // namespace kelvor
