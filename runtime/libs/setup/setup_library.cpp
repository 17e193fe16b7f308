// The runtime's setup library as converters see it: it lends the Direct3D
// device.
#include <host/export.h>
#include <runtime/setup_device.h>

ORVEK_EXPORT IDirect3DDevice9* GetDirect3DDevice() ORVEK_DECORATED("?GetDirect3DDevice$$YAPAUIDirect3DDevice9$$XZ");

IDirect3DDevice9* GetDirect3DDevice() { return runtime::SetupDevice(); }
