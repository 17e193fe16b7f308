// The device the runtime lends out, and its vertex declarations.
#include <vector>

#include "d3d_objects.h"

namespace platform::d3d {
namespace {

std::atomic<size_t> g_liveObjects{0};

class VertexDeclaration final : public Counted<IDirect3DVertexDeclaration9> {
 public:
  explicit VertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : elements_(std::move(elements)) {}
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override {
    if (!count) return D3DERR_INVALIDCALL;
    if (elements) {
      for (size_t i = 0; i < elements_.size(); ++i) elements[i] = elements_[i];
    }
    *count = static_cast<UINT>(elements_.size());
    return D3D_OK;
  }

 private:
  std::vector<D3DVERTEXELEMENT9> elements_;
};

// Lives for the whole process: the runtime never gives its device up.
class Device final : public IDirect3DDevice9 {
 public:
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                  IDirect3DVertexDeclaration9** declaration) override {
    if (!elements || !declaration) return D3DERR_INVALIDCALL;
    if (Direct3DFailureSwitches().createVertexDeclaration) return E_OUTOFMEMORY;
    std::vector<D3DVERTEXELEMENT9> copy;
    if (!CopyDeclaration(elements, &copy)) return D3DERR_INVALIDCALL;
    *declaration = new VertexDeclaration(std::move(copy));
    return D3D_OK;
  }
};

}  // namespace

void CountObjectMade() { ++g_liveObjects; }
void CountObjectGone() { --g_liveObjects; }

bool CopyDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out) {
  // Copied in one step: element by element the vector grew three times for
  // the few elements of every mesh.
  for (size_t i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
    if (elements[i].Stream == 0xFF) {
      out->assign(elements, elements + i + 1);
      return true;
    }
  }
  out->assign(elements, elements + MAX_FVF_DECL_SIZE);
  return false;
}

size_t DeclarationLength(const D3DVERTEXELEMENT9* elements) {
  for (size_t i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
    if (elements[i].Stream == 0xFF) return i + 1;
  }
  return 0;
}

}  // namespace platform::d3d

namespace platform {

IDirect3DDevice9* SharedDirect3DDevice() {
  static auto* device = new d3d::Device;
  return device;
}

Direct3DFailures& Direct3DFailureSwitches() {
  static Direct3DFailures switches;
  return switches;
}

size_t LiveDirect3DObjects() { return d3d::g_liveObjects.load(); }

}  // namespace platform
