#include "mdl_loader.h"

#include <cstdio>
#include <new>

#include <convert/converter_frame.h>
#include <platform_files.h>
#include <windows.h>

#include "mdl_format.h"
#include "mdl_layout_check.h"
#include "mdl_object_tree.h"
#include "mdl_pose.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"
#include "mdl_strips.h"
#include "mdl_textures.h"

bool ReadWholeFile(const char* path) {
  MdlReaderState& state = MdlState();
  std::FILE* file = PathFopen(path, "rb");
  if (!file) return false;
  bool read = false;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    // Offsets in the file are signed 32-bit: a larger file cannot be a
    // model (a folder opened as a file reports such a size too).
    long size = std::ftell(file);
    if (size >= 0 && size <= mdl::kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
      const size_t bytes = static_cast<size_t>(size);
      if (!state.file || state.fileCapacity < bytes) {
        state.file.reset();
        state.fileCapacity = 0;
        state.file.reset(new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]);
        if (state.file) state.fileCapacity = bytes > 0 ? bytes : 1;
      }
      read = state.file && std::fread(state.file.get(), 1, bytes, file) == bytes;
      state.fileSize = read ? bytes : 0;
    }
  }
  std::fclose(file);
  return read;
}

bool BuildObjectFromMdl() {
  PoseBonesAtFrame(0.0f);
  return ReadMdlStripsAndFans() && BuildObjectTree() && SampleMdlAnimation();
}

bool LoadMdl(const char* path) {
  // Whatever an earlier conversion left (a Convert without its Free) goes.
  FreeMdl();
  try {
    // Without a data folder the textures would land in the current folder.
    if (!PrepareDataFolder()) return false;
    if (!path || !ReadWholeFile(path)) return false;
    // Refused before any texture file is written or any record is built.
    if (!CheckMdlLayout(MdlFile())) return false;
    if (!LoadMdlTextures()) return false;
    return BuildObjectFromMdl() && CurrentObject() != nullptr;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool FreeMdl() {
  MdlReaderState& state = MdlState();
  if (KvxObject* object = CurrentObject()) {
    // The bone numbers and matrix blocks belong to the reader state.
    if (object->animationSet && object->animationSet->firstAnimation) {
      KvxAnimation* animation = object->animationSet->firstAnimation;
      animation->vertexBoneIndices = nullptr;
      animation->vertexBoneIndexCount = 0;
      animation->frameMatrices = nullptr;
      animation->frameCount = 0;
    }
    // So are the meshes' bone records.
    ReleaseMeshBones(object);
    delete object;
    SetCurrentObject(nullptr);
  }
  ReleaseMeshBones(nullptr);
  // The strip records stay for the next model while they hold little.
  size_t stripBytes = state.strips.capacity() * sizeof(MdlStrip);
  for (const MdlStrip& strip : state.strips) stripBytes += strip.vertices.capacity() * sizeof(MdlStripVertex);
  if (stripBytes > mdl::kKeptStripBytes) {
    state.strips.clear();
    state.strips.shrink_to_fit();
  }
  state.stripCount = 0;
  state.frameMatrixPointers.clear();
  state.fileSize = 0;
  if (state.fileCapacity > mdl::kKeptFileBytes) {
    state.file.reset();
    state.fileCapacity = 0;
  }
  state.boneIndexList.clear();
  state.boneIndexArray.reset();
  return true;
}
