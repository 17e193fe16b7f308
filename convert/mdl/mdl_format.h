// Where the fields of a Half-Life studio model sit, and the fixed tables the
// reader fills. Little-endian, offsets in bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mdl {

// Header.
inline constexpr int64_t kBoneCount = 140;
inline constexpr int64_t kBoneOffset = 144;
inline constexpr int64_t kSequenceOffset = 168;
inline constexpr int64_t kSequenceGroupOffset = 176;
inline constexpr int64_t kTextureCount = 180;
inline constexpr int64_t kTextureOffset = 184;
inline constexpr int64_t kSkinTableOffset = 200;
inline constexpr int64_t kBodyPartOffset = 208;

// Body part record.
inline constexpr int64_t kBodyPartModelOffset = 72;

// Model record.
inline constexpr int64_t kModelMeshCount = 72;
inline constexpr int64_t kModelMeshOffset = 76;
inline constexpr int64_t kModelVertexBoneOffset = 84;
inline constexpr int64_t kModelVertexOffset = 88;

// Mesh record.
inline constexpr int64_t kMeshRecordSize = 20;
inline constexpr int64_t kMeshCommandOffset = 4;
inline constexpr int64_t kMeshSkinReference = 8;

// Texture record.
inline constexpr int64_t kTextureRecordSize = 80;
inline constexpr int64_t kTextureNameSize = 64;
inline constexpr int64_t kTextureWidth = 68;
inline constexpr int64_t kTextureHeight = 72;
inline constexpr int64_t kTexturePixelOffset = 76;
inline constexpr int64_t kPaletteSize = 256 * 3;

// Triangle commands: an int16 count, then four int16 per vertex record.
inline constexpr int64_t kCommandVertexSize = 8;
inline constexpr int64_t kVertexPositionSize = 12;

// Bone record.
inline constexpr int64_t kBoneRecordSize = 112;
inline constexpr int64_t kBoneParent = 32;
inline constexpr int64_t kBoneValues = 64;
inline constexpr int64_t kBoneScales = 88;

// Sequence and sequence group records.
inline constexpr int64_t kSequenceFrameCount = 56;
inline constexpr int64_t kSequenceAnimationOffset = 124;
inline constexpr int64_t kSequenceGroupNumber = 156;
inline constexpr int64_t kSequenceRecordSpan = 160;  // through the group number
inline constexpr int64_t kSequenceGroupRecordSize = 104;
inline constexpr int64_t kSequenceGroupDataOffset = 100;

// Animation record: six uint16 channel offsets per bone.
inline constexpr int64_t kAnimationRecordSize = 12;

// Fixed tables of the reader.
inline constexpr int kMaxStrips = 800;
inline constexpr int kMaxBones = 128;
inline constexpr int kMaxSamples = 2000;
inline constexpr int kMaxIndices = 65535;
// A strip or fan of n vertices becomes 3 x (n - 2) indices for the normals.
inline constexpr int kMaxStripVertices = kMaxIndices / 3 + 2;

inline constexpr int kTexelsMaxSide = 256;
inline constexpr int kPathCapacity = 260;

// Vertex format of every strip mesh: position, normal, one two-value set.
inline constexpr uint32_t kStripFvf = 0x112;
inline constexpr uint32_t kStripVertexSize = 32;
inline constexpr int32_t kTriangleStrip = 5;
inline constexpr int32_t kTriangleFan = 6;

}  // namespace mdl
