#include "converter_session.h"

#include <runtime/core_block.h>

#include "heap_counter.h"

ConverterSession::ConverterSession(const char* library) : library_(LoadLibraryA(library)) {
  if (!library_) return;
  auto pass = reinterpret_cast<PassCoreDataFn>(GetProcAddress(library_, kPassCoreDataExport));
  convert_ = reinterpret_cast<ConvertFn>(GetProcAddress(library_, kConvertExport));
  free_ = reinterpret_cast<FreeFn>(GetProcAddress(library_, kFreeExport));
  if (pass) pass(runtime::CoreBlock());
}

ConverterSession::~ConverterSession() {
  if (library_) FreeLibrary(library_);
}

bool ConverterSession::ConvertOnce(const std::string& model, uint32_t* size, size_t* held) {
  unsigned char* block = nullptr;
  uint32_t bytes = 0;
  const size_t before = heap::InUse();
  if (!convert_(model.c_str(), &block, &bytes)) return false;
  if (held) *held = heap::InUse() - before;
  free_(block);
  if (size) *size = bytes;
  return true;
}
