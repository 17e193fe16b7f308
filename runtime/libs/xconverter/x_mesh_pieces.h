// The corners of a .x mesh as vertices of triangle lists within the core's
// mesh limits: equal corners share one vertex, and a mesh beyond the limits
// is cut into pieces by its faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "x_prepared_pages.h"
#include "x_scene.h"

// 16-bit indices; 0xFFFF is kept free as the device's vertex limit requires.
inline constexpr uint32_t kXMaxPieceVertices = 65534;
inline constexpr uint32_t kXMaxPieceIndices = 65535;

struct XMeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(XMeshVertex) == 32);

// Room for at most the entries given up front, filled in order and handed
// over whole to the mesh made from it, so that nothing is copied again. The
// room's pages are made present as the entries reach them: a bound can be
// far above what is used.
template <typename T, typename Storage = T>
class XPieceArray {
  static_assert(sizeof(T) % sizeof(Storage) == 0);

 public:
  void Allocate(size_t capacity) {
    storage_.reset(new Storage[capacity == 0 ? 1 : capacity * (sizeof(T) / sizeof(Storage))]);
    size_ = 0;
    capacity_ = capacity;
    preparedBytes_ = capacity * sizeof(T) < kXPreparedBytes ? capacity * sizeof(T) : 0;
  }
  // Within the capacity Allocate gave.
  void push_back(const T& value) {
    if ((size_ + 1) * sizeof(T) > preparedBytes_) PrepareMore();
    data()[size_++] = value;
  }
  T* data() { return reinterpret_cast<T*>(storage_.get()); }
  const T* data() const { return reinterpret_cast<const T*>(storage_.get()); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return data()[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  // The storage, at least one element even when there is no room.
  Storage* Release() {
    size_ = capacity_ = preparedBytes_ = 0;
    return storage_.release();
  }

 private:
  [[gnu::noinline]] void PrepareMore() {
    const size_t bytes = capacity_ * sizeof(T);
    const size_t end = bytes - preparedBytes_ > kXPreparedBytes ? preparedBytes_ + kXPreparedBytes : bytes;
    PrepareXPages(reinterpret_cast<unsigned char*>(storage_.get()) + preparedBytes_, end - preparedBytes_);
    preparedBytes_ = end;
  }

  std::unique_ptr<Storage[]> storage_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t preparedBytes_ = 0;
};

struct XMeshPiece {
  XPieceArray<XMeshVertex, unsigned char> vertices;
  XPieceArray<uint16_t> indices;  // empty for a mesh without faces
};

// One piece when the mesh fits, more in face order when it does not. False,
// with the reason in *error, for a face naming a missing vertex or normal,
// or a mesh without faces that holds more vertices than a piece takes.
bool BuildMeshPieces(const XMeshText& text, std::vector<XMeshPiece>* pieces, std::string* error);
