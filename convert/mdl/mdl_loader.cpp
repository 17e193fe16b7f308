#include "mdl_loader.h"

#include <new>

#include <convert/converter_frame.h>
#include <windows.h>

#include "mdl_format.h"
#include "mdl_layout_check.h"
#include "mdl_object_tree.h"
#include "mdl_pose.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"
#include "mdl_strips.h"
#include "mdl_textures.h"

// Read through the file handle calls: stdio's buffer set-up and its two
// seeks cost more than the read itself for a model of a few kilobytes.
bool ReadWholeFile(const char* path) {
  MdlReaderState& state = MdlState();
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool read = false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // Offsets in the file are signed 32-bit: a larger file cannot be a model.
  if (size != INVALID_FILE_SIZE && high == 0 && size <= static_cast<DWORD>(mdl::kMaxFileBytes)) {
    uint8_t* buffer = HoldMdlFileBuffer(size);
    DWORD done = 0;
    read = buffer && ReadFile(file, buffer, size, &done, nullptr) && done == size;
    state.fileSize = read ? size : 0;
  }
  CloseHandle(file);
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
    InputCostBudget budget(MdlFile().size);
    if (!CheckMdlLayout(MdlFile(), budget)) {
      NoteCostRefusal(budget);
      return false;
    }
    if (!LoadMdlTextures()) return false;
    return BuildObjectFromMdl() && CurrentObject() != nullptr;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool FreeMdl() {
  MdlReaderState& state = MdlState();
  // The object only views the reader state's bones and frame matrices: it
  // goes first.
  delete CurrentObject();
  SetCurrentObject(nullptr);
  state.strips = KeptVector<MdlStrip>();
  state.stripCount = 0;
  state.stripVertices = KeptVector<MdlStripVertex>();
  state.frameMatrixPointers = KeptVector<D3DMATRIX*>();
  state.samples = MdlSampleStore();
  state.file.reset();
  state.fileSize = 0;
  state.boneIndexList = KeptVector<uint32_t>();
  ReleaseMeshBones();
  return true;
}
