#include "conversion_floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <runtime/loaded_converter.h>
#include <threeds_to_x.h>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// As the readers do: the whole file into one buffer.
bool ReadWhole(const fs::path& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fseek(file, 0, SEEK_END);
  long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::vector<char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  return read;
}

// As the converters write theirs: an old file written over and cut to the new
// length (the 3DS text is deleted after each conversion, so it is always new).
bool WriteWhole(const fs::path& path, const std::vector<char>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat status;
  if (fd < 0) return false;
  if (fstat(fd, &status) != 0) {
    close(fd);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  const auto size = static_cast<off_t>(bytes.size());
  const bool written = done == bytes.size() && (status.st_size <= size || ftruncate(fd, size) == 0);
  return close(fd) == 0 && written;
}

// As the 3DS converter runs the X converter: loaded, given the core data,
// converted, the block copied, given back, unloaded.
bool RunChained(const std::string& converter, const fs::path& model) {
  const runtime::LoadedConverter library(converter);
  return !library.Block(model.string()).empty();
}

}  // namespace

void AddWrittenFiles(const fs::path& dataFolder, ConversionFloor* floor) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dataFolder, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    floor->writes.emplace_back(entry.path(), std::vector<char>(std::istreambuf_iterator<char>(in), {}));
  }
}

bool AddChainedXText(const fs::path& scene, const fs::path& dataFolder, ConversionFloor* floor) {
  const fs::path text = dataFolder / "kvxtemp.x";
  if (Convert3dsToX(scene.c_str(), text.c_str()) != kThreedsToXDone) return false;
  std::ifstream in(text, std::ios::binary);
  floor->writes.emplace_back(text, std::vector<char>(std::istreambuf_iterator<char>(in), {}));
  floor->chainedConverter = "tazox.dll";
  floor->chainedModel = text;
  return true;
}

bool RunFloorOnce(const ConversionFloor& floor) {
  for (const fs::path& path : floor.reads)
    if (!ReadWhole(path)) return false;
  for (const auto& [path, bytes] : floor.writes)
    if (!WriteWhole(path, bytes)) return false;
  return floor.chainedConverter.empty() || RunChained(floor.chainedConverter, floor.chainedModel);
}
