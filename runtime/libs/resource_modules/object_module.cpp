// The runtime's 3D object library: which object and mesh numbers are in use.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

ORVEK_EXPORT int32_t GetExist(int32_t object);
ORVEK_EXPORT int32_t GetMeshExist(int32_t mesh);

int32_t GetExist(int32_t object) { return runtime::AnswerExists(runtime::ResourceKind::Object, object); }
int32_t GetMeshExist(int32_t mesh) { return runtime::AnswerExists(runtime::ResourceKind::Mesh, mesh); }
