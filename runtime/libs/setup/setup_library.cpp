// The runtime's setup library as converters see it: it lends the Direct3D
// device.
#include <host/export.h>
#include <runtime/setup_device.h>

ORVEK_EXPORT IDirect3DDevice9* GetDirect3DDevice();

IDirect3DDevice9* GetDirect3DDevice() { return runtime::SetupDevice(); }
