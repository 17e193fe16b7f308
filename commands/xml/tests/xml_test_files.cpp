#include "xml_test_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

const pid_t g_owner = getpid();

std::filesystem::path Folder() {
  // Kept for the whole run: the clean-up below reads it at exit.
  static const auto* folder = [] {
    auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("vorlith-tests-" + std::to_string(getpid())));
    std::filesystem::create_directories(*p);
    return p;
  }();
  return *folder;
}

// Removes the folder when the program ends; a death test's child that ends
// through exit() leaves it to the parent.
struct FolderCleanup {
  ~FolderCleanup() {
    if (getpid() != g_owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  }
} g_cleanup;

}  // namespace

std::string TestFolder() { return Folder().string() + "/"; }

std::string WriteTestFile(const std::string& name, const std::string& content) {
  std::filesystem::path path = Folder() / name;
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path.string();
}
