/*
 * Loads Hastrel.dll, looks up its three exports and drives one conversion at a time. The Convert
 * export fills in a block pointer and size, the block is parsed into a KvxObject, and the block is
 * handed to the Free export before the parsed object is returned. Bytes go through a temporary
 * file first, and FrameChain follows child links down from the root frame.
 */
#include "hastrel_library.h"

#include "mdl_writer.h"

namespace mdl_test {

HastrelLibrary::HastrelLibrary() {
  module_ = LoadLibraryA("Hastrel.dll");
  if (!module_) return;
  pass_ = reinterpret_cast<PassCoreDataFn>(GetProcAddress(module_, kPassCoreDataExport));
  convert_ = reinterpret_cast<ConvertFn>(GetProcAddress(module_, kConvertExport));
  free_ = reinterpret_cast<FreeFn>(GetProcAddress(module_, kFreeExport));
}

HastrelLibrary::~HastrelLibrary() {
  if (module_) FreeLibrary(module_);
}

// The sentinel pointer and 0xDEADBEEF size show whether a failing Convert wrote to either
// out-parameter.
std::unique_ptr<KvxObject> HastrelLibrary::ConvertFile(const std::string& path) const {
  unsigned char sentinel = 0;
  unsigned char* block = &sentinel;
  uint32_t size = 0xDEADBEEF;
  if (!convert_(path.c_str(), &block, &size)) {
    EXPECT_EQ(&sentinel, block) << "a failed Convert leaves its out-parameters";
    EXPECT_EQ(0xDEADBEEFu, size);
    return nullptr;
  }
  KvxObject* object = nullptr;
  bool parsed = ParseKvxBlock(block, size, &object);
  // The block goes back to Free whether or not it parsed.
  free_(block);
  EXPECT_TRUE(parsed) << path << ": the block does not read back";
  return std::unique_ptr<KvxObject>(parsed ? object : nullptr);
}

std::unique_ptr<KvxObject> HastrelLibrary::ConvertBytes(const std::string& name,
                                                        const std::vector<uint8_t>& bytes) const {
  return ConvertFile(WriteTempFile(name, bytes));
}

std::vector<const KvxFrame*> FrameChain(const KvxObject& object) {
  std::vector<const KvxFrame*> chain;
  for (const KvxFrame* frame = object.rootFrame; frame; frame = frame->child) chain.push_back(frame);
  return chain;
}

}  // namespace mdl_test
