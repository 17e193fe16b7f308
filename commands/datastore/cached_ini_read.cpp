// Reading a cached store's file: lines, headers and entries, nothing trimmed
// but the start of a line.
#include <cstring>

#include <windows.h>

#include "cached_ini_file.h"

namespace {

constexpr int kPieceBytes = 1024;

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
      // Text mode here keeps carriage returns; a CRLF line end reads as on Windows.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }
  std::fclose(file);
  file = nullptr;
  return !line.empty();  // the last line, when it had no line feed
}

void LoadCachedIni(CachedINIFile& store) {
  FILE* file = PathFopen(store.FileName(), "r");
  if (!file) return;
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
}
