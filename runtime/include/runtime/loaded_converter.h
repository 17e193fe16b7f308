// A converter library loaded as the runtime loads one: LoadLibraryA, its
// Convert and Free, and the core data block passed where it exports
// PassCoreData. Unloaded with the object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <host/converter_interface.h>
#include <windows.h>

namespace runtime {

class LoadedConverter {
 public:
  explicit LoadedConverter(const std::string& library);
  ~LoadedConverter();
  LoadedConverter(const LoadedConverter&) = delete;
  LoadedConverter& operator=(const LoadedConverter&) = delete;

  // The library is loaded; it converts when it exports Convert and Free too.
  bool Loaded() const { return library_ != nullptr; }
  bool Converts() const { return convert_ && free_; }

  // One Convert and its Free; take, when given, sees the block before the
  // Free. False when Convert returned false (or the library cannot convert).
  using BlockTaker = std::function<void(const unsigned char* block, uint32_t size)>;
  bool ConvertOnce(const std::string& model, const BlockTaker& take = nullptr) const;
  // The block of one Convert, copied before its Free; empty when Convert
  // returned false.
  std::vector<unsigned char> Block(const std::string& model) const;

 private:
  HMODULE library_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
};

}  // namespace runtime
