// A converter library held loaded as the runtime holds it, with Convert and
// Free called once per model, and the heap Convert leaves held until Free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <runtime/loaded_converter.h>

class ConverterSession {
 public:
  explicit ConverterSession(const char* library) : library_(library) {}

  bool Loaded() const { return library_.Converts(); }
  // One Convert and its Free; the block's size in *size and in *held the
  // heap that Convert left in use until Free (the block and the reader's
  // state). False when Convert returned false.
  bool ConvertOnce(const std::string& model, uint32_t* size = nullptr, size_t* held = nullptr);

 private:
  runtime::LoadedConverter library_;
};
