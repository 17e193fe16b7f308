/*
 * Tests the MDL sequence sampler and bone posing on models built by the test writer.
 * MdlSampleCount gives ten samples per frame, not counting the last frame. SampleMdlSequence fills
 * an MdlSampleStore with one matrix per bone per sample, cut at 2000 samples. Each sample must
 * match, bit for bit, what PoseMdlBones and MdlBoneMatrix give at the same float time built from
 * repeated tenths. The pose tests cover parent chains, parents that are not earlier bones, bones
 * without channels, groups other than 0, the group data offset and broken run headers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "mdl_layout_check.h"
#include "mdl_pose.h"
#include "mdl_sampling.h"
#include "mdl_writer.h"

namespace {

using mdl_test::Bone;
using mdl_test::Layout;
using mdl_test::PutInt32;
using mdl_test::Channel;
using mdl_test::Model;

// Wraps the vector's bytes without copying them. The vector must outlive the view.
MdlBytes View(const std::vector<uint8_t>& bytes) { return MdlBytes{bytes.data(), bytes.size()}; }

// Sample k's frame position: k additions of a tenth in single precision.
float AccumulatedTime(int k) {
  // Rounding builds up over repeated additions: k = 10 gives 1.0000001 and k = 30 gives 2.9999993,
  // not 1 and 3.
  float t = 0.0f;
  for (int i = 0; i < k; ++i) t = t + 0.1f;
  return t;
}

// Compares bits, so -0.0 and 0.0 differ and any rounding difference fails.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MdlSampling, TenSamplesPerFrameWithoutTheLastFrame) {
  // Zero or one frame gives no samples, and otherwise the count is (frames - 1) * 10. For example,
  // 3 frames give 20. This count has no cap: 202 frames give 2010 here, and only the store cuts
  // the number to 2000.
  const std::pair<int32_t, int64_t> cases[] = {{-4, 0}, {0, 0}, {1, 0}, {2, 10}, {3, 20}, {201, 2000}, {202, 2010}};
  for (auto [frames, samples] : cases) EXPECT_EQ(samples, MdlSampleCount(frames)) << frames;
}

// Bone 0 moves along x through 0, 10, 20 over three frames; bone 1 hangs
// one unit further along x.
Model MovingModel() {
  Model model;
  model.frameCount = 3;
  model.bones.resize(2);
  // Channel 0 is position x, with one run of three values, one per frame.
  model.bones[0].channels[0] = Channel().Run(3, {0, 10, 20});
  model.bones[1].parent = 0;
  model.bones[1].value = {1, 0, 0, 0, 0, 0};
  return model;
}

TEST(MdlSampling, SamplesHoldEveryBoneAtItsTenthOfAFrame) {
  std::vector<uint8_t> bytes = MovingModel().Build();
  MdlSampleStore store;
  // Three frames give 20 samples, and two bones give 40 matrices.
  ASSERT_EQ(20, SampleMdlSequence(View(bytes), &store));
  EXPECT_EQ(2u, store.matricesPerSample);
  EXPECT_EQ(40u, store.capacity) << "the store holds what the model samples";
  const std::pair<int, float> cases[] = {{0, 0.0f}, {5, 5.0f}, {10, 10.0f}, {15, 15.0f}, {19, 19.0f}};
  for (auto [sample, x] : cases) {
    const D3DMATRIX* matrices = store.Sample(sample);
    // Translation is in m[0][3]. Sample 5 is time 0.5, halfway between 0 and 10, which gives 5.
    // Bone 1 adds its own offset of 1.
    EXPECT_NEAR(x, matrices[0].m[0][3], 1e-4f) << sample;
    EXPECT_NEAR(x + 1, matrices[1].m[0][3], 1e-4f) << sample;
    for (const D3DMATRIX* m : {&matrices[0], &matrices[1]}) {
      // No channel rotates, so the 3 x 3 part stays the identity and the bottom row stays 0 0 0 1.
      EXPECT_EQ(1.0f, m->m[0][0]);
      EXPECT_EQ(1.0f, m->m[1][1]);
      EXPECT_EQ(1.0f, m->m[2][2]);
      EXPECT_EQ(0.0f, m->m[3][0]);
      EXPECT_EQ(0.0f, m->m[3][1]);
      EXPECT_EQ(0.0f, m->m[3][2]);
      EXPECT_EQ(1.0f, m->m[3][3]);
    }
  }
}

// The sampler's own frame positions, seen through a channel that jumps: 20
// held through frame 2, then 100 at frame 3. Sample 30 lies just before
// frame 3 and sample 10 just after frame 1.
TEST(MdlSampling, SamplesArePosedAtTheAccumulatedTimes) {
  Model model;
  model.frameCount = 5;
  model.bones.resize(1);
  // Two runs give the per-frame values 0, 10, 20, 100 and 200.
  model.bones[0].channels[0] = Channel().Run(3, {0, 10, 20}).Run(2, {100, 200});
  std::vector<uint8_t> bytes = model.Build();
  MdlSampleStore store;
  ASSERT_EQ(40, SampleMdlSequence(View(bytes), &store));
  // Sample 31 is close to time 3.1, so 100 plus a tenth of the step to 200, about 110.
  EXPECT_EQ(20.0f, store.Sample(30)[0].m[0][3]) << "frame 2, not frame 3";
  EXPECT_NEAR(110.0f, store.Sample(31)[0].m[0][3], 1e-3f) << "frame 3 and about a tenth";
  // Time 1.0000001 lies a little past frame 1, so x lies a little above 10.
  const float sample10 = store.Sample(10)[0].m[0][3];
  EXPECT_GT(sample10, 10.0f) << "frame 1 and a fraction of about 1.2e-7";
  EXPECT_LT(sample10, 10.00001f);
  // Samples 10 and 30 are the poses at 1.0000001 and 2.9999993, bit for bit.
  for (auto [sample, time] : {std::pair{0, 0.0f}, std::pair{10, 1.0000001f}, std::pair{30, 2.9999993f}}) {
    // Posing at exactly the accumulated float time must reproduce the stored matrix bit for bit.
    PoseMdlBones(View(bytes), time);
    EXPECT_TRUE(SameMatrix(MdlBoneMatrix(MdlPose().transforms[0]), store.Sample(sample)[0])) << sample;
  }
}

TEST(MdlSampling, LongSequencesAreCutAtTheSampleStore) {
  // Each of these lengths gives at least 2010 samples, and all of them are cut to 2000. Two bones
  // give a capacity of 4000.
  for (int32_t frames : {202, 221, 0x7FFFFFFF}) {
    Model model = MovingModel();
    model.frameCount = frames;
    std::vector<uint8_t> bytes = model.Build();
    MdlSampleStore store;
    EXPECT_EQ(2000, SampleMdlSequence(View(bytes), &store)) << frames;
    EXPECT_EQ(2000u * 2, store.capacity) << frames;
  }
}

TEST(MdlSampling, SingleFrameSequencesGiveNoSamples) {
  for (int32_t frames : {0, 1}) {
    Model model = MovingModel();
    model.frameCount = frames;
    std::vector<uint8_t> bytes = model.Build();
    MdlSampleStore store;
    // The matrices per sample are still set from the bone count, but no memory is taken.
    EXPECT_EQ(0, SampleMdlSequence(View(bytes), &store)) << frames;
    EXPECT_EQ(2u, store.matricesPerSample) << frames;
    EXPECT_EQ(nullptr, store.matrices) << frames << ": nothing to hold";
  }
}

TEST(MdlPose, ChildrenTakeTheirParentsTransform) {
  Model model;
  model.bones.resize(2);
  // The sixth value is rotation about z. A quarter turn gives m[0][1] = -1.
  model.bones[0].value = {10, 20, 30, 0, 0, std::numbers::pi_v<float> / 2};
  model.bones[1].parent = 0;
  model.bones[1].value = {1, 2, 3, 0, 0, 0};
  std::vector<uint8_t> bytes = model.Build();
  PoseMdlBones(View(bytes), 0.0f);

  const MdlBoneTransform& root = MdlPose().transforms[0];
  EXPECT_FLOAT_EQ(10, root.m[0][3]);
  EXPECT_FLOAT_EQ(20, root.m[1][3]);
  EXPECT_FLOAT_EQ(30, root.m[2][3]);
  EXPECT_NEAR(-1, root.m[0][1], 1e-6f);
  // The child's position is turned by the parent's rotation, then moved.
  const MdlBoneTransform& child = MdlPose().transforms[1];
  // The quarter turn maps the child's (1, 2, 3) to (-2, 1, 3), and adding the parent's (10, 20,
  // 30) gives (8, 21, 33).
  EXPECT_NEAR(10 - 2, child.m[0][3], 1e-5f);
  EXPECT_NEAR(20 + 1, child.m[1][3], 1e-5f);
  EXPECT_NEAR(30 + 3, child.m[2][3], 1e-5f);
  EXPECT_NEAR(-1, child.m[0][1], 1e-6f);
}

TEST(MdlPose, ParentsThatAreNotEarlierBonesPoseAsRoots) {
  // The parent values here are negative, the bone itself, a later bone and numbers past the bones.
  // Each leaves bone 1 at its own (1, 2, 3) with no rotation, ignoring bone 0's move and turn.
  for (int32_t parent : {-2, 1, 2, 127, 1000}) {
    Model model;
    model.bones.resize(3);
    model.bones[0].value = {50, 0, 0, 0, 0, 1.0f};
    model.bones[1].parent = parent;
    model.bones[1].value = {1, 2, 3, 0, 0, 0};
    std::vector<uint8_t> bytes = model.Build();
    PoseMdlBones(View(bytes), 0.0f);
    const MdlBoneTransform& bone = MdlPose().transforms[1];
    EXPECT_FLOAT_EQ(1, bone.m[0][3]) << parent;
    EXPECT_FLOAT_EQ(2, bone.m[1][3]) << parent;
    EXPECT_FLOAT_EQ(3, bone.m[2][3]) << parent;
    EXPECT_FLOAT_EQ(1, bone.m[0][0]) << parent;
  }
}

// Bone 1 is turned on three axes and has no channels, so every frame must match frame 0 exactly.
TEST(MdlPose, UnanimatedBonesKeepTheirDefaultPoseInEveryFrame) {
  Model model = MovingModel();
  model.bones[1].value = {4, 5, 6, 0.1f, 0.2f, 0.3f};
  model.bones[1].parent = -1;
  std::vector<uint8_t> bytes = model.Build();
  PoseMdlBones(View(bytes), 0.0f);
  const MdlBoneTransform first = MdlPose().transforms[1];
  for (float frame : {0.5f, 1.0f, 1.7f}) {
    PoseMdlBones(View(bytes), frame);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_EQ(first.m[i][j], MdlPose().transforms[1].m[i][j]) << frame;
  }
  EXPECT_FLOAT_EQ(4, first.m[0][3]);
}

TEST(MdlPose, SequencesOfOtherGroupsPoseAtTheDefault) {
  Layout layout;
  Model model = MovingModel();
  model.bones[0].value = {3, 0, 0, 0, 0, 0};
  std::vector<uint8_t> bytes = model.Build(&layout);
  // At frame 1 the channel gives 10, added to the default x of 3.
  PoseMdlBones(View(bytes), 1.0f);
  EXPECT_FLOAT_EQ(3 + 10, MdlPose().transforms[0].m[0][3]) << "group 0: the channel moves the bone";
  // Writes group number 1 into the sequence, so the channels are skipped and the bone keeps its
  // default 3.
  PutInt32(bytes, layout.sequence + 156, 1);
  PoseMdlBones(View(bytes), 1.0f);
  EXPECT_FLOAT_EQ(3, MdlPose().transforms[0].m[0][3]) << "the records of group 1 are not in this file";
}

// The animation offset counts from the group's data offset, not from the
// start of the file.
TEST(MdlPose, AnimationRecordsStartAtTheGroupDataOffset) {
  Layout layout;
  Model model = MovingModel();
  model.bones[0].value = {3, 0, 0, 0, 0, 0};
  std::vector<uint8_t> bytes = model.Build(&layout);
  // The group data offset of 24 and the animation offset lowered by 24 add up to the same records.
  PutInt32(bytes, layout.group + 100, 24);
  PutInt32(bytes, layout.sequence + 124, static_cast<int32_t>(layout.animation - 24));
  PoseMdlBones(View(bytes), 1.0f);
  EXPECT_FLOAT_EQ(3 + 10, MdlPose().transforms[0].m[0][3]);
  // Bone 1 sits one unit further along x than bone 0.
  EXPECT_FLOAT_EQ(3 + 10 + 1, MdlPose().transforms[1].m[0][3]);
}

TEST(MdlPose, BrokenStreamsPoseAtTheDefault) {
  Model model;
  model.frameCount = 4;
  model.bones.resize(1);
  model.bones[0].value = {7, 0, 0, 0, 0, 0};
  // The header says one valid value within a total of 0, which the poser must refuse without
  // reading 99.
  model.bones[0].channels[0] = Channel().RawRun(1, 0, {99});
  std::vector<uint8_t> bytes = model.Build();
  PoseMdlBones(View(bytes), 2.5f);
  EXPECT_FLOAT_EQ(7, MdlPose().transforms[0].m[0][3]);
}

}  // namespace

// The sequence sampler decodes the channels once per pair of frames; every
// sample must still be the pose of its own time, bit for bit, also for a
// model of the same size sampled right after another whose samples all lie
// in the same first frame.
TEST(MdlSampling, EverySampleIsThePoseOfItsTime) {
  // Scales on the rotation channels turn small integer steps into angles: 40 * 0.01 gives 0.4 and
  // 900 * 0.004 gives 3.6. Other runs change length partway through.
  auto turning = [](int16_t step, float scale, int32_t frames) {
    Model model;
    model.frameCount = frames;
    model.bones.resize(3);
    model.bones[0].scale = {1, 1, 1, scale, scale, scale};
    model.bones[0].channels[0] = Channel().Run(2, {0, 7}).Run(4, {3, -5, 9, 2});
    model.bones[0].channels[3] = Channel().Run(6, {0, step, 0, static_cast<int16_t>(-step), 0, step});
    model.bones[0].channels[5] = Channel().Run(3, {0, 300}).Run(3, {-300, 0, 150});  // nearly opposite turns
    model.bones[1].parent = 0;
    model.bones[1].value = {1, 0, 0, 0, 0.5f, 0};
    model.bones[1].channels[4] = Channel().Run(6, {step, step, 0, 0, step, 0});
    model.bones[2].parent = 1;
    model.bones[2].channels[2] = Channel().Run(6, {1, 2, 3, 4, 5, 6});
    return model;
  };
  // One store for all three, as a converter held loaded samples model
  // after model.
  MdlSampleStore store;
  // Six frames give 50 samples. The two-frame models give 10 samples each, all within the first
  // frame. The last model matches the one before it in bone count and sample count.
  for (const Model& model : {turning(40, 0.01f, 6), turning(40, 0.01f, 2), turning(900, 0.004f, 2)}) {
    const std::vector<uint8_t> bytes = model.Build();
    const int samples = SampleMdlSequence(View(bytes), &store);
    // Checks the count before the copy below relies on it.
    ASSERT_EQ((model.frameCount - 1) * 10, samples);
    // Copies all samples * 3 matrices first, three bones to a sample, taken in order from sample
    // 0.
    std::vector<D3DMATRIX> sampled(store.Sample(0), store.Sample(0) + samples * 3);
    for (int k = 0; k < samples; ++k) {
      // Each sample is compared with a pose at its own accumulated time, not at k / 10.
      PoseMdlBones(View(bytes), AccumulatedTime(k));
      for (int b = 0; b < 3; ++b) {
        const D3DMATRIX posed = MdlBoneMatrix(MdlPose().transforms[b]);
        EXPECT_EQ(0, std::memcmp(&posed, &sampled[static_cast<size_t>(k) * 3 + b], sizeof posed))
            << "sample " << k << ", bone " << b;
      }
    }
  }
}
