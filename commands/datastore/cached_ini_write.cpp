// Writing a cached store's file: sorted by composite key, one header per
// section, the empty section first and without a header.
#include <algorithm>
#include <string_view>
#include <vector>

#include "cached_ini_file.h"
#include "whole_file_replace.h"

namespace {

constexpr size_t kReservedTextBytes = 0x40000;

}  // namespace

std::string CachedIniText(const MemoryStore& store) {
  std::vector<const StoreEntries::value_type*> sorted;
  sorted.reserve(store.Entries().size());
  for (const auto& entry : store.Entries()) sorted.push_back(&entry);
  // Composite keys are lower-case already, so a byte comparison orders them as
  // a case-blind one would; the separator 0x01 keeps each section together.
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });

  std::string text;
  text.reserve(kReservedTextBytes);
  std::string_view previousSection;
  for (const auto* entry : sorted) {
    std::string_view composite = entry->first;
    size_t separator = composite.find(kStoreKeySeparator);
    std::string_view section = composite.substr(0, separator);
    std::string_view key = composite.substr(separator + 1);
    if (section != previousSection) {
      if (!text.empty()) text += '\n';
      text.append("[").append(section).append("]\n");
      previousSection = section;
    }
    text.append(key).append("=").append(ValueText(entry->second)).append("\n");
  }
  text += '\n';
  return text;
}

void WriteCachedIni(const CachedINIFile& store) {
  if (!store.FileName()) return;
  ReplaceFileWhole(store.FileName(), CachedIniText(store));
}
