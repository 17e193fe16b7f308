// A converter library for tests of the converter frame: its reader builds
// the object the model path's file name asks for.
//   ".../reject"      the reader fails after making part of a model
//   ".../datafolder"  a root frame named after the prepared data folder
//   ".../device"      a mesh whose normals come from the borrowed device
//   ".../unwritable"  a model the writer refuses (keys counted, none held)
//   ".../throws"      the reader throws after making part of a model
//   ".../<name>"      a root frame named <name>
#include <cstring>
#include <stdexcept>
#include <string>

#include <convert/converter_frame.h>
#include <convert/mesh_utilities.h>
#include <host/export.h>

namespace {

int g_releases = 0;
bool g_leftOver = false;  // a load found the state of an earlier conversion

bool LoadTestModel(const char* path) {
  std::string name = path;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (CurrentObject()) g_leftOver = true;

  auto* object = new KvxObject;
  SetCurrentObject(object);
  object->rootFrame = new KvxFrame;
  if (name == "reject") return false;
  if (name == "throws") throw std::runtime_error("reader fault");
  if (name == "datafolder") {
    bool prepared = PrepareDataFolder();
    SetKvxName(object->rootFrame->name, DataFolder());
    return prepared;
  }
  SetKvxName(object->rootFrame->name, name.c_str());
  if (name == "unwritable") {
    object->animationSet = new KvxAnimationSet;
    object->animationSet->firstAnimation = new KvxAnimation;
    object->animationSet->firstAnimation->scaleKeyCount = 3;
  }
  if (name == "device") {
    if (!HostDevice()) return false;
    KvxMesh* mesh = object->rootFrame->mesh = new KvxMesh;
    if (!SetMeshFvf(mesh, D3DFVF_XYZ | D3DFVF_NORMAL, 3, 0)) return false;
    const float corners[3][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (int v = 0; v < 3; ++v) std::memcpy(mesh->vertices + v * 24, corners[v], 12);
    mesh->drawPrimitiveCount = 1;
    ComputeMeshNormals(mesh);
    return mesh->indices != nullptr;
  }
  return true;
}

void ReleaseTestModel() {
  ++g_releases;
  delete CurrentObject();
  SetCurrentObject(nullptr);
}

}  // namespace

ConverterReaderHook GetReaderHook() { return ConverterReaderHook{LoadTestModel, ReleaseTestModel}; }

ORVEK_EXPORT int CoreTestReleases() { return g_releases; }
ORVEK_EXPORT bool CoreTestLeftOver() { return g_leftOver; }
ORVEK_EXPORT const char* CoreTestDataFolder() { return DataFolder(); }
ORVEK_EXPORT void* CoreTestDevice() { return HostDevice(); }
