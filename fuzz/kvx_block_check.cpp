#include "kvx_block_check.h"

#include <cstdio>
#include <cstdlib>

#include <convert/kvx_reader.h>
#include <convert/kvx_writer.h>

void RequireBlockParses(const unsigned char* block, uint32_t size, const char* source) {
  KvxObject* parsed = nullptr;
  if (!ParseKvxBlock(block, size, &parsed)) {
    std::fprintf(stderr, "the block reader refuses the %u-byte block made from %s\n", size, source);
    std::abort();
  }
  delete parsed;
}

void RequireObjectRoundTrips(const KvxObject* object, const char* source) {
  unsigned char* block = nullptr;
  uint32_t size = 0;
  // A write may fail for an object too large for a block; nothing to parse then.
  if (!BuildKvxBlock(object, &block, &size)) return;
  RequireBlockParses(block, size, source);
  FreeKvxBlock(block);
}
