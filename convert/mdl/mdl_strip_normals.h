// The normals of a strip or fan mesh, as EnsureMeshNormals computes them on
// a device mesh, without turning the mesh into an indexed list on the way.
#pragma once

#include <convert/kvx_records.h>

// Fills the normals of a strip or fan mesh of the strip FVF without indices;
// its index list is written straight into the device mesh's buffer, and the
// mesh keeps its vertex count, primitive type and null index list. False,
// with the mesh untouched, for any other mesh: EnsureMeshNormals applies.
bool ComputeStripNormals(KvxMesh* mesh);
