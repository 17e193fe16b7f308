// What one load of a cached store's file may hold at once: 128 times the
// bytes read so far, at least 64 MiB, and never more than 512 MiB, whatever
// the file's size (the library lives in a 32-bit game). The line being read
// and every entry made count; an entry is charged each time the file gives
// its key, so a long section name repeated over many short lines counts as
// often as it is kept.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint64_t kCachedLoadBytesPerFileByte = 128;
inline constexpr uint64_t kCachedLoadFloorBytes = uint64_t{64} << 20;
inline constexpr uint64_t kCachedLoadCeilingBytes = uint64_t{512} << 20;

class CachedLoadBudget {
 public:
  explicit CachedLoadBudget(uint64_t ceilingBytes = kCachedLoadCeilingBytes) : ceiling_(ceilingBytes) {}

  // Bytes of the file read.
  void Read(uint64_t bytes) { read_ += bytes; }
  // Takes bytes for what (a short noun); false, with the refusal noted, when
  // the load would hold more than its limit. A refused budget refuses again.
  bool Hold(uint64_t bytes, const char* what);
  void Release(uint64_t bytes) { held_ -= bytes < held_ ? bytes : held_; }
  // Memory ran out before the limit was reached.
  void NoteOutOfMemory() {
    outOfMemory_ = true;
    refusedFor_ = "memory";
  }

  uint64_t Limit() const;
  uint64_t Held() const { return held_; }
  bool Refused() const { return refusedFor_ != nullptr; }
  // Why the load was refused; empty when it was not.
  std::string Refusal() const;

 private:
  uint64_t ceiling_;
  uint64_t read_ = 0;
  uint64_t held_ = 0;
  const char* refusedFor_ = nullptr;
  bool outOfMemory_ = false;
};
