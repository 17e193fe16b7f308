// The device the setup library ("OrvekSetupDebug.dll") lends to converters.
#pragma once

#include <d3d9.h>

namespace runtime {

// The platform's device, or null while a test has switched it off.
IDirect3DDevice9* SetupDevice();
void SetSetupDeviceAvailable(bool available);

}  // namespace runtime
