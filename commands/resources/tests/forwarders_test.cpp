// Size queries and camera moves: what reaches the runtime's libraries, how
// often each function is looked up, and the library frame around them.
#include "ferrisk_fixture.h"

#include <cmath>
#include <cstdint>

#include <host/core_data.h>
#include <host/lifecycle.h>
#include <runtime/core_block.h>

namespace {

using runtime::Argument;
using runtime::RuntimeAsk;
using runtime::RuntimeFunction;

// Marks a row of the form without a camera number; any other value, negative
// ones included, is passed as the camera number.
constexpr int32_t kDistanceOnly = INT32_MIN;

// Both forms of each direction must reach the camera library once, with the distance-only form
// arriving as camera 0. The distance's bits must stay intact for -0.0, a subnormal and a NaN
// payload, and a negative camera number must pass through.
TEST_F(FerriskTest, CameraMovesReachTheCameraLibraryWithTheDistanceBitForBit) {
  struct Move {
    const char* command;
    int32_t camera;
    uint32_t distanceBits;
    RuntimeFunction expected;
  };
  const Move moves[] = {
      {"MOVE CAMERA LEFT", kDistanceOnly, FloatBits(2.5f), RuntimeFunction::MoveLeft},
      {"MOVE CAMERA LEFT", 3, FloatBits(2.5f), RuntimeFunction::MoveLeft},
      {"MOVE CAMERA RIGHT", kDistanceOnly, FloatBits(-0.0f), RuntimeFunction::MoveRight},
      {"MOVE CAMERA RIGHT", 7, FloatBits(0.0f), RuntimeFunction::MoveRight},
      {"MOVE CAMERA UP", kDistanceOnly, FloatBits(-12.125f), RuntimeFunction::MoveUp},
      {"MOVE CAMERA UP", 1, 0x00000001u, RuntimeFunction::MoveUp},  // smallest subnormal
      {"MOVE CAMERA DOWN", kDistanceOnly, 0x7fc00123u, RuntimeFunction::MoveDown},  // a NaN with payload
      {"MOVE CAMERA DOWN", -5, FloatBits(1e30f), RuntimeFunction::MoveDown},  // a negative camera number
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(m.command) + (m.camera == kDistanceOnly ? " (distance only)" : ""));
    runtime::ClearRuntimeAsks();
    // Built from bits and compared as bits, since a NaN never equals itself and -0.0 equals 0.0 as
    // floats.
    float distance = BitsFloat(m.distanceBits);
    if (m.camera == kDistanceOnly) {
      Call(m.command, "F", {Argument::Float(distance)});
    } else {
      Call(m.command, "LF", {Argument::Int(m.camera), Argument::Float(distance)});
    }
    // Exactly one ask per move, to the function named in its row.
    ASSERT_EQ(runtime::RuntimeAsks().size(), 1u);
    const RuntimeAsk& ask = runtime::RuntimeAsks()[0];
    EXPECT_EQ(ask.function, m.expected);
    EXPECT_EQ(ask.number, m.camera == kDistanceOnly ? 0 : m.camera);
    EXPECT_EQ(ask.distanceBits, m.distanceBits);
  }
}

// Three calls in two forms bind one function, so there is one lookup, and the F form arrives as
// camera 0.
TEST_F(FerriskTest, BothFormsOfADirectionShareOneLookup) {
  Call("MOVE CAMERA UP", "LF", {Argument::Int(2), Argument::Float(1.0f)});
  Call("MOVE CAMERA UP", "F", {Argument::Float(1.0f)});
  Call("MOVE CAMERA UP", "F", {Argument::Float(1.0f)});
  EXPECT_EQ(platform::ProcLookupCount("?MoveUp@@YAXHM@Z"), 1u);
  EXPECT_EQ(runtime::NumbersAsked(RuntimeFunction::MoveUp), (std::vector<int32_t>{2, 0, 0}));
}

// Known numbers return the sizes set here. The numbers -1 and 99 have no sizes, and the runtime's
// 0 comes back unchanged.
TEST_F(FerriskTest, SizeQueriesHandBackWhatTheirLibraryAnswers) {
  runtime::SetImageSize(3, 640, 480);
  // Matrix 3 gets width 100, depth 50, 10 X segments and 5 Z segments, which are read back as
  // columns and rows.
  runtime::SetMatrixSize(3, 100, 50, 10, 5);
  struct Query {
    const char* command;
    int32_t number;
    int32_t expected;
    RuntimeFunction asked;
  };
  const Query queries[] = {
      {"GET IMAGE WIDTH", 3, 640, RuntimeFunction::ImageWidth},
      {"GET IMAGE HEIGHT", 3, 480, RuntimeFunction::ImageHeight},
      {"GET MATRIX WIDTH", 3, 100, RuntimeFunction::MatrixWidth},
      {"GET MATRIX DEPTH", 3, 50, RuntimeFunction::MatrixDepth},
      {"GET MATRIX COLUMNS", 3, 10, RuntimeFunction::MatrixXSegments},
      {"GET MATRIX ROWS", 3, 5, RuntimeFunction::MatrixZSegments},
      {"GET IMAGE WIDTH", -1, 0, RuntimeFunction::ImageWidth},
      {"GET MATRIX ROWS", 99, 0, RuntimeFunction::MatrixZSegments},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(q.command);
    runtime::ClearRuntimeAsks();
    EXPECT_EQ(Call(q.command, "L", {Argument::Int(q.number)}).integer, q.expected);
    ASSERT_EQ(runtime::RuntimeAsks().size(), 1u);
    EXPECT_EQ(runtime::RuntimeAsks()[0].function, q.asked);
    // The number reaches the runtime unchanged, negatives included.
    EXPECT_EQ(runtime::RuntimeAsks()[0].number, q.number);
  }
}

// Both width queries use one export name, each bound in its own module: two lookups however many
// calls, and each library answers its own three.
TEST_F(FerriskTest, ImageAndMatrixWidthLookTheSameNameUpOnceEachInTheirOwnLibrary) {
  runtime::SetImageSize(1, 32, 16);
  runtime::SetMatrixSize(1, 64, 8, 4, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Call("GET IMAGE WIDTH", "L", {Argument::Int(1)}).integer, 32);
    EXPECT_EQ(Call("GET MATRIX WIDTH", "L", {Argument::Int(1)}).integer, 64);
  }
  EXPECT_EQ(platform::ProcLookupCount("?GetWidth@@YAHH@Z"), 2u);
  EXPECT_EQ(runtime::NumbersAsked(RuntimeFunction::ImageWidth).size(), 3u);
  EXPECT_EQ(runtime::NumbersAsked(RuntimeFunction::MatrixWidth).size(), 3u);
}

// A new block changes only bindings made after it arrives. Image width, bound before, keeps the
// image library, and object exists binds from the new block. Image height tries the matrix
// library, fails, and binds once the live block returns.
TEST_F(FerriskTest, ASecondCoreDataBlockChangesOnlyBindingsNotYetMade) {
  runtime::SetImageSize(2, 320, 200);
  runtime::SetMatrixSize(2, 999, 1, 1, 1);
  EXPECT_EQ(Call("GET IMAGE WIDTH", "L", {Argument::Int(2)}).integer, 320);

  // Another block: its image field names the matrix library, its object
  // field the object library.
  std::vector<unsigned char> other(runtime::kCoreBlockBytes, 0);
  auto setField = [&](size_t offset, HMODULE module) {
    // Each field holds a module handle as a 32-bit word at its offset, so the handle is narrowed
    // before it is copied in.
    uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module));
    std::memcpy(other.data() + offset, &word, sizeof word);
  };
  HMODULE matrixLibrary = LoadLibraryA("OrvekMatrixDebug.dll");
  ASSERT_NE(matrixLibrary, nullptr);
  setField(core_data::kImageModule, matrixLibrary);
  // The live block loses its object module, so a search that finds 1 must have read the new
  // block's field.
  setField(core_data::kObjectModule, CoreModuleHandle(runtime::CoreBlock(), core_data::kObjectModule));
  runtime::SetCoreModuleHandle(core_data::kObjectModule, nullptr);

  // ReceiveCoreDataPtr is called directly by its export name, as the runtime would call it.
  auto receive = reinterpret_cast<void (*)(void*)>(GetProcAddress(plugin_.Module(), kReceiveCoreDataPtrExport));
  ASSERT_NE(receive, nullptr);
  receive(other.data());
  runtime::ClearRuntimeAsks();
  EXPECT_EQ(Call("GET IMAGE WIDTH", "L", {Argument::Int(2)}).integer, 320) << "still the image library";
  SetSearchRandom(0);
  EXPECT_EQ(FindFree("OBJECT"), 1) << "bound from the new block";
  // The height lookup fails in the matrix library, so the call returns 0 and asks nothing.
  EXPECT_EQ(Call("GET IMAGE HEIGHT", "L", {Argument::Int(2)}).integer, 0) << "the matrix library has no GetHeight";
  // Only two asks are recorded: the image width and the object search; the failed height call
  // added none.
  ASSERT_EQ(runtime::RuntimeAsks().size(), 2u);
  EXPECT_EQ(runtime::RuntimeAsks()[0].function, RuntimeFunction::ImageWidth);
  EXPECT_EQ(runtime::RuntimeAsks()[1].function, RuntimeFunction::ObjectExist);

  receive(runtime::CoreBlock());
  EXPECT_EQ(Call("GET IMAGE HEIGHT", "L", {Argument::Int(2)}).integer, 200) << "binds once a block has it";
  plugin_.Unload();
  FreeLibrary(matrixLibrary);
}

// Asking for modules the plug-in already holds returns their handles, so rising values show the
// load order light, matrix, camera. The unload must then free the plug-in and those three
// libraries in reverse.
TEST_F(FerriskTest, RuntimeLibrariesAreLoadedInOrderAndReleasedInReverse) {
  // The layer hands out rising handle values, so the order of first loads shows.
  HMODULE light = LoadLibraryA("OrvekLightDebug.dll");
  HMODULE matrix = LoadLibraryA("OrvekMatrixDebug.dll");
  HMODULE camera = LoadLibraryA("OrvekCameraDebug.dll");
  EXPECT_LT(reinterpret_cast<uintptr_t>(light), reinterpret_cast<uintptr_t>(matrix));
  EXPECT_LT(reinterpret_cast<uintptr_t>(matrix), reinterpret_cast<uintptr_t>(camera));
  EXPECT_EQ(platform::ModuleLoadCount("OrvekCameraDebug.dll"), 2u) << "held by the plug-in and by this test";
  // The test's own references go first, so the unload alone drops each library's count to 0.
  FreeLibrary(light);
  FreeLibrary(matrix);
  FreeLibrary(camera);

  platform::ClearModulesReleased();
  plugin_.Unload();
  EXPECT_EQ(platform::ModulesReleased(),
            (std::vector<std::string>{"Ferrisk.dll", "OrvekCameraDebug.dll", "OrvekMatrixDebug.dll",
                                      "OrvekLightDebug.dll"}));
  EXPECT_EQ(platform::ModuleLoadCount("OrvekLightDebug.dll"), 0u);
}

// The camera library is hidden only for the load. The plug-in still loads, camera moves do nothing
// and the other libraries still serve; the unload frees only what loaded.
TEST_F(FerriskTest, ARuntimeLibraryThatDidNotLoadIsNeitherCalledNorFreed) {
  plugin_.Unload();
  platform::SetLibraryHidden("OrvekCameraDebug.dll", true);
  std::string error;
  bool loaded = plugin_.Load("Ferrisk.dll", &error);
  // Unhidden at once, so only this load sees the library as missing.
  platform::SetLibraryHidden("OrvekCameraDebug.dll", false);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(platform::ModuleLoadCount("OrvekCameraDebug.dll"), 0u);

  runtime::ClearRuntimeAsks();
  Call("MOVE CAMERA LEFT", "F", {Argument::Float(2.5f)});
  Call("MOVE CAMERA DOWN", "LF", {Argument::Int(1), Argument::Float(1.0f)});
  EXPECT_TRUE(runtime::RuntimeAsks().empty()) << "a move without its library does nothing";
  runtime::SetMatrixSize(1, 8, 9, 2, 3);
  EXPECT_EQ(Call("GET MATRIX DEPTH", "L", {Argument::Int(1)}).integer, 9) << "the other libraries serve";

  platform::ClearModulesReleased();
  plugin_.Unload();
  EXPECT_EQ(platform::ModulesReleased(),
            (std::vector<std::string>{"Ferrisk.dll", "OrvekMatrixDebug.dll", "OrvekLightDebug.dll"}));
}

// Loaded without the runtime: no ReceiveCoreDataPtr until the test gives it.
TEST_F(FerriskTest, CommandsBeforeTheCoreDataBlockGiveNeutralValuesAndBindAfterIt) {
  plugin_.Unload();
  HMODULE ferrisk = LoadLibraryA("Ferrisk.dll");
  ASSERT_NE(ferrisk, nullptr);
  auto findFreeObject = reinterpret_cast<int32_t (*)()>(GetProcAddress(ferrisk, "?FindFreeObject@@YAHXZ"));
  auto imageWidth = reinterpret_cast<int32_t (*)(int32_t)>(GetProcAddress(ferrisk, "?GetImageWidth@@YAHH@Z"));
  auto setRandom = reinterpret_cast<void (*)(int32_t)>(GetProcAddress(ferrisk, "?SetResourceRandom@@YAXH@Z"));
  auto moveLeft = reinterpret_cast<void (*)(float)>(GetProcAddress(ferrisk, "?MoveCameraLeft@@YAXM@Z"));
  auto receive = reinterpret_cast<void (*)(void*)>(GetProcAddress(ferrisk, kReceiveCoreDataPtrExport));
  ASSERT_TRUE(findFreeObject && imageWidth && setRandom && moveLeft && receive);
  runtime::SetImageSize(4, 12, 34);

  // The random start is off, so once bound the object search returns 1.
  setRandom(0);
  // With no block yet, object and image have no module, so they give 0 and ask nothing. The camera
  // move binds in the camera library the plug-in loaded itself.
  EXPECT_EQ(findFreeObject(), 0);
  EXPECT_EQ(imageWidth(4), 0);
  moveLeft(1.5f);  // from the plug-in's own camera library: needs no block
  ASSERT_EQ(runtime::RuntimeAsks().size(), 1u);
  EXPECT_EQ(runtime::RuntimeAsks()[0].function, RuntimeFunction::MoveLeft);

  // The same exports now bind, on their next call.
  receive(runtime::CoreBlock());
  EXPECT_EQ(findFreeObject(), 1);
  EXPECT_EQ(imageWidth(4), 12);
  FreeLibrary(ferrisk);
}

// The table holds 31 entries: ids 1 to 6, 101 to 108, 201 to 216 and 301, that is 6 + 8 + 16 + 1,
// in table order.
TEST_F(FerriskTest, TableHoldsThirtyOneEntriesInLanguage2057) {
  const auto& entries = plugin_.Entries();
  ASSERT_EQ(entries.size(), 31u);
  std::vector<uint32_t> ids;
  for (const auto& e : entries) {
    ids.push_back(e.id);
    EXPECT_EQ(e.language, 2057u) << e.text;
  }
  std::vector<uint32_t> expected = {1, 2, 3, 4, 5, 6};
  for (uint32_t id = 101; id <= 108; ++id) expected.push_back(id);
  for (uint32_t id = 201; id <= 216; ++id) expected.push_back(id);
  expected.push_back(301);
  EXPECT_EQ(ids, expected);

  const runtime::CommandEntry* rows = plugin_.Find("GET MATRIX ROWS", "L");
  ASSERT_NE(rows, nullptr);
  // The two texts differ by a trailing %, and hasParameterField follows it.
  EXPECT_EQ(rows->text, "GET MATRIX ROWS[%LL%?GetMatrixRows@@YAHH@Z");
  EXPECT_FALSE(rows->hasParameterField);
  const runtime::CommandEntry* animation = plugin_.Find("FIND FREE ANIMATION", "");
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->text, "FIND FREE ANIMATION[%L%?FindFreeAnimation@@YAHXZ%");
  EXPECT_TRUE(animation->hasParameterField);
  const runtime::CommandEntry* random = plugin_.Find("RANDOM", "");
  ASSERT_NE(random, nullptr);
  EXPECT_EQ(random->result, 'O');
}

// 1500 draws run past two whole 624-word blocks, 1248 words, into a third, so three regenerations
// of the block are checked.
TEST_F(FerriskTest, RandomStaysInTheUnitIntervalAndFollowsTheClockSeededSequence) {
  std::vector<double> drawn;
  SeedSpan span = ObserveSpan([&] {
    Reload();
    for (int i = 0; i < 1500; ++i) drawn.push_back(Random());
  });
  EXPECT_TRUE(SomeSeedFits(span, [&](MersenneTwister& expected, SecondChecks& checks) {
    for (size_t i = 0; i < drawn.size(); ++i)
      checks.Equal(drawn[i], expected.Next(), "draw " + std::to_string(i + 1));
  }));
  // Both ends are allowed: the word 0 gives 0.0 and the all-ones word gives exactly 1.0.
  for (double r : drawn) {
    EXPECT_GE(r, 0.0);
    EXPECT_LE(r, 1.0);
  }
}

TEST_F(FerriskTest, ReloadingStartsTheGeneratorAgain) {
  // Each load seeds on its own first draw, so each is matched in its own span:
  // a generator kept over the reload would give its third value instead.
  double first = 0, afterReload = 0;
  SeedSpan firstLoad = ObserveSpan([&] {
    Reload();
    first = Random();
  });
  Random();
  SeedSpan secondLoad = ObserveSpan([&] {
    Reload();
    afterReload = Random();
  });
  // Each span is matched on its own, so the two loads may fit different seeds.
  EXPECT_TRUE(SomeSeedFits(firstLoad, [&](MersenneTwister& expected, SecondChecks& checks) {
    checks.Equal(first, expected.Next(), "the first load's first draw");
  }));
  EXPECT_TRUE(SomeSeedFits(secondLoad, [&](MersenneTwister& expected, SecondChecks& checks) {
    checks.Equal(afterReload, expected.Next(), "the first draw after the reload");
  }));
}

}  // namespace
