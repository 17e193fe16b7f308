// The records one MD3 part file is read into, and where its fields lie.
// All values in the file are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kMd3Ident = 0x33504449;  // "IDP3"
inline constexpr int32_t kMd3Version = 15;

inline constexpr size_t kMd3HeaderBytes = 108;
inline constexpr size_t kMd3FrameRecordBytes = 56;
inline constexpr size_t kMd3TagRecordBytes = 112;
inline constexpr size_t kMd3SurfaceHeaderBytes = 108;
inline constexpr size_t kMd3ShaderRecordBytes = 68;
inline constexpr size_t kMd3TriangleBytes = 12;
inline constexpr size_t kMd3TexCoordBytes = 8;
inline constexpr size_t kMd3VertexBytes = 8;

inline constexpr size_t kMd3NameBytes = 64;
inline constexpr size_t kMd3ShaderSlotBytes = 72;

// 16-bit mesh indices address at most this many vertices.
inline constexpr uint32_t kMd3MaxSurfaceVertices = 65536;

// Stored coordinates are fixed point with six fractional bits.
inline constexpr float kMd3CoordinateScale = 0.015625f;

namespace md3 {
// File header.
inline constexpr size_t kIdentOffset = 0;
inline constexpr size_t kVersionOffset = 4;
inline constexpr size_t kFrameCountOffset = 76;
inline constexpr size_t kTagCountOffset = 80;
inline constexpr size_t kSurfaceCountOffset = 84;

// Tag record.
inline constexpr size_t kTagOriginOffset = 64;
inline constexpr size_t kTagAxisOffset = 76;

// Surface header; offsets count from the surface's start.
inline constexpr size_t kSurfaceNameOffset = 4;
inline constexpr size_t kSurfaceFrameCountOffset = 72;
inline constexpr size_t kSurfaceShaderCountOffset = 76;
inline constexpr size_t kSurfaceVertexCountOffset = 80;
inline constexpr size_t kSurfaceTriangleCountOffset = 84;
inline constexpr size_t kSurfaceTrianglesOffset = 88;
inline constexpr size_t kSurfaceShadersOffset = 92;
inline constexpr size_t kSurfaceTexCoordsOffset = 96;
inline constexpr size_t kSurfaceVerticesOffset = 100;
inline constexpr size_t kSurfaceEndOffset = 104;
}  // namespace md3

// One tag of one frame.
struct Md3Tag {
  char name[kMd3NameBytes];
  float origin[3];    // x, y, z as stored
  float rotation[4];  // quaternion x, y, z, w of the stored axis matrix
};

// One surface with all its frames.
struct Md3Surface {
  unsigned char header[kMd3SurfaceHeaderBytes];  // as stored
  float** framePositions;         // framePositionCount arrays of vertex count x 3 floats
  uint32_t framePositionCount;    // the frames read: at most the part's
  int32_t* triangles;             // triangle count x 3 vertex indices
  float* textureCoordinates;      // vertex count x 2 (s, t)
  char (*shaderNames)[kMd3ShaderSlotBytes];  // shader count base names
};

// One loaded part file. Empty: all header bytes zero and no arrays.
struct Md3Part {
  unsigned char header[kMd3HeaderBytes];  // as stored
  Md3Tag* tags;              // frame count x tag count, frame-major
  Md3Surface* surfaces;      // surfaceCount, in file order
  uint32_t surfaceCount;
};

// The counts a header holds. The reader refuses negative counts, so a part or
// surface that was read holds none.
uint32_t Md3FrameCount(const Md3Part& part);
uint32_t Md3TagCount(const Md3Part& part);
uint32_t Md3SurfaceCount(const Md3Part& part);
uint32_t Md3SurfaceFrameCount(const Md3Surface& surface);
uint32_t Md3SurfaceShaderCount(const Md3Surface& surface);
uint32_t Md3SurfaceVertexCount(const Md3Surface& surface);
uint32_t Md3SurfaceTriangleCount(const Md3Surface& surface);
// The surface name: the bytes of its field up to the first zero byte.
void Md3SurfaceName(const Md3Surface& surface, char (&name)[kMd3NameBytes + 1]);
