// Block codes and limits of the KVX object format shared by writer and reader.
#pragma once

#include <cstdint>

inline constexpr char kKvxMagic[] = "MAGICKVX";
inline constexpr uint32_t kKvxHeaderBytes = 24;

// Streams nest (child and sibling chains, the animation chain, vertex
// frames); both sides refuse a nesting deeper than this, so that neither can
// run out of stack.
inline constexpr int kKvxMaxNesting = 4096;

// What the reader may allocate, in bytes per byte of the block. A count can
// ask for an array of records before their streams are read, and records
// nest (vertex frames hold meshes with vertex frames of their own); the
// costliest record a block can hold is a vertex frame that is its end block
// alone, 8 bytes for a whole frame record (584 bytes on 64-bit machines).
inline constexpr uint64_t kKvxReadBytesPerBlockByte = 128;

namespace kvx {
enum Code : uint32_t {
  kEnd = 0,
  kRootFrame = 1,
  kAnimationSetBlock = 2,

  kFrameName = 101,
  kFrameMatrix = 102,
  kFrameMesh = 103,
  kFrameChild = 104,
  kFrameSibling = 105,
  kFramePosition = 106,
  kFrameRotation = 107,
  kFrameScale = 108,

  kMeshFvf = 111,
  kMeshVertexSize = 112,
  kMeshVertexCount = 113,
  kMeshIndexCount = 114,
  kMeshVertices = 115,
  kMeshIndices = 116,
  kMeshPrimitiveType = 117,
  kMeshDrawVertexCount = 118,
  kMeshDrawPrimitiveCount = 119,
  kMeshDeclaration = 120,
  kMeshBoneCount = 121,
  kMeshBones = 122,
  kMeshRenderByte123 = 123,
  kMeshMultiMaterialCount = 124,
  kMeshRenderByte125 = 125,
  kMeshMaterial = 126,
  kMeshTextureCount = 127,
  kMeshTextures = 128,
  kMeshRenderBytesFirst = 129,  // to 135
  kMeshRenderBytesLast = 135,
  kMeshRenderValue136 = 136,
  kMeshRenderByte137 = 137,
  kMeshVertexFrames = 138,
  kMeshMultiMaterials = 139,
  kMeshRenderByte140 = 140,

  kTextureName = 141,
  kTextureSettingsFirst = 142,  // to 153
  kTextureSettingsLast = 153,

  kMultiMaterialName = 161,
  kMultiMaterialMaterial = 162,
  kMultiMaterialValuesFirst = 163,  // to 165
  kMultiMaterialValuesLast = 165,

  kSetName = 201,
  kSetLength = 202,
  kSetFirstAnimation = 203,

  kAnimationName = 211,
  kPositionKeyCount = 212,
  kPositionKeys = 213,
  kRotationKeyCount = 214,
  kRotationKeys = 215,
  kScaleKeyCount = 216,
  kScaleKeys = 217,
  kMatrixKeyCount = 218,
  kMatrixKeys = 219,
  kAnimationNext = 220,

  kBoneName = 301,
  kBoneInfluenceCount = 302,
  kBoneVertexIndices = 303,
  kBoneWeights = 304,
  kBoneOffsetMatrix = 305,

  kNoBoneMatrices = 400,
  kVertexBoneIndices = 401,
  kVertexBoneIndexCount = 402,
  kBoneFrameCount = 403,
  kMatricesPerFrame = 404,
  kBoneMatrices = 405,
};
}  // namespace kvx
