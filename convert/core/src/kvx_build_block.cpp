// The whole block: the counting pass, one allocation, the writing pass.
#include <convert/kept_memory.h>
#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include <memory>

#include "kvx_write_support.h"

bool WriteKvxFile(const KvxObject* object, KvxCursor cursor, uint32_t& counter) {
  if (!object) return false;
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

bool BuildKvxBlock(const KvxObject* object, unsigned char** block, uint32_t* size) {
  if (!object || !block || !size) return false;
  uint32_t counted = 0;
  if (!WriteKvxFile(object, nullptr, counted)) return false;
  std::unique_ptr<unsigned char, KeptMemoryDeleter> buffer(static_cast<unsigned char*>(TakeKeptMemory(counted)));
  unsigned char* cursor = buffer.get();
  uint32_t written = 0;
  // The passes run the same code over the same object; a mismatch would mean
  // the object changed underneath, and the block is not handed out then.
  if (!WriteKvxFile(object, &cursor, written) || written != counted || cursor != buffer.get() + counted) return false;
  *block = buffer.release();
  *size = counted;
  return true;
}

void FreeKvxBlock(unsigned char* block) { GiveKeptMemory(block); }
