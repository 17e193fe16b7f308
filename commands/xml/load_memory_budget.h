// The memory one parse may hold. Every allocation of a document's builder
// (scanner buffers, entity values, the DOM) goes through it, so text that
// entities multiply is refused once it outgrows the file that carried it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include <xercesc/framework/MemoryManager.hpp>

// The bound for a file of fileSize bytes: kLoadMemoryPerFileByte times its
// size, at least kLoadMemoryFloor, at most kLoadMemoryCeiling whatever the
// size (the plug-in lives in a 32-bit game). The library's DOM alone holds
// up to about 80 bytes per byte of file (one empty element and one character
// of text per five bytes); what grows past 128 comes from text that entities
// or attribute defaults repeat. The node index counts too.
inline constexpr uint64_t kLoadMemoryFloor = uint64_t{64} << 20;
inline constexpr uint64_t kLoadMemoryPerFileByte = 128;
inline constexpr uint64_t kLoadMemoryCeiling = uint64_t{512} << 20;
uint64_t LoadMemoryBound(uint64_t fileSize);

// Also the arena of one document: what the library never gives back (it
// keeps no hold on the entity it makes for an external DTD) goes with it.
class LoadMemoryBudget : public xercesc::MemoryManager {
 public:
  LoadMemoryBudget() = default;
  ~LoadMemoryBudget() override;
  LoadMemoryBudget(const LoadMemoryBudget&) = delete;
  LoadMemoryBudget& operator=(const LoadMemoryBudget&) = delete;

  // Enforces limit (bytes held at once) until Disarm; the count stays exact
  // either way.
  void Arm(uint64_t limit);
  void Disarm() { armed = false; }
  // The parse asked for more than the limit; it was stopped there.
  bool Exceeded() const { return exceeded; }
  uint64_t Limit() const { return limit; }
  uint64_t Held() const { return held; }

  xercesc::MemoryManager* getExceptionMemoryManager() override;
  void* allocate(XMLSize_t size) override;
  void deallocate(void* p) override;

 private:
  // The size of every block held, beside the blocks so that each is exactly
  // what the system allocator gave.
  std::unordered_map<void*, uint64_t> sizes;
  // Every entity reference makes and drops a scanner reader, a block of one
  // large size each time: a few dropped blocks of that range wait for the
  // next request of their size instead of going back to the system. They
  // count as given back.
  static constexpr uint64_t kSpareMinBytes = uint64_t{64} << 10;
  static constexpr uint64_t kSpareMaxBytes = uint64_t{1} << 20;
  static constexpr size_t kSpareBlocks = 4;
  struct Spare {
    void* block;
    uint64_t size;
  };
  Spare spares[kSpareBlocks] = {};
  size_t spareCount = 0;
  uint64_t limit = 0;
  uint64_t held = 0;
  bool armed = false;
  bool exceeded = false;
};
