// Shared pieces of the layer's Direct3D objects.
#pragma once

#include <atomic>
#include <cstring>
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

// A mesh's vertex or index buffer: plain memory, locked whole, held in the
// mesh itself, whose references it shares: a buffer the mesh handed out keeps
// the mesh alive, and the mesh's last Release frees both (a converter makes
// a mesh per strip of a model, hundreds per conversion). The buffers of a
// strip or fan of a few vertices keep their bytes inline as well.
template <typename Interface>
class MeshBuffer final : public Interface {
 public:
  MeshBuffer(size_t bytes, IUnknown* owner) : size_(bytes), owner_(owner) {
    if (bytes > kInlineBytes) {
      heap_.assign(bytes, 0);
    } else {
      std::memset(inline_, 0, bytes);
    }
  }
  ~MeshBuffer() override = default;
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD) override {
    if (!data || Direct3DFailureSwitches().lockBuffer || locked_) return D3DERR_INVALIDCALL;
    if (offset > size_ || size > size_ - offset) return D3DERR_INVALIDCALL;
    *data = Data() + offset;
    locked_ = true;
    return D3D_OK;
  }
  HRESULT Unlock() override {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
  }
  UINT GetSize() const override { return static_cast<UINT>(size_); }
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
  unsigned char* Data() { return size_ > kInlineBytes ? heap_.data() : inline_; }

 private:
  static constexpr size_t kInlineBytes = 256;
  size_t size_;
  IUnknown* owner_;
  std::vector<unsigned char> heap_;
  unsigned char inline_[kInlineBytes];
  bool locked_ = false;
};

// The elements of a declaration up to and including its end element; false
// when no end element lies within MAX_FVF_DECL_SIZE entries.
bool CopyDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out);
// The count of a declaration's elements up to and including its end
// element; 0 when no end element lies within MAX_FVF_DECL_SIZE entries.
size_t DeclarationLength(const D3DVERTEXELEMENT9* elements);

}  // namespace platform::d3d
