// Running a converter library as the runtime does: PassCoreData where
// exported, Convert, take the block, Free.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace runtime {

struct ConversionResult {
  bool loaded = false;      // the converter library and its exports were found
  bool converted = false;   // Convert returned true
  std::vector<unsigned char> block;  // a copy of the returned block
  std::string error;        // why it did not convert
};

// Loads the converter (LoadLibraryA rules), hands it the stand-in's core data
// block when it exports PassCoreData, converts, copies the block, gives it
// back to Free and unloads the converter.
ConversionResult ConvertWithLibrary(const std::string& converter, const std::string& model);

// The same, but the caller takes the block where the converter holds it,
// before Free, instead of a copy (the result's block stays empty): a model's
// block can be tens of megabytes.
using BlockTaker = std::function<void(const unsigned char* block, uint32_t size)>;
ConversionResult ConvertWithLibrary(const std::string& converter, const std::string& model, const BlockTaker& take);

}  // namespace runtime
