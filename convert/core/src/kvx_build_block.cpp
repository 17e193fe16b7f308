// The whole block: the counting pass, one allocation, the writing pass.
#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include <new>

#include "kvx_write_support.h"

bool WriteKvxFile(const KvxObject* object, KvxCursor cursor, uint32_t& counter) {
  if (!object) return false;
  KvxWritePass pass;
  bool ok = WriteString(kKvxMagic, cursor, counter) && WriteDword(1, cursor, counter) &&
            WriteDword(0, cursor, counter) && WriteDword(0, cursor, counter);
  unsigned char* sizeField;
  if (!ok || !BeginExactBlock(kvx::kRootFrame, cursor, counter, &sizeField) ||
      !WriteFrame(object->rootFrame, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  if (!BeginExactBlock(kvx::kAnimationSetBlock, cursor, counter, &sizeField) ||
      !WriteAnimationSet(object->animationSet, cursor, counter))
    return false;
  EndExactBlock(sizeField, cursor);
  return true;
}

namespace {

// The buffer of the last block given back, kept for the next one: a
// converter held loaded writes blocks of the same size on every conversion,
// and fresh pages cost a page fault each. Larger blocks go back at once.
constexpr uint32_t kKeptBlockBytes = uint32_t{1} << 20;

struct BlockBuffers {
  unsigned char* lastBuilt = nullptr;  // handed out, not yet given back
  uint32_t lastBuiltCapacity = 0;
  unsigned char* spare = nullptr;
  uint32_t spareCapacity = 0;
  ~BlockBuffers() { delete[] spare; }
};

BlockBuffers& Buffers() {
  static BlockBuffers buffers;
  return buffers;
}

unsigned char* TakeBlockBuffer(uint32_t bytes, uint32_t* capacity) {
  BlockBuffers& buffers = Buffers();
  if (buffers.spare && buffers.spareCapacity >= bytes) {
    unsigned char* buffer = buffers.spare;
    *capacity = buffers.spareCapacity;
    buffers.spare = nullptr;
    buffers.spareCapacity = 0;
    return buffer;
  }
  *capacity = bytes;
  return new (std::nothrow) unsigned char[bytes];
}

void GiveBackBlockBuffer(unsigned char* buffer, uint32_t capacity) {
  BlockBuffers& buffers = Buffers();
  if (capacity > kKeptBlockBytes || buffers.spareCapacity >= capacity) {
    delete[] buffer;
    return;
  }
  delete[] buffers.spare;
  buffers.spare = buffer;
  buffers.spareCapacity = capacity;
}

}  // namespace

bool BuildKvxBlock(const KvxObject* object, unsigned char** block, uint32_t* size) {
  if (!object || !block || !size) return false;
  uint32_t counted = 0;
  if (!WriteKvxFile(object, nullptr, counted)) return false;
  uint32_t capacity = 0;
  unsigned char* buffer = TakeBlockBuffer(counted, &capacity);
  if (!buffer) return false;
  unsigned char* cursor = buffer;
  uint32_t written = 0;
  // The passes run the same code over the same object; a mismatch would mean
  // the object changed underneath, and the block is not handed out then.
  if (!WriteKvxFile(object, &cursor, written) || written != counted || cursor != buffer + counted) {
    GiveBackBlockBuffer(buffer, capacity);
    return false;
  }
  BlockBuffers& buffers = Buffers();
  // A block handed out before and never given back stays its owner's.
  buffers.lastBuilt = buffer;
  buffers.lastBuiltCapacity = capacity;
  *block = buffer;
  *size = counted;
  return true;
}

void FreeKvxBlock(unsigned char* block) {
  if (!block) return;
  BlockBuffers& buffers = Buffers();
  if (block == buffers.lastBuilt) {
    buffers.lastBuilt = nullptr;
    GiveBackBlockBuffer(block, buffers.lastBuiltCapacity);
    return;
  }
  delete[] block;
}
