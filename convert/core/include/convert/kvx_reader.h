// The KVX block reader: one block back into the object model. Every read is
// checked against the bytes held; a block that runs past its end, holds an
// inconsistent structure, nests deeper than kKvxMaxNesting or asks for more
// memory than its size allows is refused and nothing it made is kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include <convert/kvx_records.h>

// The read position over the bytes held.
struct KvxReadCursor {
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  int depth = 0;  // nesting of streams now open
  // Bytes of records and arrays the parse may still allocate. Over() gives
  // kKvxReadBytesPerBlockByte per byte of the block, at most a conversion's
  // memory ceiling (convert/input_cost_budget.h); 0 allows nothing.
  uint64_t allocationBudget = 0;

  static KvxReadCursor Over(const unsigned char* data, size_t size);
  size_t Remaining() const { return size - position; }
  // Takes count records of recordBytes each from the budget, or refuses
  // them and leaves it as it was.
  bool Charge(uint64_t count, uint64_t recordBytes);
};

// On success *object holds a new model that the caller deletes; on failure
// *object is left as it was, and so on std::bad_alloc, which passes on to
// the caller with nothing the parse made kept.
bool ParseKvxBlock(const unsigned char* block, size_t size, KvxObject** object);

// The file level and the record readers, for callers that hold a cursor
// already. On failure what a record reader stored stays reachable from its
// slot, so deleting the parent releases it.
bool ReadKvxFile(KvxObject** object, KvxReadCursor& cursor);
bool ParseFrame(KvxFrame** frame, KvxReadCursor& cursor);
bool ParseMesh(KvxMesh** mesh, KvxReadCursor& cursor);
bool ParseAnimationSet(KvxAnimationSet** set, KvxReadCursor& cursor);
bool ParseAnimation(KvxAnimation** animation, KvxReadCursor& cursor);
