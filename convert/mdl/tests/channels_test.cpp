#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mdl_channels.h"
#include "mdl_writer.h"

namespace {

using mdl_test::Channel;

// One animation record at offset 0 with the given channels behind it.
struct ChannelBytes {
  std::vector<uint8_t> bytes;
  explicit ChannelBytes(const std::vector<std::pair<int, Channel>>& channels) {
    bytes.assign(12, 0);
    for (const auto& [index, channel] : channels) {
      uint16_t offset = static_cast<uint16_t>(bytes.size());
      std::memcpy(bytes.data() + 2 * index, &offset, 2);
      size_t at = bytes.size();
      bytes.resize(at + 2 * channel.slots.size());
      std::memcpy(bytes.data() + at, channel.slots.data(), 2 * channel.slots.size());
    }
  }
  MdlBytes View() const { return MdlBytes{bytes.data(), bytes.size()}; }
};

// A run of total 5 that holds 7, then a run of 20, 30, 40.
Channel HeldThenMoving() { return Channel().Run(5, {7}).Run(3, {20, 30, 40}); }

// Bone span of frame f for the bone whose animation record starts at offset 0.
MdlBoneSpan SpanAt(const MdlBytes& file, int f, const MdlBoneRecord& bone = MdlBoneRecord{}) {
  MdlEulerCache cache;
  return PrepareBoneSpan(file, f, bone, 0, &cache);
}

// The raw values a position channel (0 to 2) decodes to at frame f; false
// when the channel keeps its default.
bool DecodedPosition(const MdlBytes& file, int channel, int f, MdlChannelValues* values) {
  const MdlBoneSpan span = SpanAt(file, f);
  *values = span.position[channel];
  return span.positionDecoded[channel];
}

MdlQuaternion RotationAt(const MdlBytes& file, int f, float s, const MdlBoneRecord& bone) {
  return BoneRotationAt(SpanAt(file, f, bone), s);
}

TEST(MdlChannels, RunsDecodeFrameByFrame) {
  ChannelBytes file({{0, HeldThenMoving()}});
  struct Case {
    int frame;
    float first, second;
    bool blends;
  } cases[] = {
      {0, 7, 7, false}, {1, 7, 7, false}, {3, 7, 7, false},
      {4, 7, 20, true},    // the run's last frame moves toward the next run
      {5, 20, 30, true}, {6, 30, 40, true},
      {7, 40, 40, false},  // the value after the stream lies past the file: held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    MdlChannelValues values;
    ASSERT_TRUE(DecodedPosition(file.View(), 0, c.frame, &values));
    EXPECT_EQ(c.first, values.first);
    EXPECT_EQ(c.second, values.second);
    EXPECT_EQ(c.blends, values.positionBlends);
  }
}

TEST(MdlChannels, StreamsThatCannotReachTheFrameAreNotDecoded) {
  struct Case {
    const char* what;
    Channel channel;
    int frame;
  } cases[] = {
      {"past the last run", HeldThenMoving(), 8},
      {"a run of total 0", Channel().RawRun(1, 0, {5}), 0},
      {"a total-0 run after a good one", Channel().Run(2, {1, 2}).RawRun(0, 0, {}), 3},
      {"values past the file", Channel().RawRun(4, 4, {1}), 2},
  };
  for (const Case& c : cases) {
    for (int channel = 0; channel < 3; ++channel) {
      ChannelBytes file({{channel, c.channel}});
      MdlChannelValues values;
      EXPECT_FALSE(DecodedPosition(file.View(), channel, c.frame, &values)) << c.what << ", channel " << channel;
    }
  }
  ChannelBytes unanimated({});
  MdlChannelValues values;
  EXPECT_FALSE(DecodedPosition(unanimated.View(), 0, 0, &values));
  // A header that itself lies past the file.
  std::vector<uint8_t> cut = {12, 0};
  cut.resize(12, 0);
  EXPECT_FALSE(DecodedPosition(MdlBytes{cut.data(), cut.size()}, 0, 0, &values));
}

// Frames count on across runs of different totals: each frame reaches its
// run and its place in it, which decide both values and whether a position
// moves (only towards a value of the same run, or from a run's last frame).
TEST(MdlChannels, FramesCountAcrossRuns) {
  ChannelBytes file({{1, Channel().Run(2, {1, 2}).Run(1, {3}).Run(4, {4})}});
  struct Case {
    float first, second;
    bool blends;
  } cases[] = {
      {1, 2, true},   // run 1, k 0
      {2, 3, false},  // run 1's last frame: the next run's first value, a rotation's end only
      {3, 4, false},  // run 2, k 0 (its last)
      {4, 4, false},  // run 3, k 0 to 2: held
      {4, 4, false},
      {4, 4, false},
      {4, 4, true},   // run 3's last frame; the next value lies past the file
  };
  for (int frame = 0; frame < 7; ++frame) {
    SCOPED_TRACE(frame);
    MdlChannelValues values;
    ASSERT_TRUE(DecodedPosition(file.View(), 1, frame, &values));
    EXPECT_EQ(cases[frame].first, values.first);
    EXPECT_EQ(cases[frame].second, values.second);
    EXPECT_EQ(cases[frame].blends, values.positionBlends);
  }
  MdlChannelValues values;
  EXPECT_FALSE(DecodedPosition(file.View(), 1, 7, &values)) << "past the last run";
}

TEST(MdlChannels, PositionsInterpolateOnlyWhereTheRuleSays) {
  ChannelBytes file({{0, HeldThenMoving()}});
  MdlBoneRecord bone;
  bone.value[0] = 100;
  bone.value[1] = -3;
  bone.scale[0] = 2;
  struct Case {
    int frame;
    float fraction;
    float x;
  } cases[] = {
      {2, 0.9f, 100 + 7 * 2},                       // held, whatever the fraction
      {4, 0.25f, 100 + (7 * 0.75f + 20 * 0.25f) * 2},
      {5, 0.5f, 100 + (20 * 0.5f + 30 * 0.5f) * 2},
      {7, 0.5f, 100 + 40 * 2},
      {9, 0.5f, 100},                               // past the stream: the default
  };
  for (const Case& c : cases) {
    float position[3];
    BonePositionAt(SpanAt(file.View(), c.frame, bone), c.fraction, bone, position);
    EXPECT_FLOAT_EQ(c.x, position[0]) << c.frame;
    EXPECT_FLOAT_EQ(-3, position[1]) << "an unanimated channel keeps its default";
    EXPECT_FLOAT_EQ(0, position[2]);
  }
}

TEST(MdlChannels, RotationsBlendUnlessNearlyEqual) {
  MdlBoneRecord bone;
  bone.scale[3] = 0.01f;
  ChannelBytes moving({{3, HeldThenMoving()}});
  MdlQuaternion q = RotationAt(moving.View(), 4, 0.5f, bone);
  const float halfway = (0.07f + 0.2f) / 2;
  EXPECT_NEAR(std::sin(halfway / 2), q.x, 1e-5f);
  EXPECT_NEAR(std::cos(halfway / 2), q.w, 1e-5f);
  EXPECT_FLOAT_EQ(0, q.y);

  // Steps of 0.0005 radians on every axis: frame f's own angles are used.
  MdlBoneRecord fine;
  for (int j = 3; j < 6; ++j) fine.scale[j] = 0.0005f;
  Channel step = Channel().Run(2, {0, 1});
  ChannelBytes small({{3, step}, {4, step}, {5, step}});
  const float zero[3] = {0, 0, 0};
  MdlQuaternion held = RotationAt(small.View(), 0, 0.5f, fine);
  MdlQuaternion expected = EulerToQuaternion(zero);
  EXPECT_EQ(expected.x, held.x);
  EXPECT_EQ(expected.y, held.y);
  EXPECT_EQ(expected.z, held.z);
  EXPECT_EQ(expected.w, held.w);
}

}  // namespace
