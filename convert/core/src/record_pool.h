// Records of one size given back and handed out again, up to a bound, before
// the allocator sees them; records of other sizes go to the allocator. Under
// AddressSanitizer a record in the pool is poisoned, so that one used after
// its release is still caught.
#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ORVEK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEK_POOL_ASAN 1
#endif
#endif

#if defined(ORVEK_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define ORVEK_POOL_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define ORVEK_POOL_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define ORVEK_POOL_POISON(at, bytes) ((void)(at), (void)(bytes))
#define ORVEK_POOL_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

class RecordPool {
 public:
  constexpr RecordPool(size_t size, size_t most) : size_(size < sizeof(Node) ? 0 : size), most_(most) {}
  // No destructor: a global with one cost a converter's load and unload
  // about 80 microseconds here. Its owner gives the records back with Drain.
  void Drain() {
    while (free_) ::operator delete(Pop());
  }
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  void* Take(size_t bytes) {
    if (free_ && bytes == size_) return Pop();
    return ::operator new(bytes);
  }

  void Give(void* record, size_t bytes) {
    if (!record) return;
    if (size_ == 0 || bytes != size_ || count_ >= most_) {
      ::operator delete(record);
      return;
    }
    free_ = new (record) Node{free_};
    ++count_;
    ORVEK_POOL_POISON(record, bytes);
  }

  size_t Held() const { return count_; }

 private:
  struct Node {
    Node* next;
  };

  void* Pop() {
    Node* node = free_;
    ORVEK_POOL_UNPOISON(node, size_);
    free_ = node->next;
    --count_;
    return node;
  }

  Node* free_ = nullptr;
  size_t count_ = 0;
  size_t size_;  // 0: too small to hold a link, nothing is kept
  size_t most_;
};
