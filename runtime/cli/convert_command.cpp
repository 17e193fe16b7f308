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
  runtime::ConversionResult result = runtime::ConvertWithLibrary(args[0], args[1]);
  if (!result.converted) {
    std::fprintf(stderr, "orvek-host: %s\n", result.error.c_str());
    return 1;
  }
  FILE* out = PathFopen(args[2].c_str(), "wb");
  bool written = out && std::fwrite(result.block.data(), 1, result.block.size(), out) == result.block.size();
  if (out) written = std::fclose(out) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "orvek-host: cannot write '%s'\n", args[2].c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", args[2].c_str(), result.block.size());
  return 0;
}

runtime::HostCommandRegistrar registrar("convert", "convert CONVERTER MODEL OUT.kvx", ConvertModel);

}  // namespace
