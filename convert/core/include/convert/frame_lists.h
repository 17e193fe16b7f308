// Flat lists of the frame tree and the frame matrices. Tree order is
// pre-order: a frame, its child's subtree, then its sibling chain. The walks
// keep their own stack, so chains of any length are safe.
#pragma once

#include <cstdint>

#include <convert/kvx_records.h>

bool BuildFrameLists(KvxObject* object);
// False for a null object or one without a root frame.
bool UpdateObjectMatrices(KvxObject* object);
// userMatrix = scaling x rotation x x rotation y x rotation z x translation.
void BuildFrameUserMatrix(KvxFrame* frame);
// transformedMatrix = userMatrix x baseMatrix over the frame's whole tree
// (its sibling chain included).
void ApplyFrameMatrices(KvxFrame* frame);
// combinedMatrix = transformedMatrix x parent's combined, down the tree;
// siblings share parentCombined.
bool CombineFrameMatrices(KvxFrame* frame, const D3DMATRIX* parentCombined);

bool CountFrames(const KvxFrame* frame, uint32_t* counter);
bool CountMeshes(const KvxFrame* frame, uint32_t* counter);
// Store at list[*position] onwards, never past capacity; FillFrameList also
// sets each frame's index.
bool FillFrameList(KvxFrame* frame, KvxFrame** list, uint32_t capacity, uint32_t* position);
bool FillMeshList(KvxFrame* frame, KvxMesh** list, uint32_t capacity, uint32_t* position);
