// Mirrowen.dll as the runtime meets it: its exports, conversions through the
// runtime stand-in's converter runner, and `orvek-host convert`.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <convert/kvx_reader.h>
#include <host/converter_interface.h>
#include <runtime/converter_host.h>
#include <windows.h>

#include "md3_model_folder.h"
#include "orvek_host_run.h"

namespace {

using namespace md3_test;

const char kMirrowen[] = ORVEK_BIN_DIR "/Mirrowen.dll";

std::string TestData(const std::string& relative) { return std::string(ORVEK_TESTDATA_DIR) + "/" + relative; }

#define REQUIRE_TESTDATA()                                                                   \
  if (!std::filesystem::exists(ORVEK_TESTDATA_DIR)) {                                        \
    GTEST_SKIP() << "shared test data not found at " << ORVEK_TESTDATA_DIR << "; skipping"; \
  }

std::unique_ptr<KvxObject> Parse(const runtime::ConversionResult& result) {
  KvxObject* object = nullptr;
  if (!ParseKvxBlock(result.block.data(), result.block.size(), &object)) return nullptr;
  return std::unique_ptr<KvxObject>(object);
}

TEST(Mirrowen, ExportsConvertAndFreeButNoPassCoreData) {
  HMODULE library = LoadLibraryA(kMirrowen);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(GetProcAddress(library, kConvertExport), nullptr);
  EXPECT_NE(GetProcAddress(library, kFreeExport), nullptr);
  EXPECT_EQ(GetProcAddress(library, kPassCoreDataExport), nullptr);
  EXPECT_EQ(GetProcAddress(library, "LoadPlayerModel"), nullptr);
  FreeLibrary(library);
}

TEST(Mirrowen, ConvertsTheRealModelsThroughTheRuntime) {
  REQUIRE_TESTDATA();
  struct Case {
    const char* model;
    const char* names[3];
    uint32_t frames[3];
  } cases[] = {{"md3/sarge.md3", {"l_legs", "u_torso", "h_head"}, {213, 155, 1}},
               {"md3/major.md3", {"l_lower", "u_torso", "h_head"}, {213, 174, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    runtime::ConversionResult result = runtime::ConvertWithLibrary(kMirrowen, TestData(c.model));
    ASSERT_TRUE(result.loaded) << result.error;
    ASSERT_TRUE(result.converted) << result.error;
    std::unique_ptr<KvxObject> object = Parse(result);
    ASSERT_NE(object, nullptr);
    const std::vector<const KvxFrame*> chain = ChainOf(object.get());
    ASSERT_EQ(chain.size(), 4u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(chain[i]->name, c.names[i]);
      ASSERT_NE(chain[i]->mesh, nullptr);
      EXPECT_EQ(chain[i]->mesh->vertexFrameCount, c.frames[i]);
    }
  }
}

TEST(Mirrowen, RefusesTheNegativeFilesAndThenConvertsAGoodModel) {
  REQUIRE_TESTDATA();
  for (const char* file : {"negative/quake1_w_axe.mdl", "negative/3dgs_mdl7_sphere.mdl", "negative/empty_0bytes.3ds"}) {
    SCOPED_TRACE(file);
    runtime::ConversionResult result = runtime::ConvertWithLibrary(kMirrowen, TestData(file));
    EXPECT_TRUE(result.loaded);
    EXPECT_FALSE(result.converted);
    EXPECT_TRUE(result.block.empty());
  }
  ModelFolder damaged;
  std::vector<unsigned char> bytes = WriteMd3(MakeFixtureModel(1, 0, {MakeFixtureSurface("l_legs", 3, 1)}));
  PutInt32(bytes, 84, 9);  // nine surfaces in a file of one
  damaged.WriteBytes("lower", bytes);
  EXPECT_FALSE(runtime::ConvertWithLibrary(kMirrowen, damaged.ModelPath()).converted);

  runtime::ConversionResult good = runtime::ConvertWithLibrary(kMirrowen, TestData("md3/major.md3"));
  ASSERT_TRUE(good.converted) << good.error;
  std::unique_ptr<KvxObject> object = Parse(good);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(ChainOf(object.get()).size(), 4u);
}

TEST(Mirrowen, OrvekHostConvertWritesTheBlock) {
  REQUIRE_TESTDATA();
  ScratchFolder scratch;
  const std::string out = scratch.Path("sarge.kvx");
  const HostRun converted = RunOrvekHost("convert " + std::string(kMirrowen) + " " + TestData("md3/sarge.md3") + " " + out);
  EXPECT_EQ(converted.status, 0) << converted.output;
  ASSERT_TRUE(std::filesystem::exists(out));
  std::ifstream in(out, std::ios::binary);
  const std::vector<unsigned char> block(std::istreambuf_iterator<char>(in), {});
  KvxObject* object = nullptr;
  ASSERT_TRUE(ParseKvxBlock(block.data(), block.size(), &object));
  std::unique_ptr<KvxObject> held(object);
  EXPECT_STREQ(object->rootFrame->name, "l_legs");

  const std::string refused = scratch.Path("refused.kvx");
  EXPECT_NE(RunOrvekHost("convert " + std::string(kMirrowen) + " " + TestData("negative/quake1_w_axe.mdl") + " " + refused).status, 0);
  EXPECT_FALSE(std::filesystem::exists(refused));
}

}  // namespace
