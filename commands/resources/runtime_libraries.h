// The runtime libraries this library holds for itself, and the core data
// block it was handed.
#pragma once

#include <host/host_library.h>

// Loaded at library load in this order, released at unload in reverse.
extern HostLibrary LightLibrary;
extern HostLibrary MatrixLibrary;
extern HostLibrary CameraLibrary;
