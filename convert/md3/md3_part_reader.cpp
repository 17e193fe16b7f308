/*
 * Turns the bytes of one MD3 part file into an Md3Part. ReadMd3Part loads the whole file into a
 * buffer it owns. ReadMd3Bytes then walks that buffer with a read state that holds the bounded
 * bytes, a position and a cost budget sized from the file. The header, the tag records and the
 * surfaces are read in that order. Each step starts at state.position and moves it past what it
 * read, so the calls must keep this order. Every span is bound-checked before an array is sized
 * from a count in the file, and all surfaces are charged to the budget before the first is
 * allocated. Any refusal leaves the part emptied.
 */
#include "md3_part_reader.h"

#include <cstring>
#include <memory>

#include <convert/whole_file.h>

#include "md3_part_budget.h"
#include "md3_part_release.h"
#include "md3_rotation.h"
#include "md3_shader_name.h"

namespace {

// A count or offset of the file; negative ones point nowhere.
bool ReadNonNegative(const unsigned char* at, uint32_t& value) {
  // A negative value would become a huge unsigned count or offset, so it is refused instead of
  // cast.
  int32_t stored = LoadBytesAs<int32_t>(at);
  if (stored < 0) return false;
  value = static_cast<uint32_t>(stored);
  return true;
}

struct SurfaceFields {
  uint32_t frameCount, shaderCount, vertexCount, triangleCount;
  uint32_t trianglesOffset, shadersOffset, texCoordsOffset, verticesOffset, endOffset;
};

// The && chain stops at the first negative field and leaves the rest of f unset; callers then drop
// f.
bool ReadSurfaceFields(const unsigned char* header, SurfaceFields& f) {
  return ReadNonNegative(header + md3::kSurfaceFrameCountOffset, f.frameCount) &&
         ReadNonNegative(header + md3::kSurfaceShaderCountOffset, f.shaderCount) &&
         ReadNonNegative(header + md3::kSurfaceVertexCountOffset, f.vertexCount) &&
         ReadNonNegative(header + md3::kSurfaceTriangleCountOffset, f.triangleCount) &&
         ReadNonNegative(header + md3::kSurfaceTrianglesOffset, f.trianglesOffset) &&
         ReadNonNegative(header + md3::kSurfaceShadersOffset, f.shadersOffset) &&
         ReadNonNegative(header + md3::kSurfaceTexCoordsOffset, f.texCoordsOffset) &&
         ReadNonNegative(header + md3::kSurfaceVerticesOffset, f.verticesOffset) &&
         ReadNonNegative(header + md3::kSurfaceEndOffset, f.endOffset);
}

bool ReadShaderNames(const BoundedBytes& bytes, uint64_t start, const SurfaceFields& f, Md3Surface& surface) {
  // The records are bound-checked before the array is allocated, so a count from the file never
  // sizes memory the file cannot back.
  const unsigned char* records = bytes.Records(start + f.shadersOffset, f.shaderCount, kMd3ShaderRecordBytes);
  if (records == nullptr) return false;
  surface.shaderNames = new char[f.shaderCount][kMd3ShaderSlotBytes];
  for (uint32_t j = 0; j < f.shaderCount; ++j) {
    // Records lie 68 bytes apart, and each base name goes into its own 72-byte slot.
    ShaderBaseName(records + uint64_t{j} * kMd3ShaderRecordBytes, surface.shaderNames[j]);
  }
  return true;
}

// All the frames the surface claims must lie in the file; only the first
// framesRead of them are read.
bool ReadFramePositions(const BoundedBytes& bytes, uint64_t start, const SurfaceFields& f, uint32_t framesRead,
                        Md3Surface& surface) {
  const uint64_t verticesPerFrame = f.vertexCount;
  // The bound covers every frame the surface claims. For example, 10 frames of 100 vertices need
  // 8000 bytes in the file, even when fewer frames are read.
  const unsigned char* vertices =
      bytes.Records(start + f.verticesOffset, uint64_t{f.frameCount} * verticesPerFrame, kMd3VertexBytes);
  if (vertices == nullptr) return false;
  // The pointer array is zero-filled, so frames not yet given positions stay null if a later
  // allocation throws.
  surface.framePositions = new float*[framesRead]();
  surface.framePositionCount = framesRead;
  for (uint32_t frame = 0; frame < framesRead; ++frame) {
    float* positions = surface.framePositions[frame] = new float[verticesPerFrame * 3];
    // Frame f starts f times vertexCount times 8 bytes in. verticesPerFrame is 64-bit, so the
    // product is computed in 64 bits.
    const unsigned char* vertex = vertices + frame * verticesPerFrame * kMd3VertexBytes;
    for (uint64_t v = 0; v < verticesPerFrame; ++v, vertex += kMd3VertexBytes) {
      // The packed normal in the last two bytes is not used.
      positions[v * 3 + 0] = LoadBytesAs<int16_t>(vertex + 0) * kMd3CoordinateScale;
      positions[v * 3 + 1] = LoadBytesAs<int16_t>(vertex + 2) * kMd3CoordinateScale;
      positions[v * 3 + 2] = LoadBytesAs<int16_t>(vertex + 4) * kMd3CoordinateScale;
    }
  }
  return true;
}

bool ReadTriangles(const BoundedBytes& bytes, uint64_t start, const SurfaceFields& f, Md3Surface& surface) {
  const unsigned char* triangles = bytes.Records(start + f.trianglesOffset, f.triangleCount, kMd3TriangleBytes);
  if (triangles == nullptr) return false;
  const uint64_t indexCount = uint64_t{f.triangleCount} * 3;
  surface.triangles = new int32_t[indexCount];
  for (uint64_t i = 0; i < indexCount; ++i) {
    // Each index is a 4-byte integer, three to a 12-byte triangle record.
    int32_t index = LoadBytesAs<int32_t>(triangles + i * 4);
    // An index outside the vertex table would make the mesh read past its
    // vertices.
    if (index < 0 || static_cast<uint32_t>(index) >= f.vertexCount) return false;
    surface.triangles[i] = index;
  }
  return true;
}

bool ReadTexCoords(const BoundedBytes& bytes, uint64_t start, const SurfaceFields& f, Md3Surface& surface) {
  const unsigned char* coords = bytes.Records(start + f.texCoordsOffset, f.vertexCount, kMd3TexCoordBytes);
  if (coords == nullptr) return false;
  const uint64_t valueCount = uint64_t{f.vertexCount} * 2;
  surface.textureCoordinates = new float[valueCount];
  // Two floats, s and t, per vertex, read in file order.
  for (uint64_t i = 0; i < valueCount; ++i) surface.textureCoordinates[i] = LoadBytesAs<float>(coords + i * 4);
  return true;
}

// Reads one surface at state.position and moves the position only on success.
bool ReadSurface(Md3ReadState& state, uint32_t partFrameCount, Md3Surface& surface) {
  const BoundedBytes& bytes = state.bytes;
  const uint64_t start = state.position;
  const unsigned char* header = bytes.Records(start, 1, kMd3SurfaceHeaderBytes);
  if (header == nullptr) return false;
  // The header is copied because the file buffer is freed when ReadMd3Part returns, and the count
  // accessors read surface.header later.
  std::memcpy(surface.header, header, kMd3SurfaceHeaderBytes);
  SurfaceFields f;
  if (!ReadSurfaceFields(header, f)) return false;
  // More vertices than 16-bit indices reach, or a next surface that starts
  // inside this one's header or past the file's end.
  if (f.vertexCount > kMd3MaxSurfaceVertices) return false;
  // A zero count only checks that the offset lies within the bytes. A surface whose end is exactly
  // the file's end is still accepted.
  if (f.endOffset < kMd3SurfaceHeaderBytes || bytes.Records(start + f.endOffset, 0, 1) == nullptr) return false;
  // A real surface has its part's frames. Frames past the part's have no
  // frame record and no tag, and a surface without vertices can claim any
  // number of them: only the part's frames are read.
  const uint32_t framesRead = f.frameCount < partFrameCount ? f.frameCount : partFrameCount;
  if (!ReadShaderNames(bytes, start, f, surface) || !ReadFramePositions(bytes, start, f, framesRead, surface) ||
      !ReadTriangles(bytes, start, f, surface) || !ReadTexCoords(bytes, start, f, surface)) {
    return false;
  }
  // The next surface starts where this one's end offset points.
  state.position = start + f.endOffset;
  return true;
}

// Every surface charged from its header alone, before any is read: a part
// past its bound is refused before the work is done. The headers are
// checked as ReadSurface checks them.
bool ChargeMd3Surfaces(Md3ReadState& state, uint32_t partFrameCount, uint32_t count) {
  // A local copy, so the charging walk leaves state.position where ReadSurface must start.
  uint64_t position = state.position;
  for (uint32_t s = 0; s < count; ++s) {
    const unsigned char* header = state.bytes.Records(position, 1, kMd3SurfaceHeaderBytes);
    SurfaceFields f;
    // These are the same header checks ReadSurface makes, so no surface is charged from fields it
    // would refuse.
    if (header == nullptr || !ReadSurfaceFields(header, f) || f.endOffset < kMd3SurfaceHeaderBytes) return false;
    const uint32_t framesRead = f.frameCount < partFrameCount ? f.frameCount : partFrameCount;
    if (!ChargeMd3Surface(state.budget, framesRead, f.vertexCount, f.triangleCount, f.shaderCount)) return false;
    position += f.endOffset;
  }
  return true;
}

}  // namespace

// Returns kNotRead when the ident or version does not match. Returns kRefused when a count is
// negative or the frame records do not fit.
Md3ReadResult ReadMd3Header(Md3ReadState& state, Md3Part& part) {
  int32_t ident = 0, version = 0;
  if (!state.bytes.Read(md3::kIdentOffset, &ident) || !state.bytes.Read(md3::kVersionOffset, &version) ||
      static_cast<uint32_t>(ident) != kMd3Ident || version != kMd3Version) {
    return Md3ReadResult::kNotRead;
  }
  const unsigned char* header = state.bytes.Records(0, 1, kMd3HeaderBytes);
  uint32_t frameCount, tagCount, surfaceCount;
  if (header == nullptr || !ReadNonNegative(header + md3::kFrameCountOffset, frameCount) ||
      !ReadNonNegative(header + md3::kTagCountOffset, tagCount) ||
      !ReadNonNegative(header + md3::kSurfaceCountOffset, surfaceCount) ||
      state.bytes.Records(kMd3HeaderBytes, frameCount, kMd3FrameRecordBytes) == nullptr) {
    return Md3ReadResult::kRefused;
  }
  // The part's earlier contents go only once the header is accepted.
  EmptyMd3Part(part);
  std::memcpy(part.header, header, kMd3HeaderBytes);
  // Frame records are skipped, not kept. With 3 frames, the tags start at 108 + 3 * 56 = 276.
  state.position = kMd3HeaderBytes + uint64_t{frameCount} * kMd3FrameRecordBytes;
  return Md3ReadResult::kRead;
}

bool ReadMd3Tags(Md3ReadState& state, Md3Part& part) {
  // Tags are frame-major, frame count times tag count records, multiplied in 64 bits.
  const uint64_t count = uint64_t{Md3FrameCount(part)} * Md3TagCount(part);
  const unsigned char* records = state.bytes.Records(state.position, count, kMd3TagRecordBytes);
  if (records == nullptr) return false;
  part.tags = new Md3Tag[count];
  for (uint64_t i = 0; i < count; ++i) {
    const unsigned char* record = records + i * kMd3TagRecordBytes;
    Md3Tag& tag = part.tags[i];
    std::memcpy(tag.name, record, kMd3NameBytes);
    float axis[9];
    for (int k = 0; k < 3; ++k) tag.origin[k] = LoadBytesAs<float>(record + md3::kTagOriginOffset + 4 * k);
    for (int k = 0; k < 9; ++k) axis[k] = LoadBytesAs<float>(record + md3::kTagAxisOffset + 4 * k);
    // The stored 3x3 axis is kept only as a quaternion, in the order x, y, z, w.
    D3DXQUATERNION q = MatrixToQuaternion(axis);
    tag.rotation[0] = q.x;
    tag.rotation[1] = q.y;
    tag.rotation[2] = q.z;
    tag.rotation[3] = q.w;
  }
  state.position += count * kMd3TagRecordBytes;
  return true;
}

bool ReadMd3Surfaces(Md3ReadState& state, Md3Part& part) {
  const uint32_t count = Md3SurfaceCount(part);
  // Every surface holds at least its header, one after the other; checked
  // first so that a count from a damaged file cannot size the array.
  if (state.bytes.Records(state.position, count, kMd3SurfaceHeaderBytes) == nullptr) return false;
  // The budget is charged before the surface array is allocated, so an oversized part does no
  // allocation.
  if (!ChargeMd3Surfaces(state, Md3FrameCount(part), count)) return false;
  // The array is value-initialised, so surfaces not yet read hold null arrays and zero counts if a
  // later one fails.
  part.surfaces = new Md3Surface[count]();
  // surfaceCount is set before reading, so emptying the part covers surfaces that were only partly
  // read.
  part.surfaceCount = count;
  for (uint32_t s = 0; s < count; ++s) {
    if (!ReadSurface(state, Md3FrameCount(part), part.surfaces[s])) return false;
  }
  return true;
}

Md3ReadResult ReadMd3Bytes(const unsigned char* data, size_t size, Md3Part& part, ConversionCeilings& conversion) {
  Md3ReadState state{BoundedBytes{data, size}, 0, InputCostBudget(size, conversion)};
  Md3ReadResult header = ReadMd3Header(state, part);
  if (header == Md3ReadResult::kNotRead) {
    // A file that is no part leaves nothing of what the part held before.
    EmptyMd3Part(part);
    return header;
  }
  if (header == Md3ReadResult::kRefused || !ReadMd3Tags(state, part) || !ReadMd3Surfaces(state, part)) {
    // The budget refusal is reported only when the budget caused the failure.
    if (state.budget.Refused()) NoteCostRefusal(state.budget);
    // A half-read part is never returned; each refusal empties it.
    EmptyMd3Part(part);
    return Md3ReadResult::kRefused;
  }
  return Md3ReadResult::kRead;
}

Md3ReadResult ReadMd3Bytes(const unsigned char* data, size_t size, Md3Part& part) {
  // This overload uses fresh ceilings for each call, so nothing is shared with other conversions.
  ConversionCeilings alone;
  return ReadMd3Bytes(data, size, part, alone);
}

Md3ReadResult ReadMd3Part(const char* path, Md3Part& part, ConversionCeilings& conversion) {
  std::unique_ptr<unsigned char[]> file;
  size_t size = 0;
  // The buffer is exactly the file's size and is owned by file, which frees it on return.
  const auto hold = [&file](size_t bytes) {
    file.reset(new unsigned char[bytes]);
    return file.get();
  };
  // A file that cannot be read is reported like a file that is no part: kNotRead.
  if (!ReadWholeFile(path, hold, &size)) return Md3ReadResult::kNotRead;
  return ReadMd3Bytes(file.get(), size, part, conversion);
}
