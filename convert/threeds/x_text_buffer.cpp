#include "x_text_buffer.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include <platform_pages.h>

#include "x_float_text.h"
#include "x_names.h"

XTextBuffer::XTextBuffer()
    : storage_(TakeXTextStorage()), text_(storage_.text), prepared_(storage_.presentBytes) {
  text_[0] = '\0';
}

XTextBuffer::~XTextBuffer() { GiveBackXTextStorage(storage_, prepared_ > length_ ? prepared_ : length_ + 1); }

namespace {
constexpr size_t kFirstPreparedBytes = 16384;
constexpr size_t kLongestNumber = kFloatTextBytes;
// "x;y;z;,\n" and "3;a,b,c;,\n" at their longest.
constexpr size_t kVectorRowBytes = 3 * kFloatTextBytes + 5;
constexpr size_t kFaceRowBytes = 2 + 3 * kIntegerTextBytes + 2 + 3;
constexpr size_t kIndexRowBytes = kIntegerTextBytes + 3;
constexpr size_t kCoordRowBytes = 2 * kFloatTextBytes + 4;

template <size_t N>
char* PutLiteral(char* out, const char (&text)[N]) {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

}  // namespace

void XTextBuffer::PrepareFor(size_t end) {
  if (end <= prepared_) return;
  size_t next = prepared_ == 0 ? kFirstPreparedBytes : 2 * prepared_;
  if (next < end) next = end;
  if (next > kXTextCapacity) next = kXTextCapacity;
  platform::PreparePagesForWriting(text_ + prepared_, next - prepared_);
  prepared_ = next;
}

void XTextBuffer::Append(const char* text, size_t count) {
  // Text that does not fit is dropped whole and remembered, never cut.
  if (overflowed_ || count > kXTextCapacity - 1 - length_) {
    overflowed_ = true;
    return;
  }
  PrepareFor(length_ + count + 1);
  std::memcpy(text_ + length_, text, count);
  length_ += count;
  text_[length_] = '\0';
}

char* XTextBuffer::BeginRow(size_t bytes) {
  if (overflowed_ || bytes > kXTextCapacity - 1 - length_) return nullptr;
  PrepareFor(length_ + bytes + 1);
  return text_ + length_;
}

void XTextBuffer::EndRow(char* end) {
  length_ = static_cast<size_t>(end - text_);
  text_[length_] = '\0';
}

void XTextBuffer::AppendText(const char* text) { Append(text, std::strlen(text)); }

// Numbers are formatted straight into the text: "%f" of the value widened
// to double and "%i", without the locale and format parsing of printf. A
// number that does not fit marks the text as overflowed, as Append does.
void XTextBuffer::EndNumber(char* end, bool fitted) {
  if (!fitted) {
    overflowed_ = true;
    return;
  }
  length_ = static_cast<size_t>(end - text_);
  text_[length_] = '\0';
}

void XTextBuffer::AppendFloat(float value) {
  if (overflowed_) return;
  PrepareFor(length_ + kLongestNumber);
  if (kXTextCapacity - 1 - length_ >= kFloatTextBytes) {
    EndNumber(WriteFloatText(value, text_ + length_), true);
    return;
  }
  auto [end, failed] = std::to_chars(text_ + length_, text_ + kXTextCapacity - 1, static_cast<double>(value),
                                     std::chars_format::fixed, 6);
  EndNumber(end, failed == std::errc{});
}

void XTextBuffer::AppendInteger(int32_t value) {
  if (overflowed_) return;
  PrepareFor(length_ + kLongestNumber);
  if (kXTextCapacity - 1 - length_ >= kIntegerTextBytes) {
    EndNumber(WriteIntegerText(value, text_ + length_), true);
    return;
  }
  auto [end, failed] = std::to_chars(text_ + length_, text_ + kXTextCapacity - 1, value);
  EndNumber(end, failed == std::errc{});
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
  length_ = 0;
  text_[0] = '\0';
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
  std::snprintf(xName, sizeof xName, "%s", name);
  MakeXName(xName);
  AppendLiteral("Frame ");
  AppendText(xName);
  AppendLiteral(" {\n");
}

void XTextBuffer::WriteFrameTransformMatrix(const D3DMATRIX& matrix) {
  if (!enabled_) return;
  AppendLiteral("FrameTransformMatrix {\n");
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
    if (char* out = BeginRow(kVectorRowBytes)) {
      out = WriteFloatText(vectors[i].x, out);
      *out++ = ';';
      out = WriteFloatText(vectors[i].y, out);
      *out++ = ';';
      out = WriteFloatText(vectors[i].z, out);
      EndRow(i + 1 == count ? PutLiteral(out, ";;\n") : PutLiteral(out, ";,\n"));
      continue;
    }
    AppendFloat(vectors[i].x);
    AppendLiteral(";");
    AppendFloat(vectors[i].y);
    AppendLiteral(";");
    AppendFloat(vectors[i].z);
    AppendLiteral(i + 1 == count ? ";;\n" : ";,\n");
  }
}

void XTextBuffer::WriteFaceList(int32_t count, const MeshFace* faces) {
  if (!enabled_) return;
  AppendLiteral("\n");
  AppendInteger(count);
  AppendLiteral(";\n");
  for (int32_t i = 0; i < count; ++i) {
    if (char* out = BeginRow(kFaceRowBytes)) {
      out = PutLiteral(out, "3;");
      out = WriteIntegerText(faces[i].index[0], out);
      *out++ = ',';
      out = WriteIntegerText(faces[i].index[1], out);
      *out++ = ',';
      out = WriteIntegerText(faces[i].index[2], out);
      EndRow(i + 1 == count ? PutLiteral(out, ";;\n") : PutLiteral(out, ";,\n"));
      continue;
    }
    AppendLiteral("3;");
    AppendInteger(faces[i].index[0]);
    AppendLiteral(",");
    AppendInteger(faces[i].index[1]);
    AppendLiteral(",");
    AppendInteger(faces[i].index[2]);
    AppendLiteral(i + 1 == count ? ";;\n" : ";,\n");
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
    if (char* out = BeginRow(kIndexRowBytes)) {
      out = WriteIntegerText(materialIndex, out);
      EndRow(i + 1 == faceCount ? PutLiteral(out, ";;\n") : PutLiteral(out, ",\n"));
      continue;
    }
    AppendInteger(materialIndex);
    AppendText(i + 1 == faceCount ? ";;\n" : ",\n");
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
    coords[i].v = -coords[i].v;
    if (char* out = BeginRow(kCoordRowBytes)) {
      out = WriteFloatText(coords[i].u, out);
      *out++ = ';';
      out = WriteFloatText(coords[i].v, out);
      *out++ = ';';
      EndRow(i + 1 == count ? PutLiteral(out, ";\n") : PutLiteral(out, ",\n"));
      continue;
    }
    AppendFloat(coords[i].u);
    AppendLiteral(";");
    AppendFloat(coords[i].v);
    AppendLiteral(";");
    AppendLiteral(i + 1 == count ? ";\n" : ",\n");
  }
}

void XTextBuffer::EndXBlock() {
  if (!enabled_) return;
  AppendLiteral("}\n");
}

void XTextBuffer::WriteXLine(const char* text) {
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
