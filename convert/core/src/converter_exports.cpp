// The converter interface every converter library exports: PassCoreData,
// Convert and Free around the library's reader hook.
#include <cstdint>
#include <new>

#include <convert/converter_frame.h>
#include <convert/kvx_writer.h>
#include <host/export.h>

#include "converter_state_internal.h"

ORVEK_EXPORT void PassCoreData(void* coreData);
ORVEK_EXPORT bool Convert(const char* path, unsigned char** block, uint32_t* size);
ORVEK_EXPORT void Free(unsigned char* block);

void PassCoreData(void* coreData) { StoreFrameCoreData(coreData); }

bool Convert(const char* path, unsigned char** block, uint32_t* size) {
  bool made = false;
  unsigned char* built = nullptr;
  uint32_t builtSize = 0;
  try {
    // A conversion goes on without a device; a step that needs one fails
    // there.
    BindHostDevice(nullptr);
    ConverterReaderHook hook = GetReaderHook();
    made = path && block && size && hook.load && hook.load(path) && CurrentObject() &&
           BuildKvxBlock(CurrentObject(), &built, &builtSize);
  } catch (const std::bad_alloc&) {
    // The one place where running out of memory ends: every allocation of a
    // conversion throws, and what it made so far is held by owners, or by
    // the reader's state that Free releases below. No exception may reach
    // the runtime.
    made = false;
  } catch (...) {
    made = false;  // nor may a fault of a reader
  }
  if (!made) {
    FreeKvxBlock(built);
    Free(nullptr);
    return false;
  }
  *block = built;
  *size = builtSize;
  return true;
}

void Free(unsigned char* block) {
  FreeKvxBlock(block);
  ConverterReaderHook hook = GetReaderHook();
  if (hook.release) hook.release();
  ReleaseSetupLibrary();
}
