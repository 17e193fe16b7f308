// GetPrivateProfileStringA: one value, or the list of section or key names.
#include <cstring>
#include <string>

#include <windows.h>

#include "profile_ini.h"

namespace {

using namespace platform::profile;

DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
  size_t n = value.size() < size - 1 ? value.size() : size - 1;  // cut to the buffer
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

// Names, each NUL-terminated, and one more NUL at the end. A list that does
// not fit is cut and still ends in two NULs; the result is then size - 2.
DWORD CopyNameList(const std::vector<std::string_view>& names, LPSTR buffer, DWORD size) {
  std::string list;
  for (std::string_view name : names) {
    list.append(name);
    list.push_back('\0');
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    if (list.empty() && size >= 2) buffer[1] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

void AddUnique(std::vector<std::string_view>* names, std::string_view name) {
  for (std::string_view n : *names)
    if (SameName(n, name)) return;
  names->push_back(name);
}

}  // namespace

extern "C" DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                                 DWORD size, LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::string text;
  ReadWholeFile(ProfilePath(fileName), &text);  // a file that cannot be read holds nothing
  IniDocument doc = ParseIni(text);

  if (!section) {
    std::vector<std::string_view> names;
    for (const IniLine& line : doc.lines)
      if (line.kind == LineKind::Section) AddUnique(&names, line.name);
    return CopyNameList(names, buffer, size);
  }
  std::string_view sectionName = TrimBlanks(section);
  if (!key) {
    std::vector<std::string_view> names;
    for (const IniLine& line : doc.lines)
      if (line.kind == LineKind::Key && line.section >= 0 &&
          SameName(doc.lines[static_cast<size_t>(line.section)].name, sectionName))
        AddUnique(&names, line.name);
    return CopyNameList(names, buffer, size);
  }
  long found = FindKey(doc, sectionName, TrimBlanks(key));
  if (found >= 0) return CopyValue(KeyValue(doc, doc.lines[static_cast<size_t>(found)]), buffer, size);
  std::string_view fallback = defaultValue ? defaultValue : "";
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) fallback.remove_suffix(1);
  return CopyValue(fallback, buffer, size);
}
