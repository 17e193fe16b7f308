// The .x text of one reading pass and the operations that append the .x
// templates to it. The text grows with what it holds, up to the capacity the
// runtime's X converter is written for, and goes with the buffer. Until
// WriteXHeader runs the template operations append nothing, so the hierarchy
// pass stays silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include <d3d9.h>


// Text bytes with the terminator: the text holds at most 50,000,003
// characters. A conversion whose text would not fit is refused.
inline constexpr size_t kXTextCapacity = 50000004;

struct MeshFace {
  int32_t index[3];
};

struct MappingCoord {
  float u, v;
};

class XTextBuffer {
 public:
  // Text bytes with the terminator at most; kXTextCapacity for a
  // conversion's text.
  explicit XTextBuffer(size_t capacity = kXTextCapacity) : limit_(capacity) {}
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

  const char* GetXText() const { return text_ ? text_.get() : ""; }
  size_t GetXTextLength() const { return length_; }
  bool Enabled() const { return enabled_; }
  // True once an append did not fit: the text is incomplete.
  bool Overflowed() const { return overflowed_; }

 private:
  // Room for bytes more characters and the terminator, growing the text in
  // steps that double; null where they would pass the capacity.
  char* Room(size_t bytes);
  void Append(const char* text, size_t count);
  void AppendText(const char* text);
  // A literal's length is known where it is written.
  template <size_t N>
  void AppendLiteral(const char (&text)[N]) {
    Append(text, N - 1);
  }
  // A piece of at most bytes characters, written by write(out), which
  // returns its end: in place, or near the capacity appended whole or not.
  template <size_t bytes, class Write>
  void AppendPiece(Write write);
  void AppendFloat(float value);
  void AppendInteger(int32_t value);
  // The values separated by ",".
  void AppendFloatRow(std::initializer_list<float> values);

  std::unique_ptr<char[]> text_;
  size_t limit_;
  size_t capacity_ = 0;
  size_t length_ = 0;
  bool enabled_ = false;
  bool overflowed_ = false;
};
