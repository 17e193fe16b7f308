// The shared sine, cosine and arc cosine against values worked out to 400
// bits, and the single-precision ones against the bits the tested 64-bit
// build's C library gave. Plain comparisons with references held here: the
// C library's own functions differ between builds and x87 precisions.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <orvek_math/trigonometry.h>

namespace {

int64_t UlpsApart(double a, double b) {
  auto key = [](double v) {
    const int64_t bits = std::bit_cast<int64_t>(v);
    return bits < 0 ? std::numeric_limits<int64_t>::min() - bits : bits;
  };
  const int64_t d = key(a) - key(b);
  return d < 0 ? -d : d;
}

// One case per path: tiny, the polynomial alone, the fast reduction (one
// near a zero of the sine, where its rounding shows), the large reduction,
// negative arguments. 0x1.bb1acp-7 keeps the reference's result, one unit
// above the nearest float (0x1.bb174ap-7).
TEST(SingleSine, GivesTheReferenceBuildsBits) {
  const struct {
    float x, sine, cosine;
  } cases[] = {
      {0x1p-20f, 0x1p-20f, 0x1p+0f},
      {0x1.fffffep-13f, 0x1.fffffep-13f, 0x1p+0f},
      {0x1p-1f, 0x1.eaee88p-2f, 0x1.c1528p-1f},
      {-0x1.666666p-1f, -0x1.49d6e6p-1f, 0x1.879966p-1f},
      {0x1.921fb6p-1f, 0x1.6a09e6p-1f, 0x1.6a09e6p-1f},
      {0x1.bb1acp-7f, 0x1.bb174cp-7f, 0x1.fff404p-1f},
      {0x1p+0f, 0x1.aed548p-1f, 0x1.14a28p-1f},
      {-0x1.4p+1f, -0x1.326afp-1f, -0x1.9a2f7ep-1f},
      {0x1.921fb6p+1f, -0x1.777a5cp-24f, -0x1p+0f},
      {0x1.4p+3f, -0x1.1689fp-1f, -0x1.ad9ac8p-1f},
      {0x1.ab6152p+5f, -0x1.fa1152p-7f, -0x1.fff05ep-1f},
      {0x1.9p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},
      {-0x1.df999ap+6f, -0x1.fc57fep-2f, 0x1.bc749ap-1f},
      {0x1.ep+6f, 0x1.2945dep-1f, 0x1.a0dc54p-1f},
      {0x1.f44p+9f, 0x1.fd948cp-1f, 0x1.8dbff8p-4f},
      {-0x1.81cd6cp+13f, 0x1.68961p-1f, 0x1.6b7c4p-1f},
      {0x1.2a05f2p+33f, -0x1.f334c8p-2f, 0x1.bf098ap-1f},
      {0x1.ff933cp+127f, -0x1.f3e2c6p-3f, 0x1.f08394p-1f},
      {-0x1.46b80ep+6f, 0x1.b54768p-10f, 0x1.ffffd2p-1f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<uint32_t>(orvek_math::SinF(c.x)), std::bit_cast<uint32_t>(c.sine)) << std::hexfloat << c.x;
    EXPECT_EQ(std::bit_cast<uint32_t>(orvek_math::CosF(c.x)), std::bit_cast<uint32_t>(c.cosine)) << std::hexfloat << c.x;
  }
  EXPECT_TRUE(std::signbit(orvek_math::SinF(-0.0f)));
  for (float x : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(orvek_math::SinF(x))) << x;
    EXPECT_TRUE(std::isnan(orvek_math::CosF(x))) << x;
  }
}

// Within one unit of the nearest double, through both reductions up to the
// largest double; multiples of pi / 2 included.
TEST(Sine, IsWithinOneUnitOfTheTrueValue) {
  const struct {
    double x, sine, cosine;
  } cases[] = {
      {0x1p-30, 0x1.0000000000000p-30, 0x1.0000000000000p+0},
      {0x1.8p-2, 0x1.7710255764214p-2, 0x1.dc6b7eb995912p-1},
      {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
      {0x1p0, 0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
      {-0x1.4p1, -0x1.326af0dcfcab1p-1, -0x1.9a2f7ef858b7dp-1},
      {0x1.921fb54442d18p0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},
      {0x1.921fb54442d18p1, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},
      {0x1.5p4, 0x1.ac5e20bb0d7edp-1, -0x1.186ff83773759p-1},
      {-0x1.86ap16, -0x1.24daa9c527e96p-5, -0x1.ffac3841b3da7p-1},
      {0x1.ffffep19, -0x1.3b32b2ca06654p-1, 0x1.937a45bd49642p-1},
      {0x1p20, 0x1.526ccb2fc8656p-2, 0x1.e33ada92fe2aep-1},
      {0x1.2a05f2p33, -0x1.f334c7896a4e3p-2, 0x1.bf098901c931ap-1},
      {-0x1.5af1d78b58c4p66, 0x1.4a5e605fd6450p-1, 0x1.872720fc60d3dp-1},
      {0x1p1000, -0x1.460b8ae1c886ep-3, 0x1.f9785160c8815p-1},
      {0x1.fffffffffffffp1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
      {0x1.6a09e667f3bcdp255, -0x1.4bf0804f89ce4p-1, -0x1.85d21aec07486p-1},
  };
  for (const auto& c : cases) {
    EXPECT_LE(UlpsApart(orvek_math::Sin(c.x), c.sine), 1) << std::hexfloat << c.x << " " << orvek_math::Sin(c.x);
    EXPECT_LE(UlpsApart(orvek_math::Cos(c.x), c.cosine), 1) << std::hexfloat << c.x << " " << orvek_math::Cos(c.x);
  }
  EXPECT_TRUE(std::isnan(orvek_math::Sin(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(orvek_math::Cos(std::numeric_limits<double>::quiet_NaN())));
}

// Both reductions place an angle and the same angle a whole number of turns
// on in the same quadrant: sin^2 + cos^2 stays 1 and the sine's sign follows
// the quadrant.
TEST(Sine, QuadrantsAgreeAcrossBothReductions) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> turn(0.05, 0.95);
  for (int i = 0; i < 20000; ++i) {
    const double fraction = turn(random);
    const double turns = std::ldexp(1.0, static_cast<int>(random() % 31));  // up to 2^30 turns
    const double x = (turns + fraction) * 6.283185307179586;
    const double s = orvek_math::Sin(x), c = orvek_math::Cos(x);
    ASSERT_NEAR(s * s + c * c, 1.0, 1e-15) << std::hexfloat << x;
    const double expected = std::sin(fraction * 6.283185307179586);
    // x and the turn in double are off the exact angle by below 1e-6 radians.
    ASSERT_NEAR(s, expected, 1e-5) << std::hexfloat << x;
  }
}

TEST(ArcCosine, IsWithinOneUnitOfTheTrueValueAndExactAtTheEnds) {
  const struct {
    double x, acos;
  } cases[] = {
      {0x0p0, 0x1.921fb54442d18p+0},         {0x1p-60, 0x1.921fb54442d18p+0},
      {0x1p-20, 0x1.921fa54442d18p+0},       {0x1.fffffep-2, 0x1.0c152416a4707p+0},
      {0x1p-1, 0x1.0c152382d7366p+0},        {0x1.0000020000000p-1, 0x1.0c15225b3cc1ap+0},
      {0x1.8p-1, 0x1.720a392c1d955p-1},      {0x1.fffffep-1, 0x1.6a09e6861f3abp-12},
      {-0x1p-10, 0x1.925fb544ed7c3p+0},      {-0x1.fffffep-2, 0x1.0c152338f0995p+1},
      {-0x1p-1, 0x1.0c152382d7366p+1},       {-0x1.cp-1, 0x1.51700e0c14b25p+1},
      {-0x1.fffffep-1, 0x1.921464f50ea09p+1}, {0x1.0d16dp-15, 0x1.921d9b16a2cffp+0},
      {0x1.43405p-13, 0x1.92159b41c225bp+0},
  };
  for (const auto& c : cases) EXPECT_LE(UlpsApart(orvek_math::Acos(c.x), c.acos), 1) << std::hexfloat << c.x;
  EXPECT_EQ(orvek_math::Acos(1.0), 0.0);
  EXPECT_EQ(orvek_math::Acos(-1.0), 0x1.921fb54442d18p+1);
  for (double x : {0x1.0000000000001p0, -2.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(orvek_math::Acos(x))) << x;
  }
}

}  // namespace
