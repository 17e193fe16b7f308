// A parsed .x scene as an object of the object model: top-level Frames as
// the root frame and its siblings, meshes as triangle lists of position,
// normal and texture coordinate, materials by name, and the animation set
// with one animation per animated Frame.
#pragma once

#include <string>

#include <convert/kvx_records.h>

#include "x_mesh_pieces.h"
#include "x_scene.h"

// Vertex layout of every mesh made here.
inline constexpr uint32_t kXMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Key records of the animations: the key's frame, its value and the change
// of the value per frame up to the next key (zero for the last key).
struct XVectorKeyRecord {
  uint32_t frame;
  D3DVECTOR value;
  D3DVECTOR perFrame;
};
static_assert(sizeof(XVectorKeyRecord) == kKvxPositionKeyBytes);
struct XRotationKeyRecord {
  uint32_t frame;
  float x, y, z, w;
};
static_assert(sizeof(XRotationKeyRecord) == kKvxRotationKeyBytes);

// A new object that the caller deletes, or null with the reason in *error
// (indices outside their lists, a mesh without faces beyond the vertices a
// mesh holds). A mesh beyond the core's limits becomes pieces: frames of
// their own, first under the mesh's frame, each with the mesh's materials.
KvxObject* BuildXSceneObject(const XSceneText& scene, std::string* error);
