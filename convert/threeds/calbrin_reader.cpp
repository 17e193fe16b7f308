#include "calbrin_reader.h"

#include <cstdio>

#include <convert/converter_frame.h>
#include <windows.h>

#include "object_file_loader.h"
#include "threeds_to_x.h"

bool Convert3dsFile(const char* path) {
  if (!PrepareDataFolder()) return false;
  char temporaryPath[MAX_PATH];
  int length = std::snprintf(temporaryPath, sizeof temporaryPath, "%s%s", DataFolder(), kTemporaryXFileName);
  if (length < 0 || static_cast<size_t>(length) >= sizeof temporaryPath) return false;
  SetChainedCoreData(FrameCoreData());
  KvxObject* object = nullptr;
  const bool written = Convert3dsToX(path, temporaryPath) == kThreedsToXDone;
  bool loaded = written && LoadObjectFile(temporaryPath, &object);
  DeleteFileA(temporaryPath);
  if (!loaded) return false;
  SetCurrentObject(object);
  return true;
}

bool Free3dsState() {
  delete CurrentObject();
  SetCurrentObject(nullptr);
  return true;
}
