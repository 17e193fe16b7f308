// The .x text of one reading pass: one buffer of full capacity, taken from
// the kept text storage, and the operations that append the .x templates to
// it. Until WriteXHeader runs the template operations append nothing, so the
// hierarchy pass stays silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <d3d9.h>

#include "x_text_storage.h"

struct MeshFace {
  int32_t index[3];
};

struct MappingCoord {
  float u, v;
};

class XTextBuffer {
 public:
  XTextBuffer();
  ~XTextBuffer();
  XTextBuffer(const XTextBuffer&) = delete;
  XTextBuffer& operator=(const XTextBuffer&) = delete;

  void WriteXHeader();
  void BeginXFrame(const char* name);
  void WriteFrameTransformMatrix(const D3DMATRIX& matrix);
  void BeginXMesh(const char* name);
  void WriteVectorList(int32_t count, const D3DVECTOR* vectors);
  void WriteFaceList(int32_t count, const MeshFace* faces);
  // Rewrites materialName in place into a .x name before writing it.
  void WriteMeshMaterialList(int32_t materialCount, int32_t faceCount, int32_t materialIndex, char* materialName);
  void WriteXMaterial(char* materialName, float faceRed, float faceGreen, float faceBlue, float faceAlpha,
                      float power, float specularRed, float specularGreen, float specularBlue,
                      float emissiveRed, float emissiveGreen, float emissiveBlue, const char* textureFileName);
  void BeginMeshNormals();
  void BeginMeshTextureCoords();
  // Negates each v in the caller's array as it writes it.
  void WriteTextureCoords(int32_t count, MappingCoord* coords);
  void EndXBlock();
  void WriteXLine(const char* text);
  void AppendXText(const char* text);
  // As printf's "%d" and "%5.6f" of the value widened to double.
  void AppendXInteger(int32_t value);
  void AppendXKeyFloat(float value);

  const char* GetXText() const { return text_; }
  size_t GetXTextLength() const { return length_; }
  bool Enabled() const { return enabled_; }
  // True once an append did not fit: the text is incomplete.
  bool Overflowed() const { return overflowed_; }

 private:
  // Has the pages up to end present before the text reaches them, in steps
  // that double with the text.
  void PrepareFor(size_t end);
  void Append(const char* text, size_t count);
  void AppendText(const char* text);
  // A literal's length is known where it is written.
  template <size_t N>
  void AppendLiteral(const char (&text)[N]) {
    Append(text, N - 1);
  }
  void AppendFloat(float value);
  void EndNumber(char* end, bool fitted);
  void AppendInteger(int32_t value);
  // The values separated by ",".
  void AppendFloatRow(std::initializer_list<float> values);
  // Where a row of at most bytes characters is written unchecked, or null
  // near the end of the capacity, where the checked appends take over.
  char* BeginRow(size_t bytes);
  void EndRow(char* end);

  XTextStorage storage_;
  char* text_;
  size_t length_ = 0;
  size_t prepared_;  // from the start: pages present or made present
  bool enabled_ = false;
  bool overflowed_ = false;
};
