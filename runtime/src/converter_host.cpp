#include <runtime/converter_host.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <host/converter_interface.h>
#include <runtime/core_block.h>
#include <windows.h>

namespace runtime {

ConversionResult ConvertWithLibrary(const std::string& converter, const std::string& model) {
  std::vector<unsigned char> copy;
  ConversionResult result = ConvertWithLibrary(converter, model, [&](const unsigned char* block, uint32_t size) {
    if (block) copy.assign(block, block + size);
  });
  result.block = std::move(copy);
  return result;
}

ConversionResult ConvertWithLibrary(const std::string& converter, const std::string& model, const BlockTaker& take) {
  ConversionResult result;
  HMODULE library = LoadLibraryA(converter.c_str());
  if (!library) {
    result.error = "cannot load converter '" + converter + "'";
    return result;
  }
  auto passCoreData = reinterpret_cast<PassCoreDataFn>(GetProcAddress(library, kPassCoreDataExport));
  auto convert = reinterpret_cast<ConvertFn>(GetProcAddress(library, kConvertExport));
  auto free = reinterpret_cast<FreeFn>(GetProcAddress(library, kFreeExport));
  if (!convert || !free) {
    result.error = "'" + converter + "' exports no Convert and Free";
    FreeLibrary(library);
    return result;
  }
  result.loaded = true;
  if (passCoreData) passCoreData(CoreBlock());
  unsigned char* block = nullptr;
  uint32_t size = 0;
  result.converted = convert(model.c_str(), &block, &size);
  if (result.converted) {
    take(block, size);
    free(block);
  } else {
    // A false Convert has cleaned up after itself already.
    result.error = "the converter could not convert '" + model + "'";
  }
  FreeLibrary(library);
  return result;
}

}  // namespace runtime
