#include "load_memory_budget.h"

#include <algorithm>
#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

using namespace xercesc;

// In front of each block, padded to the strictest alignment.
struct LoadMemoryBudget::Block {
  Block* previous;
  Block* next;
  uint64_t size;
};

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kHeader = (sizeof(LoadMemoryBudget::Block) + kAlign - 1) / kAlign * kAlign;

}  // namespace

uint64_t LoadMemoryBound(uint64_t fileSize) {
  uint64_t scaled = fileSize > UINT64_MAX / kLoadMemoryPerFileByte ? UINT64_MAX : fileSize * kLoadMemoryPerFileByte;
  return std::max(kLoadMemoryFloor, scaled);
}

void LoadMemoryBudget::Arm(uint64_t newLimit) {
  limit = newLimit;
  armed = true;
  exceeded = false;
}

MemoryManager* LoadMemoryBudget::getExceptionMemoryManager() { return XMLPlatformUtils::fgMemoryManager; }

void* LoadMemoryBudget::allocate(XMLSize_t size) {
  if (armed && (size > limit || held > limit - size)) {
    // Once is enough: the library lets this exception through every frame,
    // and what it frees or allocates while unwinding must not throw again.
    armed = false;
    exceeded = true;
    throw OutOfMemoryException();
  }
  if (size > SIZE_MAX - kHeader) throw OutOfMemoryException();
  void* memory = ::operator new(size + kHeader, std::nothrow);
  if (!memory) throw OutOfMemoryException();
  auto* block = new (memory) Block{nullptr, blocks, size};
  if (blocks) blocks->previous = block;
  blocks = block;
  held += size;
  return static_cast<char*>(memory) + kHeader;
}

void LoadMemoryBudget::deallocate(void* p) {
  if (!p) return;
  auto* block = reinterpret_cast<Block*>(static_cast<char*>(p) - kHeader);
  if (block->previous) block->previous->next = block->next;
  else blocks = block->next;
  if (block->next) block->next->previous = block->previous;
  held -= block->size;
  ::operator delete(static_cast<void*>(block));
}

LoadMemoryBudget::~LoadMemoryBudget() {
  while (blocks) {
    Block* next = blocks->next;
    ::operator delete(static_cast<void*>(blocks));
    blocks = next;
  }
}
