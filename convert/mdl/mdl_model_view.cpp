/*
 * Finds the first body part's first model, its mesh records, their triangle command vertices and
 * the skin table through bounded reads of the file's bytes. Every offset read from the file is
 * widened to int64 before it is added to, so a negative or large int32 cannot overflow. A read
 * outside the file makes the locating functions return false, and makes the skin lookup return -1.
 */
#include "mdl_model_view.h"

#include "mdl_format.h"

bool LocateMdlModel(const MdlBytes& file, MdlModelView* model) {
  int32_t bodyParts, modelRecords;
  if (!file.Read(mdl::kBodyPartOffset, &bodyParts)) return false;
  if (!file.Read(int64_t{bodyParts} + mdl::kBodyPartModelOffset, &modelRecords)) return false;
  int32_t meshCount, meshRecords, vertexBones, vertices;
  if (!file.Read(int64_t{modelRecords} + mdl::kModelMeshCount, &meshCount) ||
      !file.Read(int64_t{modelRecords} + mdl::kModelMeshOffset, &meshRecords) ||
      !file.Read(int64_t{modelRecords} + mdl::kModelVertexBoneOffset, &vertexBones) ||
      !file.Read(int64_t{modelRecords} + mdl::kModelVertexOffset, &vertices)) {
    return false;
  }
  if (meshCount < 0) return false;
  model->meshCount = meshCount;
  model->meshRecords = meshRecords;
  model->vertexBones = vertexBones;
  model->vertices = vertices;
  return true;
}

bool ReadMdlMesh(const MdlBytes& file, const MdlModelView& model, int32_t mesh, MdlMeshView* view) {
  // The whole mesh record is checked with Holds before either field is read from it.
  int64_t at = model.meshRecords + int64_t{mesh} * mdl::kMeshRecordSize;
  int32_t commands = 0;
  if (!file.Holds(at, mdl::kMeshRecordSize) || !file.Read(at + mdl::kMeshCommandOffset, &commands) ||
      !file.Read(at + mdl::kMeshSkinReference, &view->skinReference)) {
    return false;
  }
  view->commands = commands;
  return true;
}

MdlCommandVertex ReadMdlCommandVertex(const MdlBytes& file, const MdlCommand& command, int32_t i) {
  MdlCommandVertex v;
  int64_t at = command.records + int64_t{i} * mdl::kCommandVertexSize;
  // The reads are not checked here because WalkMdlCommands has already checked that the command's
  // records lie in the file.
  file.Read(at, &v.vertex);
  file.Read(at + 2, &v.normal);
  file.Read(at + 4, &v.s);
  file.Read(at + 6, &v.t);
  return v;
}

int32_t MdlSkinTexture(const MdlBytes& file, int32_t skinReference) {
  int32_t textureCount = file.ReadOr<int32_t>(mdl::kTextureCount, 0);
  // Textures kept in a separate file: no record here can be named.
  if (textureCount <= 0 || skinReference < 0) return -1;
  int16_t texture;
  int64_t skinTable = file.ReadOr<int32_t>(mdl::kSkinTableOffset, 0);
  // Skin entries are int16, so a skinReference of 3 reads two bytes at skinTable + 6.
  if (!file.Read(skinTable + 2 * int64_t{skinReference}, &texture)) return -1;
  // A texture number outside 0 to textureCount - 1 gives -1.
  return texture >= 0 && texture < textureCount ? texture : -1;
}
