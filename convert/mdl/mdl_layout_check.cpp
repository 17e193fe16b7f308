/*
 * Checks, before the model is read, that the header, texture records, mesh command lists and
 * animation records the reader uses lie inside the file, and charges what they will cost to an
 * InputCostBudget. CheckMdlLayout runs the texture, mesh and animation checks in that order and
 * stops at the first refusal, so later charges happen only when earlier checks passed. Records
 * shared by several users are charged at every use.
 */
#include "mdl_layout_check.h"

#include "mdl_cost.h"
#include "mdl_format.h"
#include "mdl_model_view.h"
#include "mdl_pose.h"
#include "mdl_texture_sampling.h"

// Ten samples per frame gap: 5 frames give 40, and a count of 1, 0 or a negative one gives 0
// instead of a negative number.
int64_t MdlSampleCount(int32_t frameCount) {
  int64_t samples = int64_t{frameCount} * 10 - 10;
  return samples < 0 ? 0 : samples;
}

namespace {

bool CheckTextures(const MdlBytes& file, InputCostBudget& budget) {
  // A negative count is refused, and zero textures pass without looking at the record offset at
  // all.
  int32_t count = file.ReadOr<int32_t>(mdl::kTextureCount, -1);
  int32_t records = file.ReadOr<int32_t>(mdl::kTextureOffset, -1);
  if (count < 0) return false;
  if (count == 0) return true;
  // The int64 product keeps count x 80 from overflowing even for the largest int32 count.
  if (!file.Holds(records, int64_t{count} * mdl::kTextureRecordSize)) return false;
  for (int32_t i = 0; i < count; ++i) {
    int64_t at = int64_t{records} + int64_t{i} * mdl::kTextureRecordSize;
    int32_t width = file.ReadOr<int32_t>(at + mdl::kTextureWidth, 0);
    int32_t height = file.ReadOr<int32_t>(at + mdl::kTextureHeight, 0);
    int32_t pixels = file.ReadOr<int32_t>(at + mdl::kTexturePixelOffset, -1);
    if (width <= 0 || height <= 0) return false;
    // The block holds one byte per pixel and then a 256-entry RGB palette: 16 x 16 pixels need 256
    // + 768 = 1024 bytes.
    if (!file.Holds(pixels, int64_t{width} * height + mdl::kPaletteSize)) return false;
    // Records may share one pixel block: each still makes its own image and
    // file, charged whether or not its name lets it be written.
    const uint64_t texels = uint64_t(MdlTextureSide(width)) * uint64_t(MdlTextureSide(height));
    // Costs follow the output sides from MdlTextureSide, not the file's size. For 256 x 256 that
    // is 65536 texels: 393216 charged for memory and 138 + 4 x 65536 = 262282 bytes charged for
    // the file.
    if (!budget.Charge(1, mdl::kTextureCost, "textures") || !budget.Charge(texels, mdl::kTexelCost, "textures") ||
        !budget.ChargeWrite(mdl::TextureFileBytes(texels), "texture files")) {
      return false;
    }
  }
  return true;
}

// The index must be non-negative, its 12-byte position must lie in the vertex table, and its
// one-byte bone number must lie in the vertex bone table.
bool CheckVertex(const MdlBytes& file, const MdlModelView& model, int16_t vertex) {
  return vertex >= 0 && file.Holds(model.vertices + int64_t{vertex} * mdl::kVertexPositionSize,
                                   mdl::kVertexPositionSize) &&
         file.Holds(model.vertexBones + vertex, 1);
}

bool CheckMeshes(const MdlBytes& file, InputCostBudget& budget) {
  MdlModelView model;
  if (!LocateMdlModel(file, &model)) return false;
  if (!file.Holds(model.meshRecords, int64_t{model.meshCount} * mdl::kMeshRecordSize)) return false;
  const int32_t textureCount = file.ReadOr<int32_t>(mdl::kTextureCount, 0);
  const int64_t skinTable = file.ReadOr<int32_t>(mdl::kSkinTableOffset, -1);
  const int32_t boneCount = file.ReadOr<int32_t>(mdl::kBoneCount, 0);
  // Each strip's cost grows with the bone count: 10 bones give 2048 + 10 x 192 = 3968 per strip,
  // and a negative count adds nothing.
  const uint64_t stripCost = mdl::kStripCost + uint64_t(boneCount > 0 ? boneCount : 0) * mdl::kStripBoneCost;
  int strips = 0;
  for (int32_t m = 0; m < model.meshCount; ++m) {
    MdlMeshView mesh;
    if (!ReadMdlMesh(file, model, m, &mesh)) return false;
    // A skin row entry is only looked up when the file has textures at all.
    if (textureCount > 0 && mesh.skinReference >= 0 &&
        !file.Holds(skinTable + 2 * int64_t{mesh.skinReference}, 2)) {
      return false;
    }
    bool fits = WalkMdlCommands(file, mesh.commands, [&](const MdlCommand& command) {
      // The strip count runs across all meshes, so the 801st strip anywhere refuses the file.
      if (++strips > mdl::kMaxStrips) return false;
      // 65535 / 3 + 2 = 21847 vertices, the most whose 3 x (n - 2) normal indices fit in the index
      // table.
      if (command.vertexCount > mdl::kMaxStripVertices) return false;
      // Meshes may share one command list: every strip read is charged.
      if (!budget.Charge(1, stripCost, "strips") ||
          !budget.Charge(uint64_t(command.vertexCount), mdl::kStripVertexCost, "strip vertices")) {
        return false;
      }
      for (int32_t i = 0; i < command.vertexCount; ++i) {
        if (!CheckVertex(file, model, ReadMdlCommandVertex(file, command, i).vertex)) return false;
      }
      return true;
    });
    if (!fits) return false;
  }
  return true;
}

bool CheckAnimation(const MdlBytes& file, InputCostBudget& budget) {
  int32_t boneCount = file.ReadOr<int32_t>(mdl::kBoneCount, -1);
  int32_t bones = file.ReadOr<int32_t>(mdl::kBoneOffset, -1);
  // More bones than the reader's 128-entry table holds are refused outright.
  if (boneCount < 0 || boneCount > mdl::kMaxBones) return false;
  if (boneCount > 0 && !file.Holds(bones, int64_t{boneCount} * mdl::kBoneRecordSize)) return false;

  // A sequence longer than the sample store holds is cut there, not refused.
  int32_t sequences = file.ReadOr<int32_t>(mdl::kSequenceOffset, -1);
  if (!file.Holds(sequences, mdl::kSequenceRecordSpan)) return false;
  // Only the first sequence record's frame count is used here.
  const int64_t samples = MdlSampleCount(file.ReadOr<int32_t>(sequences + mdl::kSequenceFrameCount, 0));
  // A 300-frame sequence gives 2990 samples but is charged as 2000; with 20 bones that is 40000
  // matrices at 128 each.
  const uint64_t stored = uint64_t(samples < mdl::kMaxSamples ? samples : mdl::kMaxSamples);
  if (!budget.Charge(stored * uint64_t(boneCount), mdl::kSampleMatrixCost, "animation samples")) return false;

  int64_t animation;
  // Records placed outside the file refuse it, and kOtherFile passes without any further bound
  // check here.
  switch (FindMdlAnimationRecords(file, &animation)) {
    case MdlAnimationPlace::kOutside:
      return false;
    case MdlAnimationPlace::kOtherFile:
      return true;
    case MdlAnimationPlace::kInFile:
      break;
  }
  // Each bone has six uint16 channel offsets: 20 bones need 240 bytes at the animation offset, and
  // a model with no bones needs none.
  return boneCount == 0 || file.Holds(animation, int64_t{boneCount} * mdl::kAnimationRecordSize);
}

}  // namespace

bool CheckMdlLayout(const MdlBytes& file, InputCostBudget& budget) {
  // The header up to and including the body part offset field (208 + 4 = 212 bytes) must be
  // present, so every header field the checks read lies inside the file.
  if (!file.Holds(0, mdl::kBodyPartOffset + 4)) return false;
  return CheckTextures(file, budget) && CheckMeshes(file, budget) && CheckAnimation(file, budget);
}
