/*
 * Builds .x text in one growing character array that always ends in a terminator. Each write
 * reserves room through Room, then either copies bytes with Append or formats a number or a whole
 * row straight into the array with AppendPiece. Anything that would pass the limit is dropped
 * whole and sets the overflow flag, after which Room refuses every request. WriteXHeader must run
 * first: it resets the text and enables the template writers, which append nothing before it.
 */
#include "x_text_buffer.h"

#include <cstdio>
#include <cstring>

#include "x_float_text.h"
#include "x_names.h"

namespace {
// Size of the first allocation; later ones double it, as 16384, 32768, 65536, up to the limit.
constexpr size_t kFirstCapacity = 16384;
// "x;y;z;,\n" and "3;a,b,c;,\n" at their longest.
constexpr size_t kVectorRowBytes = 3 * kFloatTextBytes + 5;
// Face row "3;a,b,c;,\n": the "3;", three integers, two commas and three closing bytes.
constexpr size_t kFaceRowBytes = 2 + 3 * kIntegerTextBytes + 2 + 3;
constexpr size_t kIndexRowBytes = kIntegerTextBytes + 3;
// Coordinate row "u;v;,\n": two floats, two semicolons and two closing bytes.
constexpr size_t kCoordRowBytes = 2 * kFloatTextBytes + 4;

template <size_t N>
char* PutLiteral(char* out, const char (&text)[N]) {
  // Copies N - 1 bytes, leaving out the literal's terminator; the buffer writes its own after the
  // piece.
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

}  // namespace

char* XTextBuffer::Room(size_t bytes) {
  // Comparing with limit_ - 1 - length_ instead of summing length_ + bytes keeps a huge request
  // from wrapping around, and saves one byte for the terminator.
  if (overflowed_ || bytes > limit_ - 1 - length_) return nullptr;
  const size_t needed = length_ + bytes + 1;
  if (needed > capacity_) {
    // With capacity 16384 and needed 20000, next becomes 32768; a request past the doubled size
    // gets exactly what it needs.
    size_t next = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
    if (next < needed) next = needed;
    if (next > limit_) next = limit_;
    // The new array is left uninitialized: only the length_ bytes of text are copied, and the
    // terminator is written again after the append.
    auto grown = std::make_unique_for_overwrite<char[]>(next);
    if (length_ > 0) std::memcpy(grown.get(), text_.get(), length_);
    text_ = std::move(grown);
    capacity_ = next;
  }
  return text_.get() + length_;
}

void XTextBuffer::Append(const char* text, size_t count) {
  // Text that does not fit is dropped whole and remembered, never cut.
  char* out = Room(count);
  if (out == nullptr) {
    overflowed_ = true;
    return;
  }
  std::memcpy(out, text, count);
  // The terminator is rewritten after every append, so GetXText always reads a complete string.
  length_ += count;
  text_[length_] = '\0';
}

template <size_t bytes, class Write>
void XTextBuffer::AppendPiece(Write write) {
  // When the worst case fits, the piece is formatted in place and write's returned end gives the
  // new length.
  if (char* out = Room(bytes)) {
    length_ = static_cast<size_t>(write(out) - text_.get());
    text_[length_] = '\0';
    return;
  }
  // Once the buffer has overflowed, Room fails for every size, so formatting the piece again would
  // add nothing.
  if (overflowed_) return;
  // Near the limit the worst case may not fit while the real piece does, so the piece is formatted
  // on the stack and appended at its true length, either whole or not at all.
  char piece[bytes];
  Append(piece, static_cast<size_t>(write(piece) - piece));
}

void XTextBuffer::AppendText(const char* text) { Append(text, std::strlen(text)); }

// Numbers are formatted straight into the text: "%f" of the value widened
// to double and "%i", without the locale and format parsing of printf.
void XTextBuffer::AppendFloat(float value) {
  AppendPiece<kFloatTextBytes>([value](char* out) { return WriteFloatText(value, out); });
}

void XTextBuffer::AppendInteger(int32_t value) {
  AppendPiece<kIntegerTextBytes>([value](char* out) { return WriteIntegerText(value, out); });
}

void XTextBuffer::AppendFloatRow(std::initializer_list<float> values) {
  bool first = true;
  for (float value : values) {
    if (!first) AppendLiteral(",");
    first = false;
    AppendFloat(value);
  }
}

void XTextBuffer::WriteXHeader() {
  // Resetting the length and the overflow flag lets one buffer be written anew while keeping its
  // allocated array.
  length_ = 0;
  overflowed_ = false;
  AppendLiteral("xof 0302txt 0032\n");
  AppendLiteral("Header {\n");
  AppendLiteral("1;\n");
  AppendLiteral("0;\n");
  AppendLiteral("1;\n");
  AppendLiteral("}\n");
  enabled_ = true;
}

void XTextBuffer::BeginXFrame(const char* name) {
  if (!enabled_) return;
  char xName[256];
  // MakeXName rewrites this copy, cut at 255 characters, so the caller's name stays unchanged.
  std::snprintf(xName, sizeof xName, "%s", name);
  MakeXName(xName);
  AppendLiteral("Frame ");
  AppendText(xName);
  AppendLiteral(" {\n");
}

void XTextBuffer::WriteFrameTransformMatrix(const D3DMATRIX& matrix) {
  if (!enabled_) return;
  AppendLiteral("FrameTransformMatrix {\n");
  // The 16 entries go row by row with commas between them, a line break after each fourth, and
  // ";;" after the last.
  for (int i = 0; i < 16; ++i) {
    AppendFloat(matrix.m[i / 4][i % 4]);
    if (i == 15) {
      AppendLiteral(";;\n}\n");
    } else {
      AppendLiteral(",");
      if (i % 4 == 3) AppendLiteral("\n");
    }
  }
}

void XTextBuffer::BeginXMesh(const char* name) {
  if (!enabled_) return;
  char xName[260];
  std::snprintf(xName, sizeof xName, "%s", name);
  MakeXName(xName);
  AppendLiteral("Mesh ");
  AppendText(xName);
  AppendLiteral(" {\n");
}

void XTextBuffer::WriteVectorList(int32_t count, const D3DVECTOR* vectors) {
  if (!enabled_) return;
  AppendInteger(count);
  AppendLiteral(";\n");
  for (int32_t i = 0; i < count; ++i) {
    const D3DVECTOR& v = vectors[i];
    // The last row closes the list with ";;" instead of ";,".
    const bool last = i + 1 == count;
    AppendPiece<kVectorRowBytes>([&v, last](char* out) {
      out = WriteFloatText(v.x, out);
      *out++ = ';';
      out = WriteFloatText(v.y, out);
      *out++ = ';';
      out = WriteFloatText(v.z, out);
      return last ? PutLiteral(out, ";;\n") : PutLiteral(out, ";,\n");
    });
  }
}

void XTextBuffer::WriteFaceList(int32_t count, const MeshFace* faces) {
  if (!enabled_) return;
  AppendLiteral("\n");
  AppendInteger(count);
  AppendLiteral(";\n");
  for (int32_t i = 0; i < count; ++i) {
    const MeshFace& face = faces[i];
    const bool last = i + 1 == count;
    AppendPiece<kFaceRowBytes>([&face, last](char* out) {
      out = PutLiteral(out, "3;");
      out = WriteIntegerText(face.index[0], out);
      *out++ = ',';
      out = WriteIntegerText(face.index[1], out);
      *out++ = ',';
      out = WriteIntegerText(face.index[2], out);
      return last ? PutLiteral(out, ";;\n") : PutLiteral(out, ";,\n");
    });
  }
}

void XTextBuffer::WriteMeshMaterialList(int32_t materialCount, int32_t faceCount, int32_t materialIndex,
                                        char* materialName) {
  if (!enabled_) return;
  AppendLiteral("MeshMaterialList {\n");
  AppendInteger(materialCount);
  AppendLiteral(";\n");
  AppendInteger(faceCount);
  AppendLiteral(";\n");
  for (int32_t i = 0; i < faceCount; ++i) {
    const bool last = i + 1 == faceCount;
    // Every face gets the same materialIndex, one per row.
    AppendPiece<kIndexRowBytes>([materialIndex, last](char* out) {
      out = WriteIntegerText(materialIndex, out);
      return last ? PutLiteral(out, ";;\n") : PutLiteral(out, ",\n");
    });
  }
  MakeXName(materialName);
  AppendLiteral("{");
  AppendText(materialName);
  AppendLiteral("}\n");
  AppendLiteral("}\n");
}

void XTextBuffer::WriteXMaterial(char* materialName, float faceRed, float faceGreen, float faceBlue,
                                 float faceAlpha, float power, float specularRed, float specularGreen,
                                 float specularBlue, float emissiveRed, float emissiveGreen, float emissiveBlue,
                                 const char* textureFileName) {
  if (!enabled_) return;
  MakeXName(materialName);
  char fileName[256];
  // MakeTextureFileName turns quotes into "_", so the name cannot end the quoted string written
  // below.
  MakeTextureFileName(textureFileName, fileName, sizeof fileName);
  AppendLiteral("Material ");
  AppendText(materialName);
  AppendLiteral(" {\n");
  AppendFloatRow({faceRed, faceGreen, faceBlue, faceAlpha});
  AppendLiteral(";;\n");
  AppendFloat(power);
  AppendLiteral(";\n");
  AppendFloatRow({specularRed, specularGreen, specularBlue});
  AppendLiteral(";;\n");
  AppendFloatRow({emissiveRed, emissiveGreen, emissiveBlue});
  AppendLiteral(";;\n");
  AppendLiteral("TextureFilename {\n");
  AppendLiteral("\"");
  AppendText(fileName);
  AppendLiteral("\"");
  AppendLiteral(";\n}\n");
  AppendLiteral("}\n");
}

void XTextBuffer::BeginMeshNormals() {
  if (!enabled_) return;
  AppendLiteral("MeshNormals ");
  AppendLiteral(" {\n");
}

void XTextBuffer::BeginMeshTextureCoords() {
  if (!enabled_) return;
  AppendLiteral("MeshTextureCoords {\n");
}

void XTextBuffer::WriteTextureCoords(int32_t count, MappingCoord* coords) {
  if (!enabled_) return;
  AppendInteger(count);
  AppendLiteral(";\n");
  for (int32_t i = 0; i < count; ++i) {
    // The negated v is stored back into the caller's array before formatting, so a second call on
    // the same array flips it back.
    coords[i].v = -coords[i].v;
    const MappingCoord& coord = coords[i];
    const bool last = i + 1 == count;
    AppendPiece<kCoordRowBytes>([&coord, last](char* out) {
      out = WriteFloatText(coord.u, out);
      *out++ = ';';
      out = WriteFloatText(coord.v, out);
      *out++ = ';';
      // After "v;", the closing ";" gives ";;" on the last row and ",\n" elsewhere.
      return last ? PutLiteral(out, ";\n") : PutLiteral(out, ",\n");
    });
  }
}

void XTextBuffer::EndXBlock() {
  if (!enabled_) return;
  AppendLiteral("}\n");
}

void XTextBuffer::WriteXLine(const char* text) {
  // Unlike the template writers, WriteXLine and the AppendX operations append whether or not
  // WriteXHeader has run.
  AppendText(text);
  AppendLiteral("\n");
}

void XTextBuffer::AppendXText(const char* text) { AppendText(text); }

void XTextBuffer::AppendXInteger(int32_t value) { AppendInteger(value); }

// Six decimals are at least eight characters: only "nan" and "inf" are
// padded to the width of five.
void XTextBuffer::AppendXKeyFloat(float value) {
  constexpr size_t kWidth = 5;
  char number[kFloatTextBytes];
  const size_t length = static_cast<size_t>(WriteFloatText(value, number) - number);
  if (length < kWidth) Append("     ", kWidth - length);
  Append(number, length);
}
