// The cost bound of a file: its floor, no wrap for counts a file can hold,
// and a refusal that stays and says what went past the bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <convert/input_cost_budget.h>

namespace {

TEST(InputCostBudget, BoundIsTheFloorOrTheFilesBytesTimesTheFactor) {
  struct Case {
    uint64_t inputBytes;
    uint64_t bound;
  } cases[] = {
      {0, kInputCostFloorBytes},
      {kInputCostFloorBytes / kInputCostPerByte, kInputCostFloorBytes},
      {uint64_t{1} << 20, uint64_t{128} << 20},
      {UINT64_MAX / 2, UINT64_MAX},  // the product would wrap
  };
  for (const Case& c : cases) EXPECT_EQ(InputCostBound(c.inputBytes), c.bound) << c.inputBytes;
}

TEST(InputCostBudget, ChargesUpToTheBoundAndNoFurther) {
  InputCostBudget budget(0);
  EXPECT_TRUE(budget.Charge(kInputCostFloorBytes / 64, 64, "records"));
  EXPECT_EQ(budget.Left(), 0u);
  EXPECT_TRUE(budget.Charge(5, 0, "nothing")) << "what costs nothing fits any budget";
  EXPECT_FALSE(budget.Charge(1, 1, "one byte more"));
  EXPECT_TRUE(budget.Refused());
}

TEST(InputCostBudget, CountsWhoseProductWrapsAreRefusedAndTheRefusalStays) {
  InputCostBudget budget(1000);
  // 2^33 x 2^31 wraps to 0 in 64 bits.
  EXPECT_FALSE(budget.Charge(uint64_t{1} << 33, uint64_t{1} << 31, "strip vertices"));
  EXPECT_EQ(budget.Left(), budget.Limit()) << "a refused charge takes nothing";
  EXPECT_FALSE(budget.Charge(1, 1, "textures")) << "nothing is charged after a refusal";
  const std::string refusal = budget.Refusal();
  EXPECT_NE(refusal.find("strip vertices"), std::string::npos) << refusal;
  EXPECT_EQ(refusal.find("textures"), std::string::npos) << "the first refusal is the one named: " << refusal;
  EXPECT_NE(refusal.find(std::to_string(budget.Limit())), std::string::npos) << refusal;
  EXPECT_TRUE(InputCostBudget(1000).Refusal().empty());
}

TEST(InputCostBudget, TheLibraryKeepsTheLastRefusalUntilCleared) {
  InputCostBudget budget(0);
  budget.Charge(UINT64_MAX, 2, "surface shaders");
  NoteCostRefusal(budget);
  EXPECT_NE(std::string(LastCostRefusal()).find("surface shaders"), std::string::npos);
  ClearCostRefusal();
  EXPECT_STREQ(LastCostRefusal(), "");
}

}  // namespace
