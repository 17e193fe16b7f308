// Calbrin.dll held loaded, as the runtime holds it, across conversions: the
// text storage kept from one conversion to the next changes no block, keeps
// little in memory after a large scene and goes when the library unloads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <platform_testing.h>
#include <runtime/converter_host.h>
#include <runtime/core_block.h>
#include <windows.h>

#include "threeds_grid_scene.h"
#include "x_text_storage.h"

namespace {

namespace fs = std::filesystem;
using namespace fixture;

TEST(XTextReuse, ConversionsAfterALargeSceneGiveTheSameBlocks) {
  const fs::path folder = fs::temp_directory_path() / ("x_text_reuse_" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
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

  const size_t reservedBefore = platform::VirtualReservedBytes();
  const size_t residentBefore = platform::VirtualResidentBytes();
  HMODULE held = LoadLibraryA("Calbrin.dll");
  ASSERT_NE(held, nullptr);
  std::vector<std::vector<unsigned char>> blocks;
  for (const std::string& scene : {small, large, small, large}) {
    runtime::ConversionResult result = runtime::ConvertWithLibrary("Calbrin.dll", scene);
    ASSERT_TRUE(result.converted) << scene << ": " << result.error;
    blocks.push_back(result.block);
    // The large scene's text is several megabytes; of the storage at most the
    // kept bytes stay in memory.
    EXPECT_LE(platform::VirtualResidentBytes(), residentBefore + kXTextKeptBytes) << scene;
  }
  EXPECT_GE(platform::VirtualReservedBytes(), reservedBefore + kXTextCapacity);
  FreeLibrary(held);
  EXPECT_EQ(platform::VirtualReservedBytes(), reservedBefore) << "released when Calbrin.dll unloads";
  std::error_code ignored;
  fs::remove_all(folder, ignored);

  EXPECT_GT(blocks[1].size(), 100 * blocks[0].size());
  EXPECT_EQ(blocks[2], blocks[0]);
  EXPECT_EQ(blocks[3], blocks[1]);
}

}  // namespace
