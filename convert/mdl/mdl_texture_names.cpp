#include "mdl_texture_names.h"

#include <cstring>
#include <string_view>

bool IsSafeMdlTextureName(const char* name) {
  std::string_view text(name);
  if (text.empty() || text.front() == '/' || text.front() == '\\') return false;
  if (text.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = text.size();
    if (text.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool MdlTextureFilePath(const char* dataFolder, const char* name, char (&path)[260]) {
  if (!IsSafeMdlTextureName(name)) return false;
  // A data folder made from an empty folder path names the root (or the
  // current folder): no place for the model's files.
  if (!dataFolder || dataFolder[0] == '\0' || std::strcmp(dataFolder, "\\") == 0 ||
      std::strcmp(dataFolder, "/") == 0) {
    return false;
  }
  size_t folder = std::strlen(dataFolder);
  size_t file = std::strlen(name);
  if (folder + file >= sizeof path) return false;
  std::memcpy(path, dataFolder, folder);
  std::memcpy(path + folder, name, file + 1);
  return true;
}
