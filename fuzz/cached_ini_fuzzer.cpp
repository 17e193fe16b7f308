// The cached INI store over one file: the load, the text it would write
// back, and that text loaded again, which must give the same text, also for
// names holding the composite keys' separator byte and lines ending in
// carriage returns.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <host/core_data.h>
#include <runtime/core_block.h>

#include "cached_ini_file.h"
#include "fuzz_input_file.h"

namespace {

void PrintEscaped(const char* label, const std::string& text) {
  std::fprintf(stderr, "%s: \"", label);
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\') std::fputc(c, stderr);
    else std::fprintf(stderr, "\\x%02x", c);
  }
  std::fprintf(stderr, "\"\n");
}

}  // namespace

// The stores' runtime strings come from the stand-in's core block.
void* GetCoreData() { return runtime::CoreBlock(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = WriteFuzzInput("store.ini", data, size);
  std::string text;
  {
    CachedINIFile store(path.c_str(), false);
    text = CachedIniText(store);
  }
  std::string again = WriteFuzzInput("store.ini", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  CachedINIFile reread(again.c_str(), false);
  std::string reread_text = CachedIniText(reread);
  if (reread_text != text) {
    std::fprintf(stderr, "the store's own text reads back as other text\n");
    PrintEscaped("written", text);
    PrintEscaped("read back", reread_text);
    std::abort();
  }
  return 0;
}
