// Hastrel.dll loaded as the runtime loads it, with helpers that convert a
// fixture and read the block back into the object model.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <convert/kvx_reader.h>
#include <convert/kvx_records.h>
#include <host/converter_interface.h>
#include <windows.h>

namespace mdl_test {

class HastrelLibrary {
 public:
  HastrelLibrary();
  ~HastrelLibrary();
  bool Loaded() const { return convert_ && free_ && pass_; }
  void PassCoreData(void* core) const { pass_(core); }

  // Converts the file; on success the block is parsed, handed back to Free
  // and the parsed object returned. On failure null, and the out-parameters
  // are checked to be untouched.
  std::unique_ptr<KvxObject> ConvertFile(const std::string& path) const;
  std::unique_ptr<KvxObject> ConvertBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  HMODULE module_ = nullptr;
  PassCoreDataFn pass_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
};

// The mesh chain of a converted MDL object: root, child, grandchild, ...
std::vector<const KvxFrame*> FrameChain(const KvxObject& object);

}  // namespace mdl_test
