// The profile functions over one INI file: the section and key lists, the
// values, then writes into the parsed text, each read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "fuzz_input_file.h"

namespace {

// Size of every name-list and value buffer handed to the profile functions.
constexpr DWORD kBufferBytes = 4096;
constexpr size_t kNamesLooked = 8;

// The names of a list the profile functions return, at most kNamesLooked.
std::vector<std::string> NameList(const char* section, const std::string& path) {
  std::vector<char> buffer(kBufferBytes);
  // With a null key this returns the section's key names, or all section names when section is
  // null too. Each name ends in NUL and an empty name ends the list.
  DWORD length = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), kBufferBytes, path.c_str());
  // A list cut short to fit is reported as kBufferBytes - 2 characters, so only a longer report
  // aborts.
  if (length > kBufferBytes - 2) {
    std::fprintf(stderr, "a name list of %lu characters in a buffer of %lu\n", static_cast<unsigned long>(length),
                 static_cast<unsigned long>(kBufferBytes));
    std::abort();
  }
  std::vector<std::string> names;
  // Stops at the empty name that ends the list, or after eight names, so at most 8 keys in 8
  // sections are read.
  for (const char* name = buffer.data(); *name != '\0' && names.size() < kNamesLooked; name += std::strlen(name) + 1)
    names.emplace_back(name);
  return names;
}

std::string Value(const char* section, const char* key, const std::string& path) {
  char buffer[kBufferBytes];
  DWORD length = GetPrivateProfileStringA(section, key, "(none)", buffer, kBufferBytes, path.c_str());
  // The length check comes first so buffer[length] is never read past the end.
  if (length >= kBufferBytes || buffer[length] != '\0') {
    std::fprintf(stderr, "a value of %lu characters not ended where it says\n", static_cast<unsigned long>(length));
    std::abort();
  }
  return buffer;
}

void RequireValue(const char* section, const char* key, const std::string& path, const char* expected) {
  std::string got = Value(section, key, path);
  if (got != expected) {
    std::fprintf(stderr, "[%s] %s reads \"%s\" after writing \"%s\"\n", section, key, got.c_str(), expected);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = WriteFuzzInput("profile.ini", data, size);
  std::vector<std::string> sections = NameList(nullptr, path);
  for (const std::string& section : sections)
    for (const std::string& key : NameList(section.c_str(), path)) Value(section.c_str(), key.c_str(), path);

  // An input with no sections gets its write in a new section named "fuzz".
  const char* section = sections.empty() ? "fuzz" : sections.front().c_str();
  if (!WritePrivateProfileStringA(section, "fuzzkey", "written", path.c_str())) return 0;
  RequireValue(section, "fuzzkey", path, "written");
  std::vector<std::string> keys = NameList(section, path);
  // The first key may be "fuzzkey" itself, so this overwrites the value written above.
  if (!keys.empty() && WritePrivateProfileStringA(section, keys.front().c_str(), "changed", path.c_str()))
    RequireValue(section, keys.front().c_str(), path, "changed");
  // A null value deletes the key.
  if (WritePrivateProfileStringA(section, "fuzzkey", nullptr, path.c_str()))
    RequireValue(section, "fuzzkey", path, "(none)");
  // A null key deletes the whole section; the list read afterwards must still fit the buffer.
  WritePrivateProfileStringA(section, nullptr, nullptr, path.c_str());
  NameList(nullptr, path);
  return 0;
}
