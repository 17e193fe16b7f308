// Relative camera moves. Each direction has a form with a camera number and
// one without (camera 0); both go through the direction's one binding.
#include <cstdint>

#include <host/export.h>
#include <host/lazy_host_function.h>

#include "runtime_libraries.h"

// Each form of a direction is an export of its own C name; the export list
// gives both the direction's decorated names.
ORVEK_EXPORT void MoveCameraLeft(int32_t camera, float distance);
ORVEK_EXPORT void MoveCameraRight(int32_t camera, float distance);
ORVEK_EXPORT void MoveCameraUp(int32_t camera, float distance);
ORVEK_EXPORT void MoveCameraDown(int32_t camera, float distance);
ORVEK_EXPORT void MoveDefaultCameraLeft(float distance);
ORVEK_EXPORT void MoveDefaultCameraRight(float distance);
ORVEK_EXPORT void MoveDefaultCameraUp(float distance);
ORVEK_EXPORT void MoveDefaultCameraDown(float distance);

namespace {

using CameraMove = LazyHostFunction<void(int32_t, float)>;

// The camera the one-argument forms move.
constexpr int32_t kDefaultCamera = 0;

CameraMove g_moveLeft(HostModuleSource::FromLibrary(CameraLibrary), "?MoveLeft@@YAXHM@Z");
CameraMove g_moveRight(HostModuleSource::FromLibrary(CameraLibrary), "?MoveRight@@YAXHM@Z");
CameraMove g_moveUp(HostModuleSource::FromLibrary(CameraLibrary), "?MoveUp@@YAXHM@Z");
CameraMove g_moveDown(HostModuleSource::FromLibrary(CameraLibrary), "?MoveDown@@YAXHM@Z");

}  // namespace

void MoveCameraLeft(int32_t camera, float distance) { g_moveLeft(camera, distance); }
void MoveCameraRight(int32_t camera, float distance) { g_moveRight(camera, distance); }
void MoveCameraUp(int32_t camera, float distance) { g_moveUp(camera, distance); }
void MoveCameraDown(int32_t camera, float distance) { g_moveDown(camera, distance); }
void MoveDefaultCameraLeft(float distance) { g_moveLeft(kDefaultCamera, distance); }
void MoveDefaultCameraRight(float distance) { g_moveRight(kDefaultCamera, distance); }
void MoveDefaultCameraUp(float distance) { g_moveUp(kDefaultCamera, distance); }
void MoveDefaultCameraDown(float distance) { g_moveDown(kDefaultCamera, distance); }
