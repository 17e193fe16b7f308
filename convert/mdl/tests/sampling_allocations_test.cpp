// Sampling and posing work in fixed arrays: they allocate nothing. Its own
// program, since it counts every operator new of the process.
#include <gtest/gtest.h>

#include <allocation_counter.h>

#include "fixture_models.h"
#include "mdl_pose.h"
#include "mdl_sampling.h"

namespace {

TEST(MdlSamplingAllocations, SamplingAModelAllocatesNothing) {
  mdl_test::Model model = mdl_test::GoodModel();
  model.frameCount = 201;  // the whole store: 2000 samples
  model.bones.resize(128);
  const std::vector<uint8_t> bytes = model.Build();
  const MdlBytes file{bytes.data(), bytes.size()};

  allocation_counter::Scope scope;
  const int samples = SampleMdlSequence(file);
  PoseBonesAtFrame(0.0f);
  PoseMdlBones(file, 1.5f);
  EXPECT_EQ(2000, samples);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_GT(allocation_counter::Allocations(), 0u) << "the counter sees the fixture's own allocations";
}

}  // namespace
