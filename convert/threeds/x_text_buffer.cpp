#include "x_text_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "x_names.h"

XTextBuffer::XTextBuffer() : text_(new char[kXTextCapacity]) { text_[0] = '\0'; }

XTextBuffer::~XTextBuffer() { delete[] text_; }

void XTextBuffer::Append(const char* text, size_t count) {
  // Text that does not fit is dropped whole and remembered, never cut.
  if (overflowed_ || count > kXTextCapacity - 1 - length_) {
    overflowed_ = true;
    return;
  }
  std::memcpy(text_ + length_, text, count);
  length_ += count;
  text_[length_] = '\0';
}

void XTextBuffer::AppendText(const char* text) { Append(text, std::strlen(text)); }

void XTextBuffer::AppendFormat(const char* format, ...) {
  char piece[512];
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (written < 0 || static_cast<size_t>(written) >= sizeof piece) {
    overflowed_ = true;
    return;
  }
  Append(piece, static_cast<size_t>(written));
}

void XTextBuffer::WriteXHeader() {
  length_ = 0;
  text_[0] = '\0';
  overflowed_ = false;
  AppendText("xof 0302txt 0032\n");
  AppendText("Header {\n");
  AppendText("1;\n");
  AppendText("0;\n");
  AppendText("1;\n");
  AppendText("}\n");
  enabled_ = true;
}

void XTextBuffer::BeginXFrame(const char* name) {
  if (!enabled_) return;
  char xName[256];
  std::snprintf(xName, sizeof xName, "%s", name);
  MakeXName(xName);
  AppendText("Frame ");
  AppendText(xName);
  AppendText(" {\n");
}

void XTextBuffer::WriteFrameTransformMatrix(const D3DMATRIX& matrix) {
  if (!enabled_) return;
  AppendText("FrameTransformMatrix {\n");
  for (int i = 0; i < 16; ++i) {
    AppendFormat("%f", static_cast<double>(matrix.m[i / 4][i % 4]));
    if (i == 15) {
      AppendText(";;\n}\n");
    } else {
      AppendText(",");
      if (i % 4 == 3) AppendText("\n");
    }
  }
}

void XTextBuffer::BeginXMesh(const char* name) {
  if (!enabled_) return;
  char xName[260];
  std::snprintf(xName, sizeof xName, "%s", name);
  MakeXName(xName);
  AppendText("Mesh ");
  AppendText(xName);
  AppendText(" {\n");
}

void XTextBuffer::WriteVectorList(int32_t count, const D3DVECTOR* vectors) {
  if (!enabled_) return;
  AppendFormat("%i", count);
  AppendText(";\n");
  for (int32_t i = 0; i < count; ++i) {
    AppendFormat("%f;%f;%f", static_cast<double>(vectors[i].x), static_cast<double>(vectors[i].y),
                 static_cast<double>(vectors[i].z));
    AppendText(i + 1 == count ? ";;\n" : ";,\n");
  }
}

void XTextBuffer::WriteFaceList(int32_t count, const MeshFace* faces) {
  if (!enabled_) return;
  AppendText("\n");
  AppendFormat("%i", count);
  AppendText(";\n");
  for (int32_t i = 0; i < count; ++i) {
    AppendFormat("3;%i,%i,%i", faces[i].index[0], faces[i].index[1], faces[i].index[2]);
    AppendText(i + 1 == count ? ";;\n" : ";,\n");
  }
}

void XTextBuffer::WriteMeshMaterialList(int32_t materialCount, int32_t faceCount, int32_t materialIndex,
                                        char* materialName) {
  if (!enabled_) return;
  AppendText("MeshMaterialList {\n");
  AppendFormat("%i", materialCount);
  AppendText(";\n");
  AppendFormat("%i", faceCount);
  AppendText(";\n");
  for (int32_t i = 0; i < faceCount; ++i) {
    AppendFormat("%i", materialIndex);
    AppendText(i + 1 == faceCount ? ";;\n" : ",\n");
  }
  MakeXName(materialName);
  AppendText("{");
  AppendText(materialName);
  AppendText("}\n");
  AppendText("}\n");
}

void XTextBuffer::WriteXMaterial(char* materialName, float faceRed, float faceGreen, float faceBlue,
                                 float faceAlpha, float power, float specularRed, float specularGreen,
                                 float specularBlue, float emissiveRed, float emissiveGreen, float emissiveBlue,
                                 const char* textureFileName) {
  if (!enabled_) return;
  MakeXName(materialName);
  char fileName[256];
  MakeTextureFileName(textureFileName, fileName, sizeof fileName);
  AppendText("Material ");
  AppendText(materialName);
  AppendText(" {\n");
  AppendFormat("%f,%f,%f,%f;;\n", static_cast<double>(faceRed), static_cast<double>(faceGreen),
               static_cast<double>(faceBlue), static_cast<double>(faceAlpha));
  AppendFormat("%f;\n", static_cast<double>(power));
  AppendFormat("%f,%f,%f;;\n", static_cast<double>(specularRed), static_cast<double>(specularGreen),
               static_cast<double>(specularBlue));
  AppendFormat("%f,%f,%f;;\n", static_cast<double>(emissiveRed), static_cast<double>(emissiveGreen),
               static_cast<double>(emissiveBlue));
  AppendText("TextureFilename {\n");
  AppendText("\"");
  AppendText(fileName);
  AppendText("\"");
  AppendText(";\n}\n");
  AppendText("}\n");
}

void XTextBuffer::BeginMeshNormals() {
  if (!enabled_) return;
  AppendText("MeshNormals ");
  AppendText(" {\n");
}

void XTextBuffer::BeginMeshTextureCoords() {
  if (!enabled_) return;
  AppendText("MeshTextureCoords {\n");
}

void XTextBuffer::WriteTextureCoords(int32_t count, MappingCoord* coords) {
  if (!enabled_) return;
  AppendFormat("%i", count);
  AppendText(";\n");
  for (int32_t i = 0; i < count; ++i) {
    AppendFormat("%f", static_cast<double>(coords[i].u));
    AppendText(";");
    coords[i].v = -coords[i].v;
    AppendFormat("%f", static_cast<double>(coords[i].v));
    AppendText(";");
    AppendText(i + 1 == count ? ";\n" : ",\n");
  }
}

void XTextBuffer::EndXBlock() {
  if (!enabled_) return;
  AppendText("}\n");
}

void XTextBuffer::WriteXLine(const char* text) {
  AppendText(text);
  AppendText("\n");
}

void XTextBuffer::AppendXText(const char* text) { AppendText(text); }
