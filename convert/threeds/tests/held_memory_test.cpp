// Calbrin.dll held loaded, as the runtime holds it, across conversions: what
// a conversion leaves held once it is freed stays small and does not grow
// with the scenes converted, and the blocks do not depend on what came
// before.
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <allocation_counter.h>
#include <platform_testing.h>
#include <runtime/converter_host.h>
#include <runtime/core_block.h>
#include <windows.h>

#include "threeds_grid_scene.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

TEST(HeldMemory, ConversionsLeaveLittleHeldAndTheSameBlocks) {
  const ScratchFolder scratch("calbrin_held");
  const fs::path& folder = scratch.Folder();
  auto write = [&](const std::string& name, const Bytes& bytes) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  };
  const auto& grids = kFiftyThousandFaces;
  const std::string small = write("small.3ds", GridScene({{"Small", 3, 2, 0}}));
  const std::string large = write("large.3ds", GridScene({grids[0], grids[1], grids[2]}));
  runtime::SetDataFolderPath(folder.string().c_str());

  HMODULE held = LoadLibraryA("Calbrin.dll");
  ASSERT_NE(held, nullptr);
  const size_t reservedBefore = platform::VirtualReservedBytes();
  // The first conversion loads what every conversion uses.
  ASSERT_TRUE(runtime::ConvertWithLibrary("Calbrin.dll", small).converted);
  std::vector<std::vector<unsigned char>> blocks;
  blocks.reserve(4);
  size_t blockBytes = 0;  // the copies this test keeps
  const size_t liveAfterFirst = allocation_counter::LiveBytes();
  for (const std::string& scene : {small, large, small, large}) {
    runtime::ConversionResult result = runtime::ConvertWithLibrary("Calbrin.dll", scene);
    ASSERT_TRUE(result.converted) << scene << ": " << result.error;
    blockBytes += result.block.capacity();
    blocks.push_back(std::move(result.block));
    EXPECT_EQ(platform::VirtualReservedBytes(), reservedBefore) << scene;
    // The large scene's text is several megabytes and its block one.
    EXPECT_LE(allocation_counter::LiveBytes(), liveAfterFirst + blockBytes + 64 * 1024) << scene;
  }
  FreeLibrary(held);

  EXPECT_GT(blocks[1].size(), 100 * blocks[0].size());
  EXPECT_EQ(blocks[2], blocks[0]);
  EXPECT_EQ(blocks[3], blocks[1]);
}

}  // namespace
