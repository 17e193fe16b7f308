// A converter library (a build of the X converter, or the 3DS converter)
// held loaded as the runtime holds it, with Convert and Free per file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <host/converter_interface.h>
#include <windows.h>

class HeldConverter {
 public:
  explicit HeldConverter(const std::string& library);
  ~HeldConverter();
  HeldConverter(const HeldConverter&) = delete;
  HeldConverter& operator=(const HeldConverter&) = delete;

  bool Loaded() const { return convert_ && free_; }
  // Convert and Free; false when Convert returned false.
  bool ConvertOnce(const std::string& text) const;
  // The block of one Convert, copied before its Free; empty when Convert
  // returned false.
  std::vector<unsigned char> Block(const std::string& text) const;

 private:
  HMODULE library_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
};
