/*
 * Loads one converter library, looks up its core-data, Convert and Free exports, and passes it the
 * runtime's core block. Each conversion then calls Convert and hands the block back to that same
 * library's Free.
 */
#include "held_converter.h"

#include <runtime/core_block.h>

HeldConverter::HeldConverter(const std::string& library) : library_(LoadLibraryA(library.c_str())) {
  if (!library_) return;
  auto pass = reinterpret_cast<PassCoreDataFn>(GetProcAddress(library_, kPassCoreDataExport));
  convert_ = reinterpret_cast<ConvertFn>(GetProcAddress(library_, kConvertExport));
  free_ = reinterpret_cast<FreeFn>(GetProcAddress(library_, kFreeExport));
  // The core block is passed only when the library exports that entry; the other two exports are
  // checked by Loaded.
  if (pass) pass(runtime::CoreBlock());
}

HeldConverter::~HeldConverter() {
  if (library_) FreeLibrary(library_);
}

bool HeldConverter::ConvertOnce(const std::string& text) const {
  unsigned char* block = nullptr;
  uint32_t size = 0;
  // Callers check Loaded first, since convert_ and free_ are called here without a null test.
  if (!convert_(text.c_str(), &block, &size)) return false;
  free_(block);
  return true;
}

std::vector<unsigned char> HeldConverter::Block(const std::string& text) const {
  unsigned char* block = nullptr;
  uint32_t size = 0;
  if (!convert_(text.c_str(), &block, &size)) return {};
  // The bytes are copied before Free because the block belongs to the library.
  std::vector<unsigned char> copy(block, block + size);
  free_(block);
  return copy;
}
