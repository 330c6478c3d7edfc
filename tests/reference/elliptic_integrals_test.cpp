#include "reference/elliptic_integrals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reference/exact_field.h"
#include "tests/support/extended_compare.h"

namespace kelvor::reference {
namespace {

TEST(CompleteElliptic, GivesKEAndTheLoopBracketToNearlyEveryBit) {
  // K(k), E(k) and (1 - k^2/2) K(k) - E(k) from mpmath's ellipk and ellipe at 200 bits, rounded to extended.
  const struct {
    long double k, K, E, bracket;
  } rows[] = {
      {0x8p-23L, 0xc.90fdaa2219b062bp-3L, 0xc.90fdaa221367e3ep-3L, 0xc.90fdaa221ff8e19p-87L},  // 2^-20
      {0xc.ccccccccccccccdp-7L, 0xc.99143371e7d5608p-3L, 0xc.88eee9f2a412832p-3L,
       0xa.5f47a15d322841ap-20L},                                                                 // 0.1
      {0x8p-4L, 0xd.7c6aae991fbc7a8p-3L, 0xb.bd5cd3a9d478776p-3L, 0xf.80851c274c73d61p-11L},      // 1/2
      {0xcp-4L, 0xf.49b5029a8df5e8dp-3L, 0xa.8c3b1ac4335bbdfp-3L, 0xe.17dfe35c55a02dp-8L},        // 3/4
      {0xfp-4L, 0x9.f41f4227abcd459p-2L, 0x8.f905d70c85220fap-3L, 0x8.bea4d077d1e4458p-5L},       // 15/16
      {0xf.fp-4L, 0xf.4671dce6a442002p-2L, 0x8.1a84c040f20d305p-3L, 0xe.94d573db452d5f3p-4L},     // 255/256
      {0xf.ffffp-4L, 0xf.f1409ecddf69718p-1L, 0x8.0003bc501742373p-3L, 0xb.f140becdd7b0d13p-2L},  // 1 - 2^-20
      {0xf.fffffffffp-4L, 0xe.e71503502620427p+0L, 0x8.000000007338a82p-3L,
       0xc.e71503502720427p-1L},  // 1 - 2^-40
  };
  for (const auto& row : rows) {
    const CompleteEllipticIntegrals integrals = CompleteElliptic(row.k);
    EXPECT_TRUE(test::RelativelyNear(integrals.K, row.K, 1e-18L)) << test::Show(row.k);
    // E = K (1 - sum) loses a few bits as k nears 1, where the sum nears 1 - 1/K.
    EXPECT_TRUE(test::RelativelyNear(integrals.E, row.E, 1e-17L)) << test::Show(row.k);
    // The bracket keeps its precision where K and E agree to all but its own few digits (2^-20: 39 bits).
    EXPECT_TRUE(test::RelativelyNear(integrals.loopBracket, row.bracket, 1e-18L)) << test::Show(row.k);
    // Legendre's relation, E K' + E' K - K K' = pi/2 with k' = sqrt(1 - k^2) (DLMF 19.7.1).
    const CompleteEllipticIntegrals complement = CompleteElliptic(std::sqrt((1 - row.k) * (1 + row.k)));
    const long double legendre =
        integrals.E * complement.K + complement.E * integrals.K - integrals.K * complement.K;
    EXPECT_TRUE(test::RelativelyNear(legendre, Pi / 2, 1e-17L)) << test::Show(row.k);
  }
  EXPECT_TRUE(test::SameBits(CompleteElliptic(0).K, Pi / 2));
  EXPECT_TRUE(test::SameBits(CompleteElliptic(0).E, Pi / 2));
  EXPECT_TRUE(std::isinf(CompleteElliptic(1).K));
  EXPECT_TRUE(test::SameBits(CompleteElliptic(1).E, 1));
}

}  // namespace
}  // namespace kelvor::reference
