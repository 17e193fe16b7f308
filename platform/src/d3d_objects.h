// Shared pieces of the layer's Direct3D objects.
#pragma once

#include <atomic>
#include <vector>

#include <d3d9.h>
#include <d3dx9.h>
#include <platform_d3d.h>

namespace platform::d3d {

void CountObjectMade();
void CountObjectGone();

// Reference counting for the layer's objects; the last Release deletes.
template <typename Interface>
class Counted : public Interface {
 public:
  Counted() { CountObjectMade(); }
  ~Counted() override { CountObjectGone(); }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG refs_ = 1;
};

// A vertex or index buffer: plain memory, locked whole.
template <typename Interface>
class MemoryBuffer final : public Counted<Interface> {
 public:
  explicit MemoryBuffer(size_t bytes) : bytes_(bytes, 0) {}
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override {
    if (!data || Direct3DFailureSwitches().lockBuffer || locked_) return D3DERR_INVALIDCALL;
    if (offset > bytes_.size() || size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
    *data = bytes_.data() + offset;
    locked_ = true;
    return D3D_OK;
  }
  HRESULT Unlock() override {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
  }
  UINT GetSize() const override { return static_cast<UINT>(bytes_.size()); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, 0, D3DPOOL_MANAGED, GetSize(), 0};
    return D3D_OK;
  }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{D3DFMT_INDEX16, D3DRTYPE_INDEXBUFFER, 0, D3DPOOL_MANAGED, GetSize()};
    return D3D_OK;
  }
  unsigned char* Data() { return bytes_.data(); }

 private:
  std::vector<unsigned char> bytes_;
  bool locked_ = false;
};

// The elements of a declaration up to and including its end element; false
// when no end element lies within MAX_FVF_DECL_SIZE entries.
bool CopyDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out);

}  // namespace platform::d3d
