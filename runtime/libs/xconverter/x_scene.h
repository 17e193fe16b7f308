// A .x text file as the 3DS converter writes it, parsed into plain records
// before it becomes an object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <convert/kvx_records.h>
#include <d3d9.h>

struct XMaterialText {
  std::string name;
  float faceColor[4] = {0, 0, 0, 0};
  float power = 0;
  float specular[3] = {0, 0, 0};
  float emissive[3] = {0, 0, 0};
  std::string textureFileName;
};

using XFaceText = std::array<uint32_t, 3>;

struct XTextureCoordText {
  float u, v;
};

struct XMeshText {
  std::string name;
  std::vector<D3DVECTOR> vertices;
  std::vector<XFaceText> faces;
  std::vector<uint32_t> faceMaterials;           // one per face when a material list is given
  std::vector<std::string> materialReferences;   // names of top-level Materials
  std::vector<D3DVECTOR> normals;
  std::vector<XFaceText> normalFaces;            // one per face when normals are given
  std::vector<XTextureCoordText> textureCoords;  // one per vertex when given
};

struct XFrameText {
  std::string name;
  D3DMATRIX matrix = KvxIdentityMatrix();
  std::unique_ptr<XMeshText> mesh;
  std::vector<std::unique_ptr<XFrameText>> children;
};

enum XKeyType : uint32_t { kXRotationKey = 0, kXScaleKey = 1, kXPositionKey = 2 };

struct XKeyText {
  int32_t frame = 0;
  float values[4] = {0, 0, 0, 0};  // w, x, y, z for rotations; x, y, z otherwise
};

struct XAnimationKeyText {
  XKeyType type = kXRotationKey;
  std::vector<XKeyText> keys;
};

struct XAnimationText {
  std::string name;
  std::string frameName;  // the Frame the animation moves
  std::vector<XAnimationKeyText> keyLists;
};

struct XAnimationSetText {
  std::string name;
  std::vector<XAnimationText> animations;
};

struct XSceneText {
  std::vector<std::unique_ptr<XFrameText>> frames;  // top-level Frames in order
  std::vector<XMaterialText> materials;
  std::unique_ptr<XAnimationSetText> animationSet;
};

// Frames nest at most this deep; deeper text is refused.
inline constexpr int kXMaxFrameNesting = 1024;

// False, with the reason in *error, for text that is not in the form the
// 3DS converter writes or whose counts disagree with what it holds.
bool ParseXScene(const char* text, size_t length, XSceneText* scene, std::string* error);
