// The runtime's camera library: relative camera moves, recorded with the
// camera number and the distance's bits.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

// Each move takes a camera number and a float distance; a move is only recorded and nothing is
// returned.
ORVEK_EXPORT void MoveLeft(int32_t camera, float distance);
ORVEK_EXPORT void MoveRight(int32_t camera, float distance);
ORVEK_EXPORT void MoveUp(int32_t camera, float distance);
ORVEK_EXPORT void MoveDown(int32_t camera, float distance);

using runtime::RecordCameraMove;
using runtime::RuntimeFunction;

// RecordCameraMove keeps the camera number and the distance's bits rather than its value, so a
// test can tell -0 or a particular NaN apart from other distances.
void MoveLeft(int32_t camera, float distance) { RecordCameraMove(RuntimeFunction::MoveLeft, camera, distance); }
void MoveRight(int32_t camera, float distance) { RecordCameraMove(RuntimeFunction::MoveRight, camera, distance); }
void MoveUp(int32_t camera, float distance) { RecordCameraMove(RuntimeFunction::MoveUp, camera, distance); }
void MoveDown(int32_t camera, float distance) { RecordCameraMove(RuntimeFunction::MoveDown, camera, distance); }
