#include "runtime_libraries.h"

#include <host/lifecycle.h>
#include <host/received_core_data.h>

// One translation unit, so construction follows this order and destruction
// its reverse: camera, matrix, light.
HostLibrary LightLibrary("OrvekLightDebug.dll");
HostLibrary MatrixLibrary("OrvekMatrixDebug.dll");
HostLibrary CameraLibrary("OrvekCameraDebug.dll");

// Bindings already made keep their functions; the next first call of any
// other binding reads its module from this block.
void ReceiveCoreDataPtr(void* coreData) { StoreCoreData(coreData); }
