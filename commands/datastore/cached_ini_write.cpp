// Writing a cached store's file: sorted by composite key, one header per
// section, the empty section first and without a header.
#include <algorithm>
#include <string_view>
#include <vector>

#include <platform_files.h>
#include <windows.h>

#include "cached_ini_file.h"
#include "cached_ini_text.h"
#include "whole_file_replace.h"

namespace {

constexpr size_t kReservedTextBytes = 0x40000;

}  // namespace

std::string CachedIniText(const MemoryStore& store) {
  struct Line {
    std::string_view section, key;
    const StoreValue* value;
  };
  std::vector<Line> lines;
  lines.reserve(store.Entries().size());
  for (const auto& [composite, value] : store.Entries()) {
    std::string_view whole = composite;
    size_t split = CachedIniSplit(whole);
    lines.push_back({whole.substr(0, split), whole.substr(split + 1), &value});
  }
  // Names are lower-case already, so a byte comparison orders them as a
  // case-blind one would; for names without the separator byte this is the
  // order of the composite keys. The empty section comes first, headerless.
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.section != b.section ? a.section < b.section : a.key < b.key; });

  std::string text;
  text.reserve(kReservedTextBytes);
  std::string_view previousSection;
  for (const Line& line : lines) {
    if (line.section != previousSection) {
      if (!text.empty()) text += kTextLineEnd;
      text.append("[").append(line.section).append("]").append(kTextLineEnd);
      previousSection = line.section;
    }
    text.append(line.key).append("=").append(ValueText(*line.value)).append(kTextLineEnd);
  }
  text += kTextLineEnd;
  return text;
}

StoreSave WriteCachedIni(const CachedINIFile& store) {
  if (!store.FileName()) return StoreSave::kRefused;
  if (!store.MayReplaceFile()) return StoreSave::kHeldElsewhere;
  if (ReplaceFileWhole(store.FileName(), CachedIniText(store))) return StoreSave::kWritten;
  return GetLastError() == ERROR_SHARING_VIOLATION ? StoreSave::kHeldElsewhere : StoreSave::kRefused;
}
