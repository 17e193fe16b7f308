/*
 * Fills the shared reader state with the strips and fans of the model that LocateMdlModel finds.
 * It clears the strip table, vertex list and bone list first. A counting pass walks every mesh's
 * commands to size the three arrays. A second pass walks the same commands again to fill them.
 * Each mesh's texture gives every strip the same name and scales the stored s and t into u and v.
 * Each vertex read adds one position to the vertex list and one bone byte to the bone list, so the
 * two lists stay index for index.
 */
#include "mdl_strips.h"

#include <algorithm>
#include <cstring>

#include "mdl_format.h"
#include "mdl_model_view.h"
#include "mdl_reader_state.h"

namespace {

// The defaults give an empty name and zero reciprocals, so a mesh without a usable texture record
// still yields strips, with every u and v at 0.
struct StripTexture {
  const char* name = "";
  size_t nameLength = 0;
  float reciprocalWidth = 0;  // 0 without a texture record: u and v stay 0
  float reciprocalHeight = 0;
};

// A negative texture number, an unreadable name, or a side of zero or less returns the defaults.
// For example, a width of 64 gives a reciprocal of 0.015625, so s = 32 becomes u = 0.5.
StripTexture FindStripTexture(const MdlBytes& file, int32_t skinReference) {
  StripTexture texture;
  int32_t number = MdlSkinTexture(file, skinReference);
  if (number < 0) return texture;
  int64_t record = int64_t{file.ReadOr<int32_t>(mdl::kTextureOffset, 0)} + int64_t{number} * mdl::kTextureRecordSize;
  const uint8_t* name = file.Span(record, mdl::kTextureNameSize);
  int32_t width = file.ReadOr<int32_t>(record + mdl::kTextureWidth, 0);
  int32_t height = file.ReadOr<int32_t>(record + mdl::kTextureHeight, 0);
  if (!name || width <= 0 || height <= 0) return texture;
  texture.name = reinterpret_cast<const char*>(name);
  texture.nameLength = strnlen(texture.name, mdl::kTextureNameSize);
  texture.reciprocalWidth = 1.0f / static_cast<float>(width);
  texture.reciprocalHeight = 1.0f / static_cast<float>(height);
  return texture;
}

// The strips and vertices the meshes' command lists hold, for arrays made to
// size once; false past the strip and strip-length limits, which bound what
// is reserved (the layout check has refused such a file already).
bool CountStrips(const MdlBytes& file, const MdlModelView& model, size_t* strips, size_t* vertices) {
  *strips = 0;
  *vertices = 0;
  for (int32_t m = 0; m < model.meshCount; ++m) {
    MdlMeshView mesh;
    if (!ReadMdlMesh(file, model, m, &mesh)) return false;
    bool counted = WalkMdlCommands(file, mesh.commands, [&](const MdlCommand& command) {
      // The limits are checked before the strip is counted, so the count never passes kMaxStrips.
      if (*strips >= size_t{mdl::kMaxStrips} || command.vertexCount > mdl::kMaxStripVertices) return false;
      ++*strips;
      *vertices += static_cast<size_t>(command.vertexCount);
      return true;
    });
    if (!counted) return false;
  }
  return true;
}

}  // namespace

bool ReadMdlStripsAndFans() {
  MdlReaderState& state = MdlState();
  const MdlBytes file = MdlFile();
  state.stripCount = 0;
  state.strips.clear();
  state.stripVertices.clear();
  state.boneIndexList.clear();

  MdlModelView model;
  if (!LocateMdlModel(file, &model)) return false;
  size_t stripTotal = 0, vertexTotal = 0;
  if (!CountStrips(file, model, &stripTotal, &vertexTotal)) return false;
  // The counted totals size these arrays. The fill pass then stays within what was reserved while
  // it meets the same commands.
  state.strips.reserve(stripTotal);
  state.stripVertices.reserve(vertexTotal);
  state.boneIndexList.reserve(vertexTotal);
  for (int32_t m = 0; m < model.meshCount; ++m) {
    MdlMeshView mesh;
    if (!ReadMdlMesh(file, model, m, &mesh)) return false;
    const StripTexture texture = FindStripTexture(file, mesh.skinReference);
    bool read = WalkMdlCommands(file, mesh.commands, [&](const MdlCommand& command) {
      // This is the same strip limit as in the counting pass.
      if (state.stripCount >= mdl::kMaxStrips) return false;
      MdlStrip& strip = state.strips.emplace_back();
      // This is the index in stripVertices where the strip's vertices begin. boneIndexList grows
      // in step with it, so the same index finds each vertex's bone.
      strip.firstVertex = static_cast<uint32_t>(state.stripVertices.size());
      strip.primitiveType = command.fan ? mdl::kTriangleFan : mdl::kTriangleStrip;
      strip.vertexCount = command.vertexCount;
      std::memcpy(strip.textureName, texture.name, texture.nameLength);
      strip.textureName[texture.nameLength] = '\0';
      for (int32_t i = 0; i < command.vertexCount; ++i) {
        MdlCommandVertex record = ReadMdlCommandVertex(file, command, i);
        MdlStripVertex& vertex = state.stripVertices.emplace_back();
        // A vertex's x, y and z floats lie at offsets 0, 4 and 8 of its position record. Its bone
        // byte lies at vertexBones plus the vertex number.
        int64_t position = model.vertices + int64_t{record.vertex} * mdl::kVertexPositionSize;
        uint8_t bone;
        // A negative vertex number or any failed read stops the walk, and the whole read returns
        // false.
        if (record.vertex < 0 || !file.Read(position, &vertex.x) || !file.Read(position + 4, &vertex.y) ||
            !file.Read(position + 8, &vertex.z) || !file.Read(model.vertexBones + record.vertex, &bone)) {
          return false;
        }
        vertex.u = static_cast<float>(record.s) * texture.reciprocalWidth;
        vertex.v = static_cast<float>(record.t) * texture.reciprocalHeight;
        state.boneIndexList.push_back(bone);
      }
      // The strip is counted only after all its vertices have been read.
      ++state.stripCount;
      return true;
    });
    if (!read) return false;
  }
  return true;
}
