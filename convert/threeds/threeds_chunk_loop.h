// The loop over the sub-chunks of one chunk. The running count starts behind
// the chunk's own data and grows by each sub-chunk's length until it reaches
// the chunk's length.
#pragma once

#include <cstdint>

#include "threeds_source.h"

struct ThreedsReaderState;

enum class ChunkLoopKind {
  kSkip,      // an id the table does not list is skipped by its length
  kWordScan,  // an id the table does not list moves the reading on by two bytes
};

// What a dispatcher returns for an id that its table does not list.
inline constexpr int64_t kChunkNotListed = -1;
inline constexpr uint32_t kChunkHeaderBytes = 6;

// dispatch(id) reads the sub-chunk of a listed id and returns its length, or
// returns kChunkNotListed. stopAfterSubChunk() ends the loop early.
template <typename Dispatch, typename Stop>
void RunChunkLoop(ThreedsReaderState& reader, ChunkLoopKind kind, const ChunkSpan& chunk, Dispatch&& dispatch,
                  Stop&& stopAfterSubChunk) {
  uint64_t count = Position3dsFile(reader) - chunk.start;
  while (count < chunk.length) {
    uint16_t id = Read3dsWord(reader);
    int64_t length = dispatch(id);
    if (length == kChunkNotListed) {
      if (kind == ChunkLoopKind::kWordScan) {
        count += 2;
        if (stopAfterSubChunk()) break;
        continue;
      }
      length = SkipChunk(reader);
    }
    // A sub-chunk shorter than its own header cannot be stepped over; it
    // ends the loop of the chunk that holds it.
    if (length < kChunkHeaderBytes) break;
    count += static_cast<uint64_t>(length);
    if (stopAfterSubChunk()) break;
  }
}

template <typename Dispatch>
void RunChunkLoop(ThreedsReaderState& reader, ChunkLoopKind kind, const ChunkSpan& chunk, Dispatch&& dispatch) {
  RunChunkLoop(reader, kind, chunk, dispatch, [] { return false; });
}
