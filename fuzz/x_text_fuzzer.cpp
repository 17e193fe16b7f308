// The X converter stand-in over .x text: the parse, the object built from
// it, and the object's block read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kvx_block_check.h"
#include "x_scene.h"
#include "x_scene_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XSceneText scene;
  std::string error;
  if (!ParseXScene(reinterpret_cast<const char*>(data), size, &scene, &error)) return 0;
  std::unique_ptr<KvxObject> object(BuildXSceneObject(scene, &error));
  if (object) RequireObjectRoundTrips(object.get(), ".x text");
  return 0;
}
