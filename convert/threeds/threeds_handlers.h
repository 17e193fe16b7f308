// The chunk handlers of the 3DS reader. Each is called right after its
// chunk's id was read, reads the whole chunk, leaves the reading behind it
// and returns the chunk's length.
#pragma once

#include <cstdint>

struct ThreedsReaderState;

// Shared small readers.
int ReadObjectName(ThreedsReaderState& reader);  // -1 when the name is empty ("Default name" stays)
int ReadChunkName(ThreedsReaderState& reader);   // likewise, without the 11-character limit
uint32_t ReadNameChunk(ThreedsReaderState& reader);
uint32_t ReadColorFloat(ThreedsReaderState& reader);
uint32_t ReadColor24(ThreedsReaderState& reader);
uint32_t ReadPercentInt(ThreedsReaderState& reader);
uint32_t ReadPercentFloat(ThreedsReaderState& reader);
uint32_t ReadColorChunk(ThreedsReaderState& reader);
uint32_t ReadBackgroundColor(ThreedsReaderState& reader);
uint32_t ReadPercentage(ThreedsReaderState& reader);
uint32_t ReadTextureMap(ThreedsReaderState& reader);

// Chunks that only produce trace output.
uint32_t ReadLight(ThreedsReaderState& reader);
uint32_t ReadSpotlight(ThreedsReaderState& reader);
uint32_t ReadCamera(ThreedsReaderState& reader);
uint32_t ReadViewportLayout(ThreedsReaderState& reader);
uint32_t ReadViewportData(ThreedsReaderState& reader);
uint32_t ReadNestedKeyframer(ThreedsReaderState& reader);
uint32_t ReadKeyframerSegment(ThreedsReaderState& reader);

// The file's levels.
int Read3dsFile(ThreedsReaderState& reader);  // 1 when the file does not start with the main chunk, else 3
uint32_t ReadMainChunk(ThreedsReaderState& reader);
uint32_t ReadEditorChunk(ThreedsReaderState& reader);
uint32_t ReadKeyframerChunk(ThreedsReaderState& reader);

// Named objects, meshes and materials.
uint32_t ReadNamedObject(ThreedsReaderState& reader);
uint32_t ReadTriMesh(ThreedsReaderState& reader);
uint32_t ReadVertexList(ThreedsReaderState& reader);
uint32_t ReadFaceList(ThreedsReaderState& reader);
uint32_t ReadMappingCoords(ThreedsReaderState& reader);
uint32_t ReadMeshMatrix(ThreedsReaderState& reader);
uint32_t ReadSmoothingGroups(ThreedsReaderState& reader);
uint32_t ReadMaterialEntry(ThreedsReaderState& reader);
uint32_t ReadMaterialName(ThreedsReaderState& reader);

// Keyframer nodes: objects (0xB002), cameras, lights, their targets and the
// ambient light, given the node's chunk id.
uint32_t ReadKeyframerNode(ThreedsReaderState& reader, uint16_t nodeChunk);
uint32_t ReadNodeHeader(ThreedsReaderState& reader);
uint32_t ReadNodeId(ThreedsReaderState& reader);
// After the hierarchy pass: each record's parent as a record.
void ResolveParentRecords(ThreedsReaderState& reader);
uint32_t ReadPivot(ThreedsReaderState& reader);
uint32_t ReadPositionTrack(ThreedsReaderState& reader);
uint32_t ReadRotationTrack(ThreedsReaderState& reader);
uint32_t ReadScaleTrack(ThreedsReaderState& reader);
void WriteXAnimationSet(ThreedsReaderState& reader);
