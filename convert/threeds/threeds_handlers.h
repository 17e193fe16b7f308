// The chunk handlers of the 3DS reader. Each is called right after its
// chunk's id was read, reads the whole chunk, leaves the reading behind it
// and returns the chunk's length.
#pragma once

#include <cstdint>

// Shared small readers.
int ReadObjectName();  // -1 when the name is empty ("Default name" stays)
int ReadChunkName();   // likewise, without the 11-character limit
uint32_t ReadNameChunk();
uint32_t ReadColorFloat();
uint32_t ReadColor24();
uint32_t ReadPercentInt();
uint32_t ReadPercentFloat();
uint32_t ReadColorChunk();
uint32_t ReadBackgroundColor();
uint32_t ReadPercentage();
uint32_t ReadTextureMap();

// Chunks that only produce trace output.
uint32_t ReadLight();
uint32_t ReadSpotlight();
uint32_t ReadCamera();
uint32_t ReadViewportLayout();
uint32_t ReadViewportData();
uint32_t ReadNestedKeyframer();
uint32_t ReadKeyframerSegment();

// The file's levels.
int Read3dsFile();  // 1 when the file does not start with the main chunk, else 3
uint32_t ReadMainChunk();
uint32_t ReadEditorChunk();
uint32_t ReadKeyframerChunk();

// Named objects, meshes and materials.
uint32_t ReadNamedObject();
uint32_t ReadTriMesh();
uint32_t ReadVertexList();
uint32_t ReadFaceList();
uint32_t ReadMappingCoords();
uint32_t ReadMeshMatrix();
uint32_t ReadSmoothingGroups();
uint32_t ReadMaterialEntry();
uint32_t ReadMaterialName();

// Keyframer nodes: objects (0xB002), cameras, lights, their targets and the
// ambient light, given the node's chunk id.
uint32_t ReadKeyframerNode(uint16_t nodeChunk);
uint32_t ReadNodeHeader();
uint32_t ReadNodeId();
// After the hierarchy pass: each record's parent as a record.
void ResolveParentRecords();
uint32_t ReadPivot();
uint32_t ReadPositionTrack();
uint32_t ReadRotationTrack();
uint32_t ReadScaleTrack();
void WriteXAnimationSet();
