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
    ASSERT_TRUE(DecodeMdlChannel(file.View(), 0, 0, c.frame, &values));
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
    ChannelBytes file({{3, c.channel}});
    MdlChannelValues values;
    EXPECT_FALSE(DecodeMdlChannel(file.View(), 0, 3, c.frame, &values)) << c.what;
  }
  ChannelBytes unanimated({});
  MdlChannelValues values;
  EXPECT_FALSE(DecodeMdlChannel(unanimated.View(), 0, 0, 0, &values));
  // A header that itself lies past the file.
  std::vector<uint8_t> cut = {12, 0};
  cut.resize(12, 0);
  EXPECT_FALSE(DecodeMdlChannel(MdlBytes{cut.data(), cut.size()}, 0, 0, 0, &values));
}

TEST(MdlChannels, FindRunCountsFramesAcrossRuns) {
  Channel channel = Channel().Run(2, {1, 2}).Run(1, {3}).Run(4, {4});
  std::vector<uint8_t> bytes(2 * channel.slots.size());
  std::memcpy(bytes.data(), channel.slots.data(), bytes.size());
  MdlBytes file{bytes.data(), bytes.size()};
  struct Case {
    int frame;
    int64_t start;
    int k;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 6, 0}, {3, 10, 0}, {6, 10, 3}};
  for (const Case& c : cases) {
    MdlRun run;
    ASSERT_TRUE(FindMdlRun(file, 0, c.frame, &run)) << c.frame;
    EXPECT_EQ(c.start, run.start) << c.frame;
    EXPECT_EQ(c.k, run.k) << c.frame;
  }
  MdlRun run;
  EXPECT_FALSE(FindMdlRun(file, 0, 7, &run));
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
    SampleBonePosition(file.View(), c.frame, c.fraction, bone, 0, position);
    EXPECT_FLOAT_EQ(c.x, position[0]) << c.frame;
    EXPECT_FLOAT_EQ(-3, position[1]) << "an unanimated channel keeps its default";
    EXPECT_FLOAT_EQ(0, position[2]);
  }
}

TEST(MdlChannels, RotationsBlendUnlessNearlyEqual) {
  MdlBoneRecord bone;
  bone.scale[3] = 0.01f;
  ChannelBytes moving({{3, HeldThenMoving()}});
  MdlQuaternion q = SampleBoneRotation(moving.View(), 4, 0.5f, bone, 0);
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
  MdlQuaternion held = SampleBoneRotation(small.View(), 0, 0.5f, fine, 0);
  MdlQuaternion expected = EulerToQuaternion(zero);
  EXPECT_EQ(expected.x, held.x);
  EXPECT_EQ(expected.y, held.y);
  EXPECT_EQ(expected.z, held.z);
  EXPECT_EQ(expected.w, held.w);
}

}  // namespace
