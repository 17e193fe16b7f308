// A converter library held loaded as the runtime holds it, with Convert and
// Free called once per model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <host/converter_interface.h>
#include <windows.h>

class ConverterSession {
 public:
  explicit ConverterSession(const char* library);
  ~ConverterSession();
  ConverterSession(const ConverterSession&) = delete;
  ConverterSession& operator=(const ConverterSession&) = delete;

  bool Loaded() const { return convert_ && free_; }
  // One Convert and its Free; the block's size in *size and in *held the
  // heap that Convert left in use until Free (the block and the reader's
  // state). False when Convert returned false.
  bool ConvertOnce(const std::string& model, uint32_t* size = nullptr, size_t* held = nullptr);

 private:
  HMODULE library_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
};
