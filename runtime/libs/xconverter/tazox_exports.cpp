// tazox.dll: the runtime's converter for the X format, in the form the 3DS
// converter relies on: .x text in, one "MAGICKVX" block out.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include <convert/kvx_writer.h>
#include <host/export.h>
#include <windows.h>

#include "x_scene.h"
#include "x_scene_object.h"
#include "x_text_file.h"

ORVEK_EXPORT void PassCoreData(void* coreData);
ORVEK_EXPORT bool Convert(const char* path, unsigned char** block, uint32_t* size);
ORVEK_EXPORT void Free(unsigned char* block);

namespace {

void* coreData = nullptr;

}  // namespace

void PassCoreData(void* data) { coreData = data; }

// Returns false for any null argument, an unreadable file, a parse failure or a failed object
// build, with the parse and build errors printed to stderr. A std::bad_alloc inside also ends as
// false instead of leaving the exported function.
bool Convert(const char* path, unsigned char** block, uint32_t* size) {
  if (path == nullptr || block == nullptr || size == nullptr) return false;
  try {
    XTextFile text;
    if (!ReadXTextFile(path, &text)) return false;
    XSceneText scene;
    std::string error;
    if (!ParseXScene(text.Bytes(), text.Length(), &scene, &error)) {
      std::fprintf(stderr, "tazox: %s: %s\n", path, error.c_str());
      return false;
    }
    KvxObject* object = BuildXSceneObject(scene, &error);
    if (object == nullptr) {
      std::fprintf(stderr, "tazox: %s: %s\n", path, error.c_str());
      return false;
    }
    // The object is needed only to build the block, so it is deleted whether or not building
    // succeeded. On success *block stays with the caller until Free.
    bool built = BuildKvxBlock(object, block, size);
    delete object;
    return built;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Blocks from Convert go back through FreeKvxBlock, the writer's own release.
void Free(unsigned char* block) { FreeKvxBlock(block); }
