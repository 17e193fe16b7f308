// A runtime function bound by its decorated name on first use, then called
// through the cached address.
#pragma once

#include <cstddef>

#include <host/core_data.h>
#include <host/export_address.h>
#include <host/host_library.h>
#include <windows.h>

// Where a binding finds its module: a HostLibrary, or a module handle word of
// the core data block, read when the binding is made.
class HostModuleSource {
 public:
  static HostModuleSource FromLibrary(const HostLibrary& library) { return HostModuleSource(&library, 0); }
  static HostModuleSource FromCoreField(size_t offset) { return HostModuleSource(nullptr, offset); }

  HMODULE Read() const {
    if (library_) return library_->Handle();
    void* core = GetCoreData();
    return core ? CoreModuleHandle(core, offset_) : nullptr;
  }

 private:
  HostModuleSource(const HostLibrary* library, size_t offset) : library_(library), offset_(offset) {}
  const HostLibrary* library_;
  size_t offset_;
};

template <class Signature>
class LazyHostFunction;

template <class R, class... Args>
class LazyHostFunction<R(Args...)> {
 public:
  LazyHostFunction(HostModuleSource source, const char* decoratedName) : source_(source), name_(decoratedName) {}

  // Binds on the first call that finds the function and never again after.
  // While the module or the export is missing nothing is cached, so a later
  // call (once the core data block arrived or the library exists) binds.
  bool Bind() {
    if (bound_) return true;
    HMODULE module = source_.Read();
    if (!module) return false;
    FARPROC address = GetProcAddress(module, name_);
    if (!address) return false;
    function_ = ExportAs<R (*)(Args...)>(address);
    bound_ = true;
    return true;
  }

  bool IsBound() const { return bound_; }

  // The runtime function's result, or R{} when it cannot be bound.
  R operator()(Args... args) {
    if (!Bind()) return R();
    return function_(args...);
  }

 private:
  HostModuleSource source_;
  const char* name_;
  bool bound_ = false;
  R (*function_)(Args...) = nullptr;
};
