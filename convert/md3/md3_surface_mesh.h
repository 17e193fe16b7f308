// One mesh of the object model from one MD3 frame of a surface.
#pragma once

#include <cstdint>

#include <convert/kvx_records.h>

#include "md3_format.h"

// Position, normal, diffuse colour, one set of two texture coordinates.
inline constexpr uint32_t kMd3MeshFvf = 0x152;
// Written into every vertex's diffuse colour: opaque white, so the texture
// shows as it is.
inline constexpr uint32_t kMd3VertexDiffuse = 0xFFFFFFFF;

// Fills the frame's mesh from frame frameIndex of the surface and, given a
// tag, sets the frame's base matrix from it. False without touching anything
// when the frame has no mesh, there is no surface or the surface has no such
// frame; false as well when the mesh's buffers cannot be had (more than
// 65535 indices).
bool BuildSurfaceMesh(KvxFrame* frame, const Md3Surface* surface, int32_t frameIndex, const Md3Tag* tag);

// The frame matrix a tag gives: its rotation as it stands, its origin moved
// into the object model's axes (x, -z, y).
D3DMATRIX TagMatrix(const Md3Tag& tag);
