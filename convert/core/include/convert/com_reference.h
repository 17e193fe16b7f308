// One reference to a COM object (a device mesh, a buffer, a texture), given
// back when its owner goes, so that unwinding from std::bad_alloc releases
// it as a return would.
#pragma once

#include <memory>

template <class T>
struct ComRelease {
  void operator()(T* object) const noexcept {
    if (object) object->Release();
  }
};

template <class T>
using ComReference = std::unique_ptr<T, ComRelease<T>>;
