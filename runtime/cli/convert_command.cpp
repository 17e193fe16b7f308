// orvek-host convert CONVERTER MODEL OUT.kvx: one conversion as the runtime
// makes it; the block is written to OUT.kvx. The core data block's data
// folder is OUT.kvx's folder, so files the converter writes (textures) land
// beside the block.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <runtime/converter_host.h>
#include <runtime/core_block.h>
#include <runtime/host_commands.h>
#include <windows.h>

namespace {

int ConvertModel(const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: orvek-host convert CONVERTER MODEL OUT.kvx\n");
    return 2;
  }
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(args[2], error).parent_path();
  runtime::SetDataFolderPath(error ? nullptr : folder.string().c_str());
  // Written straight from the converter's block, while it still holds it.
  bool written = false;
  uint32_t bytes = 0;
  runtime::ConversionResult result =
      runtime::ConvertWithLibrary(args[0], args[1], [&](const unsigned char* block, uint32_t size) {
        bytes = size;
        FILE* out = PathFopen(args[2].c_str(), "wb");
        written = out && (size == 0 || std::fwrite(block, 1, size, out) == size);
        if (out) written = std::fclose(out) == 0 && written;
      });
  if (!result.converted) {
    std::fprintf(stderr, "orvek-host: %s\n", result.error.c_str());
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "orvek-host: cannot write '%s'\n", args[2].c_str());
    return 1;
  }
  std::printf("%s: %u bytes\n", args[2].c_str(), static_cast<unsigned>(bytes));
  return 0;
}

runtime::HostCommandRegistrar registrar("convert", "convert CONVERTER MODEL OUT.kvx", ConvertModel);

}  // namespace
