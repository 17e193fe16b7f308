/*
 * Runs a model through a converter library. The three-argument form loads the library, checks that
 * it exports Convert and Free, and passes the converted block to the caller's taker. The
 * two-argument form wraps it with a taker that copies the block into the result.
 */
#include <runtime/converter_host.h>

#include <cstdint>
#include <utility>
#include <vector>

#include <runtime/loaded_converter.h>

namespace runtime {

ConversionResult ConvertWithLibrary(const std::string& converter, const std::string& model) {
  std::vector<unsigned char> copy;
  ConversionResult result = ConvertWithLibrary(converter, model, [&](const unsigned char* block, uint32_t size) {
    // The block is copied inside the callback; a null block leaves the copy empty.
    if (block) copy.assign(block, block + size);
  });
  result.block = std::move(copy);
  return result;
}

ConversionResult ConvertWithLibrary(const std::string& converter, const std::string& model, const BlockTaker& take) {
  ConversionResult result;
  const LoadedConverter library(converter);
  if (!library.Loaded()) {
    result.error = "cannot load converter '" + converter + "'";
    return result;
  }
  if (!library.Converts()) {
    result.error = "'" + converter + "' exports no Convert and Free";
    return result;
  }
  result.loaded = true;
  result.converted = library.ConvertOnce(model, take);
  if (!result.converted) result.error = "the converter could not convert '" + model + "'";
  return result;
}

}  // namespace runtime
