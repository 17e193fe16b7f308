/*
 * Checks CheckMdlLayout against byte images from the test model writer. It covers well-formed
 * models, one damaged header or record field at a time, table limits, the cap on texture-file
 * writes, skins and groups that point outside the file, every truncation, and single-byte damage.
 * Each check gets a fresh InputCostBudget sized to the file. In the last test, every damaged file
 * that is accepted is copied into the shared reader state, then read and sampled. This shows that
 * acceptance is enough for the reader to stay within the bytes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixture_models.h"
#include "mdl_format.h"
#include "mdl_layout_check.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"
#include "mdl_strips.h"
#include "shared_record_models.h"

namespace {

using namespace mdl_test;

// Builds a new budget on every call, bounded by the byte count, so no check sees what an earlier
// one used.
bool Accepted(const std::vector<uint8_t>& bytes) {
  InputCostBudget budget(bytes.size());
  return CheckMdlLayout(MdlBytes{bytes.data(), bytes.size()}, budget);
}

TEST(MdlLayoutCheck, AcceptsWellFormedModels) {
  EXPECT_TRUE(Accepted(GoodModel().Build()));
  // A model with one root bone and no vertices, meshes or textures.
  Model bare = SimpleModel(0);
  EXPECT_TRUE(Accepted(bare.Build())) << "no meshes, no textures";
  Model boneless = GoodModel();
  boneless.bones.clear();
  EXPECT_TRUE(Accepted(boneless.Build()));
}

// Each case changes one field of a good build. The fixed offsets are the header fields that Build
// writes at 140/144 (bone count and offset), 168/176 (sequence and group offsets), 180/184
// (texture count and offset) and 208 (body part offset). For example, setting the bone offset to
// size - 112 leaves room for just one 112-byte bone record.
TEST(MdlLayoutCheck, RefusesOffsetsAndCountsOutsideTheFile) {
  Layout layout;
  const std::vector<uint8_t> good = GoodModel().Build(&layout);
  const int32_t size = static_cast<int32_t>(good.size());
  // The first command stream is a 16-bit count followed by 8 bytes per vertex. So command + 2 is
  // the first vertex number, and command + 2 + 4 * 8 + 2 + 5 * 8 skips a four-vertex command and a
  // five-vertex command to land on the closing 0.
  const int64_t command = layout.commands[0];
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"bone count negative", [](auto& b) { PutInt32(b, 140, -1); }},
      {"bone records past the end", [&](auto& b) { PutInt32(b, 144, size - 112); }},
      {"texture count negative", [](auto& b) { PutInt32(b, 180, -1); }},
      {"texture records past the end", [&](auto& b) { PutInt32(b, 184, size - 40); }},
      {"texture width 0", [&](auto& b) { PutInt32(b, layout.textures + 68, 0); }},
      {"texture height negative", [&](auto& b) { PutInt32(b, layout.textures + 72, -4); }},
      {"texture too large for its pixels", [&](auto& b) { PutInt32(b, layout.textures + 68, 1 << 20); }},
      {"pixels past the end", [&](auto& b) { PutInt32(b, layout.textures + 76, size); }},
      {"palette past the end", [&](auto& b) { PutInt32(b, layout.textures + 76, size - 16 - 767); }},
      {"pixel offset negative", [&](auto& b) { PutInt32(b, layout.textures + 76, -16); }},
      {"body part past the end", [&](auto& b) { PutInt32(b, 208, size - 10); }},
      {"body part offset negative", [](auto& b) { PutInt32(b, 208, -72); }},
      {"model past the end", [&](auto& b) { PutInt32(b, layout.bodyPart + 72, size - 50); }},
      {"mesh count negative", [&](auto& b) { PutInt32(b, layout.model + 72, -1); }},
      {"mesh count too large", [&](auto& b) { PutInt32(b, layout.model + 72, 0x7FFFFFFF); }},
      {"mesh records past the end", [&](auto& b) { PutInt32(b, layout.model + 76, size - 10); }},
      {"commands past the end", [&](auto& b) { PutInt32(b, layout.meshes + 4, size); }},
      {"command count past the end", [&](auto& b) { PutInt16(b, command, 30000); }},
      {"stream without its closing 0", [&](auto& b) { PutInt16(b, command + 2 + 4 * 8 + 2 + 5 * 8, -32768); }},
      {"vertex number negative", [&](auto& b) { PutInt16(b, command + 2, -1); }},
      {"vertex number past the positions", [&](auto& b) { PutInt16(b, command + 2, 6); }},
      {"vertex bones past the end", [&](auto& b) { PutInt32(b, layout.model + 84, size - 2); }},
      {"vertex positions past the end", [&](auto& b) { PutInt32(b, layout.model + 88, size - 60); }},
      {"skin reference past the file", [&](auto& b) { PutInt32(b, layout.meshes + 8, 0x40000000); }},
      {"sequence past the end", [&](auto& b) { PutInt32(b, 168, size - 100); }},
      {"sequence group negative", [&](auto& b) { PutInt32(b, layout.sequence + 156, -1); }},
      {"sequence group records past the end", [&](auto& b) { PutInt32(b, 176, size - 50); }},
      {"animation records past the end", [&](auto& b) { PutInt32(b, layout.sequence + 124, size - 12); }},
      {"group data offset negative", [&](auto& b) { PutInt32(b, layout.group + 100, -1000000); }},
  };
  // Each case starts from an intact copy, so each refusal comes from its one damaged field.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    EXPECT_FALSE(Accepted(bytes)) << c.what;
  }
}

// 2000 samples come from frameCount 201: (201 - 1) * 10. A huge frame count is still accepted
// because sampling cuts it at the store, not the layout check.
TEST(MdlLayoutCheck, TablesFillUpToTheirLimits) {
  struct Case {
    const char* what;
    std::function<void(Model&)> shape;
    bool accepted;
  } cases[] = {
      {"128 bones", [](Model& m) { m.bones.resize(128); }, true},
      {"129 bones", [](Model& m) { m.bones.resize(129); }, false},
      {"2000 samples", [](Model& m) { m.frameCount = 201; }, true},
      {"more than 2000 samples (cut when sampled)", [](Model& m) { m.frameCount = 0x7FFFFFFF; }, true},
      {"800 strips", [](Model& m) {
         Mesh mesh;
         for (int i = 0; i < 800; ++i) mesh.Strip({{0}, {1}, {2}});
         m.meshes = {mesh.End()};
       }, true},
      {"801 strips over two meshes", [](Model& m) {
         // Strips and fans count toward one limit across all meshes: 400 + 401 = 801 is refused
         // where 800 passed.
         Mesh first, second;
         for (int i = 0; i < 400; ++i) first.Strip({{0}, {1}, {2}});
         for (int i = 0; i < 401; ++i) second.Fan({{0}, {1}, {2}});
         m.meshes = {first.End(), second.End()};
       }, false},
      {"a strip of 21847 vertices", [](Model& m) {
         // The default CommandVertex is vertex 0 with s and t at 0, so only the length of the
         // strip varies.
         m.meshes = {Mesh().Strip(std::vector<CommandVertex>(mdl::kMaxStripVertices)).End()};
       }, true},
      {"a strip of 21848 vertices", [](Model& m) {
         m.meshes = {Mesh().Strip(std::vector<CommandVertex>(mdl::kMaxStripVertices + 1)).End()};
       }, false},
  };
  for (const Case& c : cases) {
    Model model = GoodModel();
    c.shape(model);
    EXPECT_EQ(c.accepted, Accepted(model.Build())) << c.what;
  }
}

// Every texture writes a BMP file, which takes whole 4 KiB disk blocks, at
// least one: one conversion writes at most 256 MiB, 65,536 blocks, whatever
// the file's own bound (these files of some 5 MiB allow 128 times that).
TEST(MdlLayoutCheck, TextureFilesTakeWholeDiskBlocksUnderTheWriteCeiling) {
  // The limit is counted in blocks: 65,536 files of one block fill the ceiling exactly. For 256 x
  // 256, 65 blocks a file gives 1,008 * 65 = 65,520, which fits, and 1,009 * 65 = 65,585, which
  // does not.
  struct Case {
    const char* what;
    int textures, side, blocks;
    bool accepted;
  } cases[] = {
      // A file of 142 bytes or less: one block each, 256 MiB in all.
      {"65,536 textures of 1 x 1", 65536, 1, 1, true},
      {"65,537 textures of 1 x 1", 65537, 1, 1, false},
      {"100,001 textures of 1 x 1", 100001, 1, 1, false},
      // 262,144 texel bytes behind the headers: 65 blocks a file.
      {"1,008 textures of 256 x 256 on 82 pixel blocks", 1008, 256, 82, true},
      {"1,009 textures of 256 x 256 on 82 pixel blocks", 1009, 256, 82, false},
      {"1,040 textures of 256 x 256 on 82 pixel blocks", 1040, 256, 82, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = TexturesOnPixelBlocks(c.textures, c.side, c.blocks);
    InputCostBudget budget(bytes.size());
    // Checks that the budget from the file size is above the ceiling, so a refusal here must come
    // from the texture-file count.
    ASSERT_GT(budget.Limit(), uint64_t{kConversionWriteCeiling}) << "the file's own bound is not what refuses";
    EXPECT_EQ(c.accepted, CheckMdlLayout(MdlBytes{bytes.data(), bytes.size()}, budget));
    if (!c.accepted) {
      // The refusal text must name the cause and the ceiling.
      EXPECT_NE(budget.Refusal().find("texture files"), std::string::npos) << budget.Refusal();
      EXPECT_NE(budget.Refusal().find("256 MiB"), std::string::npos) << budget.Refusal();
    }
  }
}

TEST(MdlLayoutCheck, SkinsNamingNoTextureOfTheFileAreAccepted) {
  // Skin entries are 16-bit texture numbers. One beyond the textures, a negative one and a large
  // one all pass.
  for (int16_t texture : {int16_t{1}, int16_t{-1}, int16_t{32000}}) {
    Model model = GoodModel();
    model.skins = {texture};
    EXPECT_TRUE(Accepted(model.Build())) << texture;
  }
  Model separate = GoodModel();
  separate.textures.clear();
  separate.skins.clear();
  std::vector<uint8_t> bytes = separate.Build();
  PutInt32(bytes, 200, 0);  // as models with their textures in another file have
  EXPECT_TRUE(Accepted(bytes));
}

// Groups other than 0 keep their animation in files of their own: the
// model converts whatever the group record holds.
TEST(MdlLayoutCheck, SequencesOfOtherGroupsAreAccepted) {
  Layout layout;
  std::vector<uint8_t> bytes = GoodModel().Build(&layout);
  // Sequence + 156 holds the group number. Positive groups pass, while the damage cases show that
  // a negative one is refused.
  for (int32_t group : {1, 9, 100000}) {
    PutInt32(bytes, layout.sequence + 156, group);
    EXPECT_TRUE(Accepted(bytes)) << group;
  }
}

TEST(MdlLayoutCheck, EveryCutOfAModelIsRefused) {
  const std::vector<uint8_t> good = GoodModel().Build();
  // Every proper prefix, down to the empty file, must fail. ASSERT stops at the first cut
  // accepted.
  for (size_t length = 0; length < good.size(); ++length) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + length);
    ASSERT_FALSE(Accepted(cut)) << "cut at " << length;
  }
}

// Whatever a damaged byte does, an accepted model is read within its bytes.
TEST(MdlLayoutCheck, DamagedBytesAreRefusedOrReadWithinTheFile) {
  const std::vector<uint8_t> good = GoodModel().Build();
  int accepted = 0;
  for (size_t at = 0; at < good.size(); ++at) {
    // The values 0xFF, 0x80 and 0x7F put each byte at the edges of its signed and unsigned ranges.
    for (uint8_t value : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x7F}}) {
      std::vector<uint8_t> bytes = good;
      bytes[at] = value;
      if (!Accepted(bytes)) continue;
      ++accepted;
      // An accepted file is copied into the shared reader buffer, with fileSize set, before the
      // strip reader and sampler run on it.
      MdlReaderState& state = MdlState();
      std::copy(bytes.begin(), bytes.end(), HoldMdlFileBuffer(bytes.size()));
      state.fileSize = bytes.size();
      ASSERT_TRUE(ReadMdlStripsAndFans()) << at;
      SampleMdlSequence(MdlFile(), &state.samples);
    }
  }
  // At least one damaged file must pass the check, or the reading half of this test would test
  // nothing.
  EXPECT_GT(accepted, 0);
  // Clears the shared reader state so later tests start empty.
  MdlState() = MdlReaderState{};
}

}  // namespace
