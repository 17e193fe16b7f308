// Reading a cached store's file: lines, headers and entries, nothing trimmed
// but the start of a line.
#include "cached_ini_read.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include <platform_files.h>
#include <windows.h>

#include <host/final_path.h>

#include "cached_ini_file.h"

namespace {

// Carriage returns at the end of a line are part of its line end, whatever
// text mode does with them (Windows turns only a CR LF pair into LF): a value
// never ends in one, so what is read is what a write gives back.
void DropLineEnd(std::string& line) {
  while (!line.empty() && line.back() == '\r') line.pop_back();
}

// What an entry holds beside its texts: the tree's node (three links and a
// colour), the key's and the value's records, and the allocator's headers of
// its blocks.
constexpr uint64_t kEntryBytes = 4 * sizeof(void*) + sizeof(std::string) + sizeof(StoreValue) + 3 * 2 * sizeof(void*);

// Appends bytes to line, its growth charged first: the buffer grows to twice
// its capacity at least, and while its text moves both buffers are held.
bool Append(std::string& line, const char* bytes, size_t count, CachedLoadBudget& budget) {
  if (count > line.capacity() - line.size()) {
    const size_t old = line.capacity();
    const size_t grown = std::max(line.size() + count, 2 * old);
    if (!budget.Hold(grown, "a line")) return false;
    line.reserve(grown);
    budget.Release(old);
  }
  line.append(bytes, count);
  return true;
}

}  // namespace

void IniLineReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

IniLineReader::Outcome IniLineReader::ReadIniLine(std::string& line, CachedLoadBudget& budget) {
  line.clear();
  bool dropping = false;  // a NUL byte was met: the rest of the line goes
  for (;;) {
    if (at_ == end_) {
      if (!file_) break;
      at_ = 0;
      end_ = std::fread(buffer_, 1, kBufferBytes, file_);
      budget.Read(end_);
      if (end_ == 0) {
        const bool failed = std::ferror(file_) != 0;
        Close();
        if (failed) return kReadError;
        break;
      }
    }
    const char* start = buffer_ + at_;
    const size_t available = end_ - at_;
    const char* feed = static_cast<const char*>(std::memchr(start, '\n', available));
    const size_t length = feed ? static_cast<size_t>(feed - start) : available;
    if (!dropping) {
      const char* nul = static_cast<const char*>(std::memchr(start, '\0', length));
      dropping = nul != nullptr;
      if (!Append(line, start, nul ? static_cast<size_t>(nul - start) : length, budget)) return kRefused;
    }
    at_ += feed ? length + 1 : length;
    if (feed) {
      DropLineEnd(line);
      return kLine;
    }
  }
  DropLineEnd(line);
  return line.empty() ? kEnd : kLine;  // the last line, when it had no line feed
}

bool ReadCachedIniLines(IniLineReader& lines, CachedINIFile& store, CachedLoadBudget& budget) {
  IniLineReader::Outcome outcome = IniLineReader::kEnd;
  try {
    std::string section;
    std::string line;
    while ((outcome = lines.ReadIniLine(line, budget)) == IniLineReader::kLine) {
      size_t start = line.find_first_not_of(" \t\r");
      if (start == std::string::npos) continue;
      std::string_view text = std::string_view(line).substr(start);
      if (text.front() == '[') {
        size_t close = text.find(']');
        std::string_view name = text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        budget.Release(section.size());
        if (!budget.Hold(name.size(), "a section name")) break;
        section.assign(name);
        continue;
      }
      // The key ends where the line's "=" was; the value runs to the line's
      // end. Both are read in place, no copy made.
      size_t equals = text.find('=');
      const char* key = line.data() + start;
      const char* value = "";
      if (equals != std::string_view::npos) {
        line[start + equals] = '\0';
        value = key + equals + 1;
      }
      const size_t keyBytes = equals == std::string_view::npos ? text.size() : equals;
      const size_t valueBytes = equals == std::string_view::npos ? 0 : text.size() - equals - 1;
      if (!budget.Hold(kEntryBytes + section.size() + 1 + keyBytes + valueBytes, "its entries")) break;
      store.SetStr(section.c_str(), key, value);
    }
  } catch (const std::bad_alloc&) {
    budget.NoteOutOfMemory();
  }
  if (!budget.Refused() && outcome != IniLineReader::kReadError) return true;
  store.Clear();
  return false;
}

bool LoadCachedIni(CachedINIFile& store) {
  if (!store.FileName()) return false;
  bool replaceable = false;
  // Carriage returns before a line feed go below.
  FILE* file = OpenCachedIni(store.FileName(), &replaceable);
  if (!file) return replaceable;
  IniLineReader lines(file);
  CachedLoadBudget budget;
  return ReadCachedIniLines(lines, store, budget);
}
