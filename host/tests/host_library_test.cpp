// Finding runtime libraries by name and binding their functions lazily.
#include <gtest/gtest.h>

#include <host/host_library.h>
#include <host/lazy_host_function.h>
#include <host/received_core_data.h>
#include <platform_testing.h>
#include <runtime/core_block.h>

namespace {

// ProbeOnly loads only under its third name, so each of the three names is tried once and the
// module is loaded once.
TEST(HostLibrary, FindsALibraryOnlyAtItsThirdAttempt) {
  {
    HostLibrary lib("ProbeOnly");
    ASSERT_NE(lib.Handle(), nullptr);
    EXPECT_EQ(platform::LoadAttemptCount("ProbeOnly"), 1u);
    EXPECT_EQ(platform::LoadAttemptCount("OrvekProbeOnly"), 1u);
    EXPECT_EQ(platform::LoadAttemptCount("OrvekProbeOnlyDebug"), 1u);
    EXPECT_EQ(platform::ModuleLoadCount("OrvekProbeOnlyDebug.dll"), 1u);
  }
  // The destructor's FreeLibrary brings the load count back to zero.
  EXPECT_EQ(platform::ModuleLoadCount("OrvekProbeOnlyDebug.dll"), 0u) << "released at destruction";
}

TEST(HostLibrary, NoneOfTheThreeNamesGivesANullHandle) {
  // The suffix is appended after the whole name, so the third name tried ends in ".dllDebug".
  HostLibrary lib("NoSuchRuntimePart.dll");
  EXPECT_EQ(lib.Handle(), nullptr);
  EXPECT_EQ(platform::LoadAttemptCount("NoSuchRuntimePart.dll"), 1u);
  EXPECT_EQ(platform::LoadAttemptCount("OrvekNoSuchRuntimePart.dll"), 1u);
  EXPECT_EQ(platform::LoadAttemptCount("OrvekNoSuchRuntimePart.dllDebug"), 1u);
}

// Two calls, one GetProcAddress lookup: the address is cached by the first bind.
TEST(LazyHostFunction, LooksItsFunctionUpOnceOverTwoCalls) {
  HostLibrary lib("ProbeOnly");
  LazyHostFunction<int32_t(int32_t)> twice(HostModuleSource::FromLibrary(lib), "?Twice@@YAHH@Z");
  // Reset here so that only this test's lookups are counted.
  platform::ResetProcLookupCounts();
  EXPECT_EQ(twice(4), 8);
  EXPECT_EQ(twice(5), 10);
  EXPECT_EQ(platform::ProcLookupCount("?Twice@@YAHH@Z"), 1u);
}

TEST(LazyHostFunction, MissingModuleOrExportGivesTheNeutralResultAndBindsLater) {
  // With no block stored the core field cannot be read, so the call returns int32_t{}, which is 0.
  StoreCoreData(nullptr);
  LazyHostFunction<int32_t(int32_t)> viaCore(HostModuleSource::FromCoreField(core_data::kImageModule),
                                             "?Twice@@YAHH@Z");
  EXPECT_EQ(viaCore(4), 0) << "no core data block yet";
  EXPECT_FALSE(viaCore.IsBound());

  HostLibrary lib("ProbeOnly");
  StoreCoreData(runtime::CoreBlock());
  // The block's module handle word must name the loaded library before the next call can bind.
  runtime::SetCoreModuleHandle(core_data::kImageModule, lib.Handle());
  EXPECT_EQ(viaCore(4), 8) << "binds once the block holds the module";
  EXPECT_TRUE(viaCore.IsBound());

  // A module that is present but lacks the export also gives 0 and stays unbound.
  LazyHostFunction<int32_t(int32_t)> missing(HostModuleSource::FromLibrary(lib), "?NotThere@@YAHH@Z");
  EXPECT_EQ(missing(1), 0);
  EXPECT_FALSE(missing.IsBound());
  // Clearing the block's word and the stored address keeps later tests from seeing them.
  runtime::SetCoreModuleHandle(core_data::kImageModule, nullptr);
  StoreCoreData(nullptr);
}

}  // namespace
