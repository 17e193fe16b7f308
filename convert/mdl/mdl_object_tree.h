// Building the KvxObject from the strip table: one frame and one mesh per
// strip, chained child after child.
#pragma once

#include <convert/kvx_records.h>

bool BuildObjectTree();
bool BuildStripMesh(KvxFrame* frame, int strip);
// The bone records the meshes view; after the object is gone.
void ReleaseMeshBones();
