#include "md3_player_model.h"

#include <cstdio>

#include <convert/converter_frame.h>
#include <convert/kvx_format.h>

#include "md3_part_frames.h"
#include "md3_part_names.h"
#include "md3_part_reader.h"
#include "md3_part_release.h"

namespace {
Md3PlayerParts g_parts = {};
std::vector<KvxFrame*> g_surfaceFrames;
char g_fallbackShaderName[256] = {};

// The chain hangs every surface one stream below the one before, and the
// last surface's vertex-frame meshes lie three streams below its own frame:
// the writer holds no more surfaces than that leaves room for.
constexpr uint64_t kMaxModelSurfaces = kKvxMaxNesting - 3;

// The chain takes each surface frame's mesh, matrix and name; the last frame
// of the chain stays empty.
void ChainSurfaceFrames(KvxFrame* root) {
  KvxFrame* current = root;
  for (KvxFrame* surfaceFrame : g_surfaceFrames) {
    current->mesh = surfaceFrame->mesh;
    surfaceFrame->mesh = nullptr;
    current->baseMatrix = surfaceFrame->baseMatrix;
    SetKvxName(current->name, surfaceFrame->name);
    current->mesh->textureCount = 1;
    current->mesh->renderByte125 = 1;
    current->mesh->renderByte137 = 1;
    current->child = new KvxFrame;
    current = current->child;
  }
}

bool LoadParts(const char* path) {
  if (path == nullptr || !MakePartFileNames(path)) return false;
  const Md3PartFileNames& names = PartFileNames();
  const char* files[] = {names.lower, names.upper, names.head};
  Md3PlayerParts& held = PlayerModelParts();
  Md3Part* parts[] = {&held.lower, &held.upper, &held.head};
  bool anyRead = false;
  uint64_t surfaces = 0;
  // The three parts are one conversion under its ceilings.
  ConversionCeilings conversion;
  for (int i = 0; i < 3; ++i) {
    // A missing or foreign part only leaves that part out; a damaged one
    // refuses the model.
    Md3ReadResult result = ReadMd3Part(files[i], *parts[i], conversion);
    if (result == Md3ReadResult::kRefused) return false;
    anyRead = anyRead || result == Md3ReadResult::kRead;
    // Refused before any frame is built, rather than by the writer after.
    surfaces += parts[i]->surfaceCount;
    if (surfaces > kMaxModelSurfaces) return false;
  }
  // A folder without any part is no model.
  if (!anyRead) return false;

  const Md3PartFrameState frames{g_surfaceFrames, names.modelFolder, g_fallbackShaderName,
                                  sizeof g_fallbackShaderName};
  for (Md3Part* part : parts) {
    if (!BuildPartFrames(*part, frames)) return false;
  }
  KvxObject* object = new KvxObject;
  SetCurrentObject(object);
  object->rootFrame = new KvxFrame;
  ResetPrefixGroupMatrices();
  ChainSurfaceFrames(object->rootFrame);
  return true;
}
}  // namespace

Md3PlayerParts& PlayerModelParts() { return g_parts; }
std::vector<KvxFrame*>& SurfaceFrameList() { return g_surfaceFrames; }
const char* FallbackShaderName() { return g_fallbackShaderName; }
void SetFallbackShaderName(const char* name) {
  std::snprintf(g_fallbackShaderName, sizeof g_fallbackShaderName, "%s", name);
}

bool LoadPlayerModel(const char* path) {
  // A refused model must not change what the next one falls back to, nor
  // one that ran out of memory (std::bad_alloc passes on to Convert, and
  // what was made so far stays reachable for FreePlayerModel).
  struct FallbackKept {
    char saved[sizeof g_fallbackShaderName];
    bool loaded = false;
    FallbackKept() { std::snprintf(saved, sizeof saved, "%s", FallbackShaderName()); }
    ~FallbackKept() {
      if (!loaded) SetFallbackShaderName(saved);
    }
  } fallback;
  fallback.loaded = LoadParts(path);
  return fallback.loaded;
}

bool FreePlayerModel() {
  Md3PlayerParts& held = PlayerModelParts();
  EmptyMd3Part(held.lower);
  EmptyMd3Part(held.upper);
  EmptyMd3Part(held.head);
  // A surface frame still holds its mesh only when the chain was never made.
  for (KvxFrame* frame : g_surfaceFrames) delete frame;
  g_surfaceFrames.clear();
  delete CurrentObject();
  SetCurrentObject(nullptr);
  return true;
}
