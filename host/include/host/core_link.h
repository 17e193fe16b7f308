// The link of a library that fetches the core data block itself: it holds
// the runtime core library and asks its GetGlobPtr for the block at load.
#pragma once

#include <host/core_data.h>
#include <host/host_library.h>

class CoreLink {
 public:
  CoreLink();
  void* CoreData() const { return core_; }

 private:
  HostLibrary library_;
  void* core_ = nullptr;
};

// The library that holds a CoreLink defines GetCoreData() over it, placing
// the link among its static objects in the order its unload needs.
