// Sampling and posing work in fixed arrays and a store made to the model's
// size: once the store is there they allocate nothing. Its own program,
// since it counts every operator new of the process.
#include <gtest/gtest.h>

#include <allocation_counter.h>

#include "fixture_models.h"
#include "mdl_pose.h"
#include "mdl_sampling.h"

namespace {

TEST(MdlSamplingAllocations, SamplingAModelAllocatesNothingOnceItsStoreIsThere) {
  mdl_test::Model model = mdl_test::GoodModel();
  model.frameCount = 201;  // the most samples: 2000
  model.bones.resize(128);
  const std::vector<uint8_t> bytes = model.Build();
  const MdlBytes file{bytes.data(), bytes.size()};
  mdl_test::Model shorter = mdl_test::GoodModel();
  shorter.frameCount = 40;
  shorter.bones.resize(100);
  const std::vector<uint8_t> shorterBytes = shorter.Build();

  MdlSampleStore store;
  {
    allocation_counter::Scope scope;
    SizeMdlSampleStore(file, &store);
    EXPECT_EQ(scope.Count(), 1u) << "the store is one block";
  }
  EXPECT_EQ(2000u * 128, store.capacity);

  allocation_counter::Scope scope;
  EXPECT_EQ(2000, SampleMdlSequence(file, &store));
  EXPECT_EQ(390, SampleMdlSequence(MdlBytes{shorterBytes.data(), shorterBytes.size()}, &store))
      << "a smaller model in the same store";
  PoseBonesAtFrame(0.0f);
  PoseMdlBones(file, 1.5f);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_GT(allocation_counter::Allocations(), 0u) << "the counter sees the fixture's own allocations";
}

}  // namespace
