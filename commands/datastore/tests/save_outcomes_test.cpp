// The table the Windows program checks under Wine, checked here over the
// layer: the same outcomes on both systems.
#include <gtest/gtest.h>

#include "save_outcomes.h"
#include "store_test_support.h"

namespace {

class OutcomeTableTest : public store_test::ScratchFolder {};

void ExpectHeld(const OutcomeChecks& checks) {
  EXPECT_FALSE(checks.empty());
  for (const OutcomeCheck& check : checks) EXPECT_TRUE(check.held) << check.name << ": " << check.detail;
}

TEST_F(OutcomeTableTest, SavesLeaveATextWholeUnderTheNameAfterEveryDocumentedFailure) {
  ExpectHeld(CheckSaveOutcomes(dir_));
}

TEST_F(OutcomeTableTest, CachedStoresReadBytesAndWriteThisSystemsLineEnds) { ExpectHeld(CheckCachedStoreOutcomes(dir_)); }

TEST_F(OutcomeTableTest, IniStoresWriteOnlyTextsThatReadBack) { ExpectHeld(CheckIniStoreOutcomes(dir_)); }

}  // namespace
