// Finding the first model of the first body part, its meshes and their
// triangle commands inside the file's bytes.
#pragma once

#include <cstdint>

#include "mdl_bytes.h"

struct MdlModelView {
  int32_t meshCount = 0;
  int64_t meshRecords = 0;
  int64_t vertexBones = 0;  // one byte per vertex
  int64_t vertices = 0;     // three float32 per vertex
};

// False when the body part or model record lies outside the file or the
// mesh count is negative.
bool LocateMdlModel(const MdlBytes& file, MdlModelView* model);

struct MdlMeshView {
  int64_t commands = 0;
  int32_t skinReference = 0;
};
bool ReadMdlMesh(const MdlBytes& file, const MdlModelView& model, int32_t mesh, MdlMeshView* view);

// One triangle command: vertexCount records of four int16 at `records`.
struct MdlCommand {
  int64_t records = 0;
  int32_t vertexCount = 0;
  bool fan = false;
};

// Calls visit(command) for each command with a count other than 0, in order,
// until the ending 0. visit returns false to stop the walk (the result is
// then false). False as well when a count or a command's records reach past
// the file.
template <typename Visit>
bool WalkMdlCommands(const MdlBytes& file, int64_t at, Visit&& visit) {
  for (;;) {
    int16_t n;
    if (!file.Read(at, &n)) return false;
    if (n == 0) return true;
    MdlCommand command;
    command.fan = n < 0;
    command.vertexCount = command.fan ? -int32_t{n} : int32_t{n};
    command.records = at + 2;
    int64_t length = int64_t{command.vertexCount} * 8;
    if (!file.Holds(command.records, length)) return false;
    if (!visit(command)) return false;
    at = command.records + length;
  }
}

// The vertex record i of a command.
struct MdlCommandVertex {
  int16_t vertex = 0;
  int16_t normal = 0;
  int16_t s = 0;
  int16_t t = 0;
};
MdlCommandVertex ReadMdlCommandVertex(const MdlBytes& file, const MdlCommand& command, int32_t i);

// The texture number that the first skin row gives for a skin reference,
// or -1 when it names no texture record of this file.
int32_t MdlSkinTexture(const MdlBytes& file, int32_t skinReference);
