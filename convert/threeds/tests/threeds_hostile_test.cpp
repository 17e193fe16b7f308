// Scenes made to cost more than their size: what they cost stays in
// proportion to it.
#include <gtest/gtest.h>

#include <ctime>

#include "threeds_conversion.h"
#include "threeds_hostile_scenes.h"
#include "threeds_to_x.h"
#include "x_text_buffer.h"

namespace {

using namespace fixture;

double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Parents that go round a loop of dummies lead to no object: the objects
// under them stand as if they had no parent, and finding that out walks
// each node once, not once per object round the loop.
TEST(ThreedsHostile, ParentLoopsLeadToNoParentInTimeOfTheirSize) {
  struct Case {
    int objects;
    uint32_t emptyNodes;
  };
  for (const Case& c : {Case{6, 3}, Case{5000, 200000}}) {
    SCOPED_TRACE(c.objects);
    double start = ProcessorSeconds();
    const ConversionRun open = ConvertBytes(ParentLoopScene(c.objects, c.emptyNodes, false));
    const double openSeconds = ProcessorSeconds() - start;
    start = ProcessorSeconds();
    const ConversionRun loop = ConvertBytes(ParentLoopScene(c.objects, c.emptyNodes, true));
    const double loopSeconds = ProcessorSeconds() - start;
    ASSERT_EQ(open.result, kThreedsToXDone);
    ASSERT_EQ(loop.result, kThreedsToXDone);
    EXPECT_EQ(loop.text, open.text);
    // Round the loop once per object would be a billion steps here.
    EXPECT_LT(loopSeconds, 3 * openSeconds + 0.5) << openSeconds;
  }
}

// Node chunks with nothing in them still each write an animation into the
// text: more than the text holds are refused after the hierarchy pass,
// before any track is made.
TEST(ThreedsHostile, MoreEmptyNodesThanTheTextHoldsAreRefused) {
  const uint32_t tooMany = static_cast<uint32_t>(kXTextCapacity / 29 + 1);
  for (uint32_t count : {uint32_t{1000}, tooMany}) {
    const ConversionRun run = ConvertBytes(EmptyNodeFlood(count));
    EXPECT_EQ(run.result, count == tooMany ? kThreedsToXTooLarge : kThreedsToXDone) << count;
    EXPECT_EQ(run.targetWritten, count != tooMany) << count;
  }
}

}  // namespace
