// Relative camera moves. Each direction has a form with a camera number and
// one without (camera 0); both go through the direction's one binding.
#include <cstdint>

#include <host/export.h>
#include <host/lazy_host_function.h>

#include "runtime_libraries.h"

// The two forms of a direction share a C++ name, so these are not extern "C";
// the decorated names tell them apart in the export table.
#define FERRISK_OVERLOADED_EXPORT __attribute__((visibility("default")))

FERRISK_OVERLOADED_EXPORT void MoveCameraLeft(int32_t camera, float distance)
    ORVEK_DECORATED("?MoveCameraLeft$$YAXHM$Z");
FERRISK_OVERLOADED_EXPORT void MoveCameraRight(int32_t camera, float distance)
    ORVEK_DECORATED("?MoveCameraRight$$YAXHM$Z");
FERRISK_OVERLOADED_EXPORT void MoveCameraUp(int32_t camera, float distance) ORVEK_DECORATED("?MoveCameraUp$$YAXHM$Z");
FERRISK_OVERLOADED_EXPORT void MoveCameraDown(int32_t camera, float distance)
    ORVEK_DECORATED("?MoveCameraDown$$YAXHM$Z");
FERRISK_OVERLOADED_EXPORT void MoveCameraLeft(float distance) ORVEK_DECORATED("?MoveCameraLeft$$YAXM$Z");
FERRISK_OVERLOADED_EXPORT void MoveCameraRight(float distance) ORVEK_DECORATED("?MoveCameraRight$$YAXM$Z");
FERRISK_OVERLOADED_EXPORT void MoveCameraUp(float distance) ORVEK_DECORATED("?MoveCameraUp$$YAXM$Z");
FERRISK_OVERLOADED_EXPORT void MoveCameraDown(float distance) ORVEK_DECORATED("?MoveCameraDown$$YAXM$Z");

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
void MoveCameraLeft(float distance) { g_moveLeft(kDefaultCamera, distance); }
void MoveCameraRight(float distance) { g_moveRight(kDefaultCamera, distance); }
void MoveCameraUp(float distance) { g_moveUp(kDefaultCamera, distance); }
void MoveCameraDown(float distance) { g_moveDown(kDefaultCamera, distance); }
