/*
 * Writes each fuzz input as a file inside one temporary folder. FuzzInputFolder creates that
 * folder on first use under a random name and registers its removal at exit. WriteFuzzInput places
 * the bytes at a name below it, creating subfolders as needed, and aborts the program instead of
 * returning when the file cannot be written.
 */
#include "fuzz_input_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

std::filesystem::path madeFolder;

void RemoveFolder() {
  std::error_code error;
  std::filesystem::remove_all(madeFolder, error);
}

std::string MakeFolder() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  // create_directory returns false for a folder that already exists, so a name that is taken is
  // retried; after 100 failures the program aborts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path folder = base / ("orvek-fuzz-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) {
      madeFolder = folder;
      std::atexit(RemoveFolder);
      return folder.string();
    }
  }
  std::fprintf(stderr, "no folder for the fuzz input below %s\n", base.c_str());
  std::abort();
}

}  // namespace

const std::string& FuzzInputFolder() {
  // The static is initialized once, so every input of the run shares one folder.
  static const std::string folder = MakeFolder();
  return folder;
}

std::string WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size) {
  std::filesystem::path path = std::filesystem::path(FuzzInputFolder()) / name;
  std::filesystem::create_directories(path.parent_path());
  FILE* file = std::fopen(path.c_str(), "wb");
  // An empty input skips fwrite and still yields an empty file.
  bool written = file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size);
  // A failing fclose counts as a failed write, since buffered bytes may not have reached the file.
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "cannot write the fuzz input %s\n", path.c_str());
    std::abort();
  }
  return path.string();
}
