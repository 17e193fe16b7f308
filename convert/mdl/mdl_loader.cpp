#include "mdl_loader.h"

#include <convert/converter_frame.h>
#include <convert/whole_file.h>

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
  size_t size = 0;
  const bool read = ReadWholeFile(path, [](size_t bytes) { return HoldMdlFileBuffer(bytes); }, &size);
  state.fileSize = read ? size : 0;
  return read;
}

bool BuildObjectFromMdl() {
  PoseBonesAtFrame(0.0f);
  return ReadMdlStripsAndFans() && BuildObjectTree() && SampleMdlAnimation();
}

bool LoadMdl(const char* path) {
  // Whatever an earlier conversion left (a Convert without its Free) goes.
  // Running out of memory on the way ends in Convert, which frees what the
  // load made.
  FreeMdl();
  // Without a data folder the textures would land in the current folder.
  if (!PrepareDataFolder()) return false;
  if (!ReadWholeFile(path)) return false;
  // Refused before any texture file is written or any record is built.
  InputCostBudget budget(MdlFile().size);
  if (!CheckMdlLayout(MdlFile(), budget)) {
    NoteCostRefusal(budget);
    return false;
  }
  if (!LoadMdlTextures()) return false;
  return BuildObjectFromMdl() && CurrentObject() != nullptr;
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
