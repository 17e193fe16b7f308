// FIND FREE through the runtime stand-in: which numbers each kind asks its
// runtime library about, in which order, and what it returns.
#include "ferrisk_fixture.h"

#include <host/core_data.h>
#include <runtime/core_block.h>

#include "free_search.h"

namespace {

using runtime::NumbersAsked;
using runtime::ResourceKind;
using runtime::RuntimeFunction;

// One FIND FREE command: its name after the prefix, the kind whose exists function it asks, and
// the highest number it searches.
struct Kind {
  const char* command;  // after "FIND FREE "
  ResourceKind kind;
  int32_t bound;
};

// Each bound is checked below: 1..bound are asked when all are in use, and bound + 1 never is.
const Kind kKinds[] = {
    {"ANIMATION", ResourceKind::Animation, 32},   {"BITMAP", ResourceKind::Bitmap, 65536},
    {"DLL", ResourceKind::DLL, 255},              {"FILE", ResourceKind::File, 64},
    {"IMAGE", ResourceKind::Image, 131072},       {"LIGHT", ResourceKind::Light, 7},
    {"MATRIX", ResourceKind::Matrix, 131072},     {"MEMBLOCK", ResourceKind::Memblock, 256},
    {"MESH", ResourceKind::Mesh, 131072},         {"MUSIC", ResourceKind::Music, 65536},
    {"OBJECT", ResourceKind::Object, 131072},     {"PARTICLES", ResourceKind::Particles, 131072},
    {"SOUND", ResourceKind::Sound, 65536},        {"SPRITE", ResourceKind::Sprite, 131072},
    {"TERRAIN", ResourceKind::Terrain, 1024},
};

// Inclusive: Range(1, 4) is {1, 2, 3, 4}; the result is empty when low exceeds high.
std::vector<int32_t> Range(int32_t low, int32_t high) {
  std::vector<int32_t> v;
  for (int32_t n = low; n <= high; ++n) v.push_back(n);
  return v;
}

std::vector<int32_t> Concat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With the random start off the scan runs from 1. With 1..3 in use it asks 1, 2, 3, 4 of the
// kind's exists function and nothing else.
TEST_F(FerriskTest, EveryKindReturnsTheLowestFreeNumberWithTheRandomStartOff) {
  SetSearchRandom(0);
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.command);
    RuntimeFunction exists = runtime::ExistsFunction(k.kind);
    MarkInUse(k.kind, 1, 3);
    runtime::ClearRuntimeAsks();
    EXPECT_EQ(FindFree(k.command), 4);
    EXPECT_EQ(NumbersAsked(exists), Range(1, 4));
    EXPECT_EQ(runtime::RuntimeAsks().size(), 4u) << "no other runtime function asked";
  }
}

TEST_F(FerriskTest, EveryKindAsksEachNumberUpToItsBoundOnceWhenAllAreInUse) {
  SetSearchRandom(0);
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.command);
    MarkInUse(k.kind, 1, k.bound + 1);  // one past the bound, which must never be asked
    runtime::ClearRuntimeAsks();
    // With everything in use the result is 0, after one ask per number from 1 to the bound, in
    // order.
    EXPECT_EQ(FindFree(k.command), 0);
    EXPECT_EQ(NumbersAsked(runtime::ExistsFunction(k.kind)), Range(1, k.bound));
    // With only the bound free, the scan from 1 asks everything again and returns the last number
    // it may try.
    runtime::SetResourceInUse(k.kind, k.bound, false);
    runtime::ClearRuntimeAsks();
    EXPECT_EQ(FindFree(k.command), k.bound) << "the bound itself is searched";
  }
}

// Any nonzero flag must draw. With nothing in use, a random search returns its start after one
// ask, so each nonzero flag gives RandomSearchStart of the next value and each zero flag gives 1
// without drawing.
TEST_F(FerriskTest, SetResourceSearchRandomTakesAnyNonZeroAsOn) {
  const int32_t flags[] = {0, 5, 0, -1, 0, 1};
  struct Search {
    int32_t found;
    std::vector<int32_t> asked;
  };
  std::vector<Search> searches;
  SeedSpan span = ObserveSpan([&] {
    // Reload runs inside the span, so the first draw and its two clock reads fall between the
    // span's readings.
    Reload();
    runtime::ResetResourceRecords();
    for (int32_t flag : flags) {
      SetSearchRandom(flag);
      runtime::ClearRuntimeAsks();
      int32_t found = FindFree("TERRAIN");
      searches.push_back({found, NumbersAsked(RuntimeFunction::TerrainExist)});
    }
  });
  EXPECT_TRUE(SomeSeedFits(span, [&](MersenneTwister& expected, SecondChecks& checks) {
    for (size_t i = 0; i < searches.size(); ++i) {
      // Only nonzero flags advance the expected generator, matching one draw per random search.
      int32_t start = flags[i] != 0 ? RandomSearchStart(1024, expected.Next()) : 1;
      std::string what = "flag " + std::to_string(flags[i]);
      checks.Equal(searches[i].found, start, what + ": result");
      checks.Equal(searches[i].asked, std::vector<int32_t>{start}, what + ": numbers asked");
    }
  }));
}

TEST_F(FerriskTest, RandomSearchStartsAtTheDrawAndWrapsBelowIt) {
  // Every number but 2 in use: from a drawn start above 2 the search asks up
  // to the bound, then wraps to 1 and 2; from 1 or 2 it asks up to 2.
  Reload();
  runtime::ResetResourceRecords();
  MarkInUse(ResourceKind::Object, 1, 1);
  MarkInUse(ResourceKind::Object, 3, 131072);
  int32_t found = 0;
  // Reload ran before the span, but the generator seeds at its first draw, which happens inside
  // this search.
  SeedSpan span = ObserveSpan([&] { found = FindFree("OBJECT"); });
  std::vector<int32_t> asked = NumbersAsked(RuntimeFunction::ObjectExist);
  EXPECT_EQ(found, 2);
  EXPECT_TRUE(SomeSeedFits(span, [&](MersenneTwister& expected, SecondChecks& checks) {
    int32_t start = RandomSearchStart(131072, expected.Next());
    // A start of 131070 would ask 131070, 131071 and 131072, then 1 and 2; a start of 1 asks 1 and
    // 2.
    checks.Equal(asked, start > 2 ? Concat(Range(start, 131072), {1, 2}) : Range(start, 2),
                 "numbers asked from the drawn start " + std::to_string(start));
  }));
}

TEST_F(FerriskTest, RandomSearchWithOnlyTheStartFreeAsksOnce) {
  // Only the start may be free, so it is known before the search: a RANDOM
  // first fixes the seed, and the search takes the generator's next value.
  Reload();
  runtime::ResetResourceRecords();
  double first = 0;
  SeedSpan span = ObserveSpan([&] { first = Random(); });
  auto firstDraw = [&](MersenneTwister& expected, SecondChecks& checks) {
    checks.Equal(first, expected.Next(), "RANDOM, the first draw");
  };
  std::vector<MersenneTwister> fitting;
  // Every fitting seed is kept, so one start is freed per candidate.
  ASSERT_TRUE(SomeSeedFits(span, firstDraw, &fitting));
  // All terrain numbers go into use, then each candidate's next start is freed; whichever seed the
  // library holds, its start is free.
  MarkInUse(ResourceKind::Terrain, 1, 1024);
  for (MersenneTwister& expected : fitting)
    runtime::SetResourceInUse(ResourceKind::Terrain, RandomSearchStart(1024, expected.Next()), false);
  runtime::ClearRuntimeAsks();
  int32_t found = FindFree("TERRAIN");
  std::vector<int32_t> asked = NumbersAsked(RuntimeFunction::TerrainExist);
  // The library's start is free, so the search must stop at its first ask and return that start.
  EXPECT_TRUE(SomeSeedFits(span, [&](MersenneTwister& expected, SecondChecks& checks) {
    firstDraw(expected, checks);
    int32_t start = RandomSearchStart(1024, expected.Next());
    checks.Equal(found, start, "result");
    checks.Equal(asked, std::vector<int32_t>{start}, "one question, the start");
  }));
}

// Nothing is in use after the reset, so each random search returns its start. The three searches
// take values 1 to 3 and RANDOM takes value 4. The search from 1 draws none, leaving value 5 for
// the last RANDOM.
TEST_F(FerriskTest, EachRandomSearchDrawsOneValueOfTheGeneratorThatRandomUses) {
  int32_t found[3] = {};
  double fourth = 0, afterSearchFromOne = 0;
  SeedSpan span = ObserveSpan([&] {
    Reload();
    runtime::ResetResourceRecords();
    for (int32_t& f : found) {
      runtime::ClearRuntimeAsks();
      f = FindFree("SPRITE");
    }
    fourth = Random();
    SetSearchRandom(0);
    FindFree("SPRITE");
    afterSearchFromOne = Random();
  });
  EXPECT_TRUE(SomeSeedFits(span, [&](MersenneTwister& expected, SecondChecks& checks) {
    for (int i = 0; i < 3; ++i)
      checks.Equal(found[i], RandomSearchStart(131072, expected.Next()), "search " + std::to_string(i));
    checks.Equal(fourth, expected.Next(), "RANDOM gives the fourth value");
    checks.Equal(afterSearchFromOne, expected.Next(), "a search from 1 draws nothing");
  }));
}

// Lookups are counted per export name, not per kind. Objects, particles, sprites and terrain share
// one name and each binds once, so fifty object searches add a single lookup.
TEST_F(FerriskTest, ExistsFunctionsAreLookedUpOncePerKindEvenWhereNamesAreShared) {
  SetSearchRandom(0);
  for (int i = 0; i < 50; ++i) FindFree("OBJECT");
  EXPECT_EQ(platform::ProcLookupCount("?GetExist@@YAHH@Z"), 1u);
  FindFree("PARTICLES");
  EXPECT_EQ(platform::ProcLookupCount("?GetExist@@YAHH@Z"), 2u) << "particles bind their own";
  EXPECT_EQ(NumbersAsked(RuntimeFunction::ParticlesExist), std::vector<int32_t>{1});
  FindFree("SPRITE");
  FindFree("TERRAIN");
  FindFree("OBJECT");
  EXPECT_EQ(platform::ProcLookupCount("?GetExist@@YAHH@Z"), 4u);

  for (const char* kind : {"IMAGE", "LIGHT", "MATRIX", "IMAGE", "LIGHT", "MATRIX"}) FindFree(kind);
  // Image, light and matrix share another name: three lookups for six searches, and each kind is
  // asked about 1 twice.
  EXPECT_EQ(platform::ProcLookupCount("?GetExistEx@@YAHH@Z"), 3u);
  for (RuntimeFunction f : {RuntimeFunction::ImageExist, RuntimeFunction::LightExist, RuntimeFunction::MatrixExist})
    EXPECT_EQ(NumbersAsked(f), (std::vector<int32_t>{1, 1})) << runtime::LibraryFileName(f);

  FindFree("MESH");
  FindFree("MESH");
  EXPECT_EQ(platform::ProcLookupCount("?GetMeshExist@@YAHH@Z"), 1u);
}

// Searches with no usable module return 0 before any draw, so the two searches that finally bind
// take the generator's first and second values.
TEST_F(FerriskTest, MissingModuleGivesZeroWithoutADrawAndBindsOnceTheModuleIsThere) {
  int32_t objectFound = 0, meshFound = 0;
  SeedSpan span = ObserveSpan([&] {
    Reload();
    runtime::ResetResourceRecords();
    HMODULE objects = CoreModuleHandle(runtime::CoreBlock(), core_data::kObjectModule);
    // Unbound bindings read this field at their next call, so the object search finds no module.
    runtime::SetCoreModuleHandle(core_data::kObjectModule, nullptr);
    EXPECT_EQ(FindFree("OBJECT"), 0) << "no object module: first search";
    EXPECT_EQ(FindFree("OBJECT"), 0) << "no object module: second search";
    EXPECT_TRUE(runtime::RuntimeAsks().empty()) << "no object module: nothing asked";

    // A module without the export: the mesh search asks the sprite library.
    runtime::SetCoreModuleHandle(core_data::kObjectModule,
                                 CoreModuleHandle(runtime::CoreBlock(), core_data::kSpriteModule));
    // Mesh looks in the object field's module, now the sprite module; the failed lookup is counted
    // and tried again later.
    EXPECT_EQ(FindFree("MESH"), 0) << "module without the export";
    EXPECT_TRUE(runtime::RuntimeAsks().empty()) << "module without the export: nothing asked";

    runtime::SetCoreModuleHandle(core_data::kObjectModule, objects);
    objectFound = FindFree("OBJECT");
    meshFound = FindFree("MESH");
  });
  EXPECT_EQ(platform::ProcLookupCount("?GetMeshExist@@YAHH@Z"), 2u) << "one failed try, one binding";
  EXPECT_TRUE(SomeSeedFits(span, [&](MersenneTwister& expected, SecondChecks& checks) {
    checks.Equal(objectFound, RandomSearchStart(131072, expected.Next()),
                 "binds now, and the failed searches drew nothing");
    checks.Equal(meshFound, RandomSearchStart(131072, expected.Next()), "mesh search once its module is back");
  }));
}

}  // namespace
