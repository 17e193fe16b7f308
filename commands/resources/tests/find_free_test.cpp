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

struct Kind {
  const char* command;  // after "FIND FREE "
  ResourceKind kind;
  int32_t bound;
};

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

std::vector<int32_t> Range(int32_t low, int32_t high) {
  std::vector<int32_t> v;
  for (int32_t n = low; n <= high; ++n) v.push_back(n);
  return v;
}

std::vector<int32_t> Concat(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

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
    EXPECT_EQ(FindFree(k.command), 0);
    EXPECT_EQ(NumbersAsked(runtime::ExistsFunction(k.kind)), Range(1, k.bound));
    runtime::SetResourceInUse(k.kind, k.bound, false);
    runtime::ClearRuntimeAsks();
    EXPECT_EQ(FindFree(k.command), k.bound) << "the bound itself is searched";
  }
}

TEST_F(FerriskTest, SetResourceSearchRandomTakesAnyNonZeroAsOn) {
  ASSERT_TRUE(ObserveWithinOneSecond([&](uint32_t t, SecondChecks& checks) {
    Reload();
    runtime::ResetResourceRecords();
    MersenneTwister expected = GeneratorSeededAt(t);
    for (int32_t flag : {0, 5, 0, -1, 0, 1}) {
      SetSearchRandom(flag);
      runtime::ClearRuntimeAsks();
      int32_t start = flag != 0 ? RandomSearchStart(1024, expected.Next()) : 1;
      std::string what = "flag " + std::to_string(flag);
      checks.Equal(FindFree("TERRAIN"), start, what + ": result");
      checks.Equal(NumbersAsked(RuntimeFunction::TerrainExist), std::vector<int32_t>{start}, what + ": numbers asked");
    }
  }));
}

TEST_F(FerriskTest, RandomSearchStartsAtTheDrawAndWrapsBelowIt) {
  // Every number but 2 in use: from a drawn start above 2 the search asks up
  // to the bound, then wraps to 1 and 2. Its 131072 questions can outlast a
  // second on a busy or emulated machine, so the start is matched afterwards
  // against the draws of the seconds the call spans (the draw comes first).
  Reload();
  runtime::ResetResourceRecords();
  MarkInUse(ResourceKind::Object, 1, 1);
  MarkInUse(ResourceKind::Object, 3, 131072);
  uint32_t before = CalendarSeconds();
  int32_t found = FindFree("OBJECT");
  uint32_t after = CalendarSeconds();
  std::vector<int32_t> asked = NumbersAsked(RuntimeFunction::ObjectExist);
  ASSERT_FALSE(asked.empty());
  int32_t start = asked.front();
  bool drawnInTheCall = false;
  for (uint32_t first = before; first <= after; ++first) {
    for (uint32_t second = first; second <= after && second <= first + 1; ++second) {
      MersenneTwister generator;
      generator.Seed(FirstUseSeed(first, second));
      drawnInTheCall = drawnInTheCall || RandomSearchStart(131072, generator.Next()) == start;
    }
  }
  EXPECT_TRUE(drawnInTheCall) << "start " << start << " is no draw of seconds " << before << " to " << after;
  EXPECT_EQ(found, 2);
  if (start > 2) {  // 2 in 131072 draws start lower
    EXPECT_EQ(asked, Concat(Range(start, 131072), {1, 2}));
  }
}

TEST_F(FerriskTest, RandomSearchWithOnlyTheStartFreeAsksOnce) {
  ASSERT_TRUE(ObserveWithinOneSecond([&](uint32_t t, SecondChecks& checks) {
    Reload();
    runtime::ResetResourceRecords();
    MersenneTwister expected = GeneratorSeededAt(t);
    int32_t start = RandomSearchStart(1024, expected.Next());
    MarkInUse(ResourceKind::Terrain, 1, 1024);
    runtime::SetResourceInUse(ResourceKind::Terrain, start, false);
    checks.Equal(FindFree("TERRAIN"), start, "result");
    checks.Equal(NumbersAsked(RuntimeFunction::TerrainExist), std::vector<int32_t>{start}, "one question, the start");
  }));
}

TEST_F(FerriskTest, EachRandomSearchDrawsOneValueOfTheGeneratorThatRandomUses) {
  ASSERT_TRUE(ObserveWithinOneSecond([&](uint32_t t, SecondChecks& checks) {
    Reload();
    runtime::ResetResourceRecords();
    MersenneTwister expected = GeneratorSeededAt(t);
    for (int i = 0; i < 3; ++i) {
      runtime::ClearRuntimeAsks();
      int32_t found = FindFree("SPRITE");
      checks.Equal(found, RandomSearchStart(131072, expected.Next()), std::string("search ") + std::to_string(i));
    }
    checks.Equal(Random(), expected.Next(), "RANDOM gives the fourth value");
    SetSearchRandom(0);
    FindFree("SPRITE");
    checks.Equal(Random(), expected.Next(), "a search from 1 draws nothing");
  }));
}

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
  EXPECT_EQ(platform::ProcLookupCount("?GetExistEx@@YAHH@Z"), 3u);
  for (RuntimeFunction f : {RuntimeFunction::ImageExist, RuntimeFunction::LightExist, RuntimeFunction::MatrixExist})
    EXPECT_EQ(NumbersAsked(f), (std::vector<int32_t>{1, 1})) << runtime::LibraryFileName(f);

  FindFree("MESH");
  FindFree("MESH");
  EXPECT_EQ(platform::ProcLookupCount("?GetMeshExist@@YAHH@Z"), 1u);
}

TEST_F(FerriskTest, MissingModuleGivesZeroWithoutADrawAndBindsOnceTheModuleIsThere) {
  ASSERT_TRUE(ObserveWithinOneSecond([&](uint32_t t, SecondChecks& checks) {
    Reload();
    runtime::ResetResourceRecords();
    HMODULE objects = CoreModuleHandle(runtime::CoreBlock(), core_data::kObjectModule);
    runtime::SetCoreModuleHandle(core_data::kObjectModule, nullptr);
    checks.Equal(FindFree("OBJECT"), 0, "no object module: first search");
    checks.Equal(FindFree("OBJECT"), 0, "no object module: second search");
    checks.True(runtime::RuntimeAsks().empty(), "no object module: nothing asked");

    // A module without the export: the mesh search asks the sprite library.
    runtime::SetCoreModuleHandle(core_data::kObjectModule,
                                 CoreModuleHandle(runtime::CoreBlock(), core_data::kSpriteModule));
    checks.Equal(FindFree("MESH"), 0, "module without the export");
    checks.True(runtime::RuntimeAsks().empty(), "module without the export: nothing asked");

    runtime::SetCoreModuleHandle(core_data::kObjectModule, objects);
    MersenneTwister expected = GeneratorSeededAt(t);
    checks.Equal(FindFree("OBJECT"), RandomSearchStart(131072, expected.Next()),
                 "binds now, and the failed searches drew nothing");
    checks.Equal(FindFree("MESH"), RandomSearchStart(131072, expected.Next()), "mesh search once its module is back");
    checks.Equal(platform::ProcLookupCount("?GetMeshExist@@YAHH@Z"), 2u, "one failed try, one binding");
  }));
}

}  // namespace
