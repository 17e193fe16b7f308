#include "object_file_loader.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <convert/kvx_reader.h>
#include <convert/whole_file.h>
#include <host/converter_interface.h>
#include <host/export_address.h>
#include <windows.h>

namespace {

constexpr size_t kLibraryNameBytes = 264;

void* chainedCoreData = nullptr;

bool SameIgnoringCase(const char* a, const char* b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  return *a == *b;
}

// The text after the last "." of the path, searched from its last character
// down to its second; empty when there is none. A folder separator ends the
// search, so a "." in a folder name never makes the extension (and with it
// the converter library's name) carry a path.
const char* PathExtension(const char* path) {
  size_t length = std::strlen(path);
  for (size_t i = length; i-- > 1;) {
    if (path[i] == '\\' || path[i] == '/') break;
    if (path[i] == '.') return path + i + 1;
  }
  return path + length;
}

HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsOpen(HANDLE file) { return file != INVALID_HANDLE_VALUE && file != nullptr; }

}  // namespace

void SetChainedCoreData(void* coreData) { chainedCoreData = coreData; }

bool FileExists(const char* path) {
  HANDLE file = OpenForReading(path);
  if (!IsOpen(file)) return false;
  CloseHandle(file);
  return true;
}

bool ReadFileIntoBlock(const char* path, unsigned char** block, uint32_t* size) {
  std::unique_ptr<unsigned char[]> data;
  auto hold = [&data](size_t bytes) {
    data = std::make_unique_for_overwrite<unsigned char[]>(bytes == 0 ? 1 : bytes);
    return data.get();
  };
  size_t bytes = 0;
  if (!ReadWholeFile(path, hold, &bytes)) return false;
  *block = data.release();
  *size = static_cast<uint32_t>(bytes);
  return true;
}

bool ConvertWithLibrary(const char* path, const char* extension, KvxObject** object) {
  *object = nullptr;
  char name[kLibraryNameBytes];
  int length = std::snprintf(name, sizeof name, "tazo%s.dll", extension);
  if (length < 0 || static_cast<size_t>(length) >= sizeof name) return false;
  for (char* c = name; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  }
  HMODULE library = LoadLibraryA(name);
  if (library == nullptr) return false;
  // Unloaded on every way out, also when parsing runs out of memory.
  struct Loaded {
    HMODULE library;
    ~Loaded() { FreeLibrary(library); }
  } loaded{library};
  auto passCoreData = ExportAs<PassCoreDataFn>(GetProcAddress(library, kPassCoreDataExport));
  auto convert = ExportAs<ConvertFn>(GetProcAddress(library, kConvertExport));
  auto free = ExportAs<FreeFn>(GetProcAddress(library, kFreeExport));
  if (convert == nullptr || free == nullptr) return false;
  if (passCoreData != nullptr) passCoreData(chainedCoreData);
  unsigned char* converted = nullptr;
  uint32_t convertedSize = 0;
  if (!convert(path, &converted, &convertedSize)) return false;
  // The block stays the chained library's until its Free, which it goes back
  // to on every way out: it is read where it lies, and the object holds
  // copies of what it needs.
  struct Returned {
    FreeFn free;
    unsigned char* block;
    ~Returned() { free(block); }
  } returned{free, converted};
  if (converted == nullptr && convertedSize != 0) return false;
  const unsigned char empty = 0;
  return ParseKvxBlock(converted != nullptr ? converted : &empty, convertedSize, object);
}

bool LoadObjectFile(const char* path, KvxObject** object) {
  *object = nullptr;
  const char* extension = PathExtension(path);
  // The MD3 converter reads the folder the path names, so the path itself
  // need not exist.
  if (!SameIgnoringCase(extension, "MD3") && !FileExists(path)) {
    SetLoadError(kLoadErrorFileMissing);
    return false;
  }
  bool got = false;
  if (SameIgnoringCase(extension, "KVX")) {
    unsigned char* block = nullptr;
    uint32_t size = 0;
    if (ReadFileIntoBlock(path, &block, &size)) {
      const std::unique_ptr<unsigned char[]> held(block);
      got = ParseKvxBlock(block, size, object);
    }
  } else {
    got = ConvertWithLibrary(path, extension, object);
  }
  if (!got) {
    SetLoadError(kLoadErrorNoBlock);
    *object = nullptr;
    return false;
  }
  return true;
}
