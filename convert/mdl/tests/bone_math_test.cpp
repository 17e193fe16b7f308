#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>

#include <orvek_math/trigonometry.h>

#include "mdl_blend_run.h"
#include "mdl_bone_math.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

MdlQuaternion Hamilton(const MdlQuaternion& a, const MdlQuaternion& b) {
  return MdlQuaternion{a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y,
                       a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
                       a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

MdlQuaternion AxisQuaternion(int axis, float angle) {
  MdlQuaternion q{0, 0, 0, std::cos(angle / 2)};
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = std::sin(angle / 2);
  return q;
}

// The spherical blend as the sampling makes it.
MdlQuaternion Blend(const MdlQuaternion& p, const MdlQuaternion& q, float t) { return BlendAt(PrepareBlend(p, q), t); }

void ExpectQuaternion(const MdlQuaternion& expected, const MdlQuaternion& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
  EXPECT_NEAR(expected.w, actual.w, tolerance);
}

TEST(MdlBoneMath, EulerAnglesTurnAboutXThenYThenZ) {
  const float cases[][3] = {{0, 0, 0}, {kPi / 2, 0, 0}, {0, kPi / 2, 0}, {0, 0, kPi / 2}, {0.3f, -1.1f, 2.5f},
                            {-2.0f, 0.7f, -0.4f}};
  for (const auto& angles : cases) {
    SCOPED_TRACE(testing::Message() << angles[0] << " " << angles[1] << " " << angles[2]);
    MdlQuaternion composed =
        Hamilton(AxisQuaternion(2, angles[2]), Hamilton(AxisQuaternion(1, angles[1]), AxisQuaternion(0, angles[0])));
    ExpectQuaternion(composed, EulerToQuaternion(angles));
  }
}

TEST(MdlBoneMath, AnglesWithinAThousandthAreEqual) {
  const float base[3] = {0.5f, -0.25f, 1.0f};
  struct Case {
    float delta[3];
    bool equal;
  } cases[] = {
      {{0, 0, 0}, true},
      {{0.0005f, 0.0005f, 0.0005f}, true},
      {{-0.0009f, 0.0009f, 0}, true},
      {{0, 0, 0.0011f}, false},
      {{0.002f, 0, 0}, false},
      {{0, -0.5f, 0}, false},
  };
  for (const Case& c : cases) {
    const float other[3] = {base[0] + c.delta[0], base[1] + c.delta[1], base[2] + c.delta[2]};
    EXPECT_EQ(c.equal, AnglesNearlyEqual(base, other)) << c.delta[0] << " " << c.delta[1] << " " << c.delta[2];
  }
}

TEST(MdlBoneMath, BlendTakesTheShortArc) {
  const MdlQuaternion identity{0, 0, 0, 1};
  const MdlQuaternion quarterZ = AxisQuaternion(2, kPi / 2);
  ExpectQuaternion(AxisQuaternion(2, kPi / 4), Blend(identity, quarterZ, 0.5f));
  ExpectQuaternion(identity, Blend(identity, quarterZ, 0.0f));
  ExpectQuaternion(quarterZ, Blend(identity, quarterZ, 1.0f));
  // -q is the same rotation as q: the blend stays on the short arc.
  const MdlQuaternion negated{-quarterZ.x, -quarterZ.y, -quarterZ.z, -quarterZ.w};
  ExpectQuaternion(AxisQuaternion(2, kPi / 4), Blend(identity, negated, 0.5f));
}

TEST(MdlBoneMath, OppositeQuaternionsBlendToTheFirst) {
  const MdlQuaternion p = EulerToQuaternion(std::array<float, 3>{0.4f, 1.2f, -0.7f}.data());
  const MdlQuaternion minusP{-p.x, -p.y, -p.z, -p.w};
  for (float t : {0.0f, 0.3f, 0.5f, 0.9999993f}) ExpectQuaternion(p, Blend(p, minusP, t));
}

TEST(MdlBoneMath, QuaternionBecomesRotationOfColumnVectors) {
  MdlRotation3 r = QuaternionToBoneMatrix(AxisQuaternion(2, kPi / 2));
  const float expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(expected[i][j], r.m[i][j], 1e-6f) << i << "," << j;

  MdlRotation3 identity = QuaternionToBoneMatrix(MdlQuaternion{0, 0, 0, 1});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(i == j ? 1.0f : 0.0f, identity.m[i][j]);
}

TEST(MdlBoneMath, ChildTranslationTurnsWithItsParent) {
  MdlBoneTransform parent;
  const float rotation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) parent.m[i][j] = rotation[i][j];
  parent.m[0][3] = 10;
  parent.m[1][3] = 20;
  parent.m[2][3] = 30;
  MdlBoneTransform child;
  for (int i = 0; i < 3; ++i) child.m[i][i] = 1;
  child.m[0][3] = 1;
  child.m[1][3] = 2;
  child.m[2][3] = 3;

  MdlBoneTransform c = MultiplyBoneTransforms(parent, child);
  EXPECT_FLOAT_EQ(10 - 2, c.m[0][3]);
  EXPECT_FLOAT_EQ(20 + 1, c.m[1][3]);
  EXPECT_FLOAT_EQ(30 + 3, c.m[2][3]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(rotation[i][j], c.m[i][j]);
}

}  // namespace

namespace {

// Units in the last place between two doubles of the same sign.
int64_t UlpsApart(double a, double b) {
  int64_t ia, ib;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return ia > ib ? ia - ib : ib - ia;
}

}  // namespace

// The blend's own sine stays within one unit in the last place of the shared
// sine over [-pi, pi], on both sides of each range it reduces to, and hands
// every other argument to it. (Not the C library's: on 32-bit x86 it
// computes on the x87 unit, whose precision the runs vary.)
TEST(MdlBoneMath, SineFollowsTheSharedSine) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi);
  int64_t differing = 0;
  constexpr int kDraws = 200000;
  for (int i = 0; i < kDraws; ++i) {
    // Every second draw scaled down, so that small angles are as common.
    const double x = i % 2 ? angle(random) : std::ldexp(angle(random), -static_cast<int>(random() % 60));
    const double expected = orvek_math::Sin(x);
    const double got = MdlSine(x);
    ASSERT_EQ(std::signbit(expected), std::signbit(got)) << x;
    ASSERT_LE(UlpsApart(expected, got), 1) << std::hexfloat << x;
    differing += expected != got;
  }
  EXPECT_LT(differing, kDraws / 20) << "nearly every sine is the shared one";
  const double pi = std::numbers::pi;
  for (double edge : {pi / 4, 3 * pi / 4, pi / 2, pi, 1e-9, 1e-300}) {
    for (double x : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 4.0), -edge}) {
      if (std::fabs(x) > pi) continue;
      EXPECT_LE(UlpsApart(orvek_math::Sin(x), MdlSine(x)), 1) << std::hexfloat << x;
    }
  }
  EXPECT_EQ(0.0, MdlSine(0.0));
  EXPECT_TRUE(std::signbit(MdlSine(-0.0)));
  for (double outside : {std::nextafter(pi, 4.0), 4.0, -7.5, 1e10}) EXPECT_EQ(orvek_math::Sin(outside), MdlSine(outside));
  EXPECT_TRUE(std::isnan(MdlSine(std::nan(""))));
  EXPECT_TRUE(std::isnan(MdlSine(INFINITY)));
}

// Two blend weights made side by side are the single sines' divided, bit for
// bit, near zero (one kernel for both) and elsewhere.
TEST(MdlBoneMath, PairedSinesAreTheSinglesBitForBit) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> angle(-std::numbers::pi, std::numbers::pi);
  std::uniform_real_distribution<double> divisor(0.01, 1.0);
  for (int i = 0; i < 100000; ++i) {
    const double x0 = i % 3 ? angle(random) / 8 : angle(random);
    const double x1 = i % 5 ? angle(random) / 8 : angle(random) * 2;
    const double d = divisor(random);
    double w0, w1;
    MdlSinesOver(x0, x1, d, &w0, &w1);
    ASSERT_EQ(MdlSine(x0) / d, w0) << std::hexfloat << x0;
    ASSERT_EQ(MdlSine(x1) / d, w1) << std::hexfloat << x1;
  }
}

// Two rotations from random Euler angles, the second's up to spread times a
// full turn from the first's about each axis.
std::pair<MdlQuaternion, MdlQuaternion> TurnsApart(std::mt19937_64& random,
                                                   std::uniform_real_distribution<float>& turn, float spread) {
  const float first[3] = {turn(random), turn(random), turn(random)};
  float second[3];
  for (int j = 0; j < 3; ++j) second[j] = first[j] + spread * turn(random);
  return {EulerToQuaternion(first), EulerToQuaternion(second)};
}

// A run of samples blended two at a time is each sample's single blend, bit
// for bit, for runs of every length (odd ones end in a single blend), short
// and long arcs and the nearly equal and opposite ends.
TEST(MdlBoneMath, RunBlendsAreTheSingleBlendsBitForBit) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> turn(-kPi, kPi);
  for (int i = 0; i < 20000; ++i) {
    auto [p, q] = TurnsApart(random, turn, i % 3 == 0 ? 1.0f : 0.05f);
    if (i % 50 == 1) q = p;
    if (i % 50 == 2) q = MdlQuaternion{-p.y, p.x, -p.w, p.z};  // a half turn away
    const MdlBlend blend = PrepareBlend(p, q);
    const int count = 1 + i % 16;
    float t[16];
    for (int j = 0; j < count; ++j) t[j] = i % 5 ? static_cast<float>(j) * 0.0625f : unit(random);
    MdlQuaternion run[16];
    BlendRun(blend, t, count, run);
    for (int j = 0; j < count; ++j) {
      const MdlQuaternion single = BlendAt(blend, t[j]);
      ASSERT_EQ(0, std::memcmp(&single, &run[j], sizeof single)) << i << " sample " << j << " of " << count;
    }
  }
}

// Two samples blended together are each the single blend, bit for bit, over
// small and large arcs and the nearly equal and opposite ends.
TEST(MdlBoneMath, PairedBlendsAreTheSingleBlendsBitForBit) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> turn(-kPi, kPi);
  for (int i = 0; i < 20000; ++i) {
    auto [p, q] = TurnsApart(random, turn, i % 4 == 0 ? 1.0f : 0.05f);
    if (i % 50 == 1) q = p;
    if (i % 50 == 2) q = MdlQuaternion{-p.x, -p.y, -p.z, -p.w};
    if (i % 50 == 3) q = MdlQuaternion{-p.y, p.x, -p.w, p.z};  // a half turn away
    const MdlBlend blend = PrepareBlend(p, q);
    const float t0 = unit(random), t1 = i % 7 ? unit(random) : 0.0f;
    MdlQuaternion a, b;
    BlendPairAt(blend, t0, t1, &a, &b);
    const MdlQuaternion single[2] = {BlendAt(blend, t0), BlendAt(blend, t1)};
    ASSERT_EQ(0, std::memcmp(&single[0], &a, sizeof a)) << i;
    ASSERT_EQ(0, std::memcmp(&single[1], &b, sizeof b)) << i;
  }
}
