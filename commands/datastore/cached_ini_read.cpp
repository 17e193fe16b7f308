// Reading a cached store's file: lines, headers and entries, nothing trimmed
// but the start of a line.
#include <cstring>

#include <platform_files.h>
#include <windows.h>

#include <host/final_path.h>

#include "cached_ini_file.h"

namespace {

constexpr int kPieceBytes = 1024;

// Carriage returns at the end of a line are part of its line end, whatever
// text mode does with them (Windows turns only a CR LF pair into LF): a value
// never ends in one, so what is read is what a write gives back.
void DropLineEnd(std::string& line) {
  while (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

bool ReadIniLine(FILE*& file, std::string& line) {
  if (!file) return false;
  line.clear();
  char piece[kPieceBytes];
  while (std::fgets(piece, kPieceBytes, file)) {
    // A NUL byte ends what is kept of the piece, a line feed after it included.
    size_t length = std::strlen(piece);
    const char* feed = static_cast<const char*>(std::memchr(piece, '\n', length));
    if (feed) length = static_cast<size_t>(feed - piece);
    line.append(piece, length);
    if (feed) {
      DropLineEnd(line);
      return true;
    }
  }
  std::fclose(file);
  file = nullptr;
  DropLineEnd(line);
  return !line.empty();  // the last line, when it had no line feed
}

bool LoadCachedIni(CachedINIFile& store) {
  if (!store.FileName()) return false;
  bool replaceable = false;
  // Carriage returns before a line feed go below.
  FILE* file = OpenCachedIni(store.FileName(), &replaceable);
  if (!file) return replaceable;
  std::string section;
  std::string line;
  while (ReadIniLine(file, line)) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) continue;
    std::string_view text = std::string_view(line).substr(start);
    if (text.front() == '[') {
      size_t close = text.find(']');
      section = std::string(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      continue;
    }
    size_t equals = text.find('=');
    std::string key(text.substr(0, equals));
    std::string value = equals == std::string_view::npos ? std::string() : std::string(text.substr(equals + 1));
    store.SetStr(section.c_str(), key.c_str(), value.c_str());
  }
  return true;
}
