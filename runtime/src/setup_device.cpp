/*
 * Hands out the platform's shared Direct3D 9 device, or null while SetSetupDeviceAvailable(false)
 * holds.
 */
#include <runtime/setup_device.h>

#include <platform_d3d.h>

namespace runtime {
namespace {
bool g_available = true;
}  // namespace

IDirect3DDevice9* SetupDevice() { return g_available ? platform::SharedDirect3DDevice() : nullptr; }

void SetSetupDeviceAvailable(bool available) { g_available = available; }

}  // namespace runtime
