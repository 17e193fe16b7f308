// The reader of Mirrowen: the lower, upper and head parts of a player model
// folder, each surface a frame with a mesh (and one mesh per MD3 frame as its
// vertex frames), all chained one below the other under the root frame of
// the current object.
#pragma once

#include <vector>

#include <convert/kvx_records.h>

#include "md3_format.h"

// The library's conversion state; one conversion at a time. The three parts
// in the order they are read.
struct Md3PlayerParts {
  Md3Part lower, upper, head;
};
Md3PlayerParts& PlayerModelParts();
// One surface frame per surface of the three parts, in lower, upper, head
// order and file order within a part: scaffolding that owns a mesh only until
// the chain takes it over.
std::vector<KvxFrame*>& SurfaceFrameList();
// The most recent non-empty first-shader base name; kept across conversions
// (a refused conversion leaves it as it found it).
const char* FallbackShaderName();
void SetFallbackShaderName(const char* name);

// The reader step of Convert: true when the object is left in the current
// object. False for a null path, a path too long for the name buffers, a
// folder with no readable part, and a part or surface that cannot be held
// (counts or offsets outside its file, more than 65535 indices in a surface,
// a texture name longer than 255 characters, meshes that would cost more
// than the part's file allows), and a model with more surfaces than the
// writer's nesting holds.
bool LoadPlayerModel(const char* path);
// Returns the library to its loaded state: empty parts, empty surface frame
// list, no current object.
bool FreePlayerModel();

// Among surface frames whose names share their first two characters, only
// the last keeps its tag matrices.
bool ResetPrefixGroupMatrices();
