#include "calbrin_reader.h"

#include <cstdio>
#include <memory>

#include <convert/converter_frame.h>
#include <host/x87_precision.h>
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
  bool written;
  {
    // The chunk trace prints floats with printf, which computes on the x87
    // unit: at the precision a thread starts with, not at a device's 24
    // bits. The runtime's X converter below runs as the game left the unit.
    X87DoublePrecision precision;
    written = Convert3dsToX(path, temporaryPath) == kThreedsToXDone;
  }
  const bool loaded = written && LoadObjectFile(temporaryPath, &object);
  // Owned until it becomes the current object.
  std::unique_ptr<KvxObject> held(object);
  DeleteFileA(temporaryPath);
  if (!loaded) return false;
  SetCurrentObject(held.release());
  return true;
}

bool Free3dsState() {
  delete CurrentObject();
  SetCurrentObject(nullptr);
  return true;
}
