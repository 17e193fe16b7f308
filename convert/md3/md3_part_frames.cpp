#include <cstdio>
#include <cstring>

#include "md3_part_frames.h"
#include "md3_surface_mesh.h"

namespace {
// Model folder and base name into the texture slot; false when together
// they exceed the 255 characters a name holds.
bool SetTextureName(KvxTexture& texture, const char* modelFolder, const char* baseName) {
  int written = std::snprintf(texture.name, sizeof texture.name, "%s%s", modelFolder, baseName);
  if (written < 0 || static_cast<size_t>(written) >= sizeof texture.name) {
    texture.name[0] = '\0';
    return false;
  }
  return true;
}
}  // namespace

const Md3Tag* PartTagForFrame(const Md3Part& part, uint32_t frame) {
  const uint32_t tagCount = Md3TagCount(part);
  if (part.tags == nullptr || tagCount == 0 || frame >= Md3FrameCount(part)) return nullptr;
  return &part.tags[size_t{frame} * tagCount];
}

bool BuildPartFrames(const Md3Part& part, const Md3PartFrameState& state) {
  for (uint32_t s = 0; s < part.surfaceCount; ++s) {
    const Md3Surface& surface = part.surfaces[s];
    const uint32_t frameCount = surface.framePositionCount;
    // Listed at once, so that the release finds it whatever fails below;
    // the slot comes first, so that a list that cannot grow holds no frame
    // unlisted.
    state.frames.push_back(nullptr);
    KvxFrame* frame = state.frames.back() = new KvxFrame;
    KvxMesh* mesh = new KvxMesh;
    frame->mesh = mesh;
    mesh->textures = new KvxTexture[1];
    mesh->vertexFrames = new KvxFrame[frameCount];
    mesh->vertexFrameCount = frameCount;
    mesh->primitiveType = D3DPT_TRIANGLELIST;

    char name[kMd3NameBytes + 1];
    Md3SurfaceName(surface, name);
    SetKvxName(frame->name, name);

    // A surface without a shader name of its own takes the one used last,
    // even from an earlier conversion.
    const char* firstShader = Md3SurfaceShaderCount(surface) > 0 ? surface.shaderNames[0] : "";
    if (firstShader[0] != '\0') std::snprintf(state.fallbackShaderName, state.fallbackShaderBytes, "%s", firstShader);
    if (!SetTextureName(mesh->textures[0], state.modelFolder, state.fallbackShaderName)) return false;

    frame->baseMatrix = KvxIdentityMatrix();
    if (!BuildSurfaceMesh(frame, &surface, 0, PartTagForFrame(part, 0))) return false;
    for (uint32_t j = 0; j < frameCount; ++j) {
      KvxFrame& vertexFrame = mesh->vertexFrames[j];
      vertexFrame.mesh = new KvxMesh;
      vertexFrame.mesh->primitiveType = D3DPT_TRIANGLELIST;
      if (!BuildSurfaceMesh(&vertexFrame, &surface, static_cast<int32_t>(j), PartTagForFrame(part, j))) return false;
    }
  }
  return true;
}
