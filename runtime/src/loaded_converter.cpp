/*
 * Wraps a converter library. The constructor loads the library, looks up three exports and, when
 * Converts() is true, hands it the core block. ConvertOnce runs the convert export and frees its
 * output through the library's own free export, and Block copies that output into a vector. The
 * destructor unloads the library.
 */
#include <runtime/loaded_converter.h>

#include <runtime/core_block.h>

namespace runtime {

LoadedConverter::LoadedConverter(const std::string& library) : library_(LoadLibraryA(library.c_str())) {
  if (!library_) return;
  auto pass = reinterpret_cast<PassCoreDataFn>(GetProcAddress(library_, kPassCoreDataExport));
  convert_ = reinterpret_cast<ConvertFn>(GetProcAddress(library_, kConvertExport));
  free_ = reinterpret_cast<FreeFn>(GetProcAddress(library_, kFreeExport));
  if (pass && Converts()) pass(CoreBlock());
}

LoadedConverter::~LoadedConverter() {
  if (library_) FreeLibrary(library_);
}

bool LoadedConverter::ConvertOnce(const std::string& model, const BlockTaker& take) const {
  if (!Converts()) return false;
  unsigned char* block = nullptr;
  uint32_t size = 0;
  // A false Convert has cleaned up after itself already.
  if (!convert_(model.c_str(), &block, &size)) return false;
  if (take) take(block, size);
  // The block is freed by the library that made it, after take has returned, so take must copy
  // anything it wants to keep.
  free_(block);
  return true;
}

std::vector<unsigned char> LoadedConverter::Block(const std::string& model) const {
  std::vector<unsigned char> copy;
  ConvertOnce(model, [&copy](const unsigned char* block, uint32_t size) {
    // A null block leaves copy empty, as does a failed or impossible conversion.
    if (block) copy.assign(block, block + size);
  });
  return copy;
}

}  // namespace runtime
