// The in-memory form of one converted model: a tree of frames carrying
// meshes, and one animation set. Plain records; a pointer field owns what it
// points to unless its comment says otherwise, so deleting a KvxObject
// releases the whole model.
//
// Allocation: records with new, buffers and record arrays with new[] (the
// arrays of bones, texture slots and vertex frames keep their element count
// that way); multiMaterials is new KvxMultiMaterial[n]() (zero-filled).
#pragma once

#include <cstdint>

#include <d3d9.h>

inline constexpr size_t kKvxNameBytes = 256;   // holds at most 255 characters
inline constexpr size_t kKvxDeclarationElements = 65;
inline constexpr size_t kKvxDeclarationBytes = kKvxDeclarationElements * sizeof(D3DVERTEXELEMENT9);
inline constexpr size_t kKvxRenderBytes = 7;
inline constexpr size_t kKvxTextureSettings = 12;
inline constexpr size_t kKvxMultiMaterialValues = 3;
inline constexpr size_t kKvxPositionKeyBytes = 28;
inline constexpr size_t kKvxRotationKeyBytes = 20;
inline constexpr size_t kKvxScaleKeyBytes = 28;
inline constexpr size_t kKvxMatrixKeyBytes = 132;

// The format carries these records as their bytes, so the Direct3D headers of
// either build must give them these sizes.
static_assert(sizeof(D3DVERTEXELEMENT9) == 8 && kKvxDeclarationBytes == 520);
static_assert(sizeof(D3DMATRIX) == 64);
static_assert(sizeof(D3DMATERIAL9) == 68);
static_assert(sizeof(D3DVECTOR) == 12);

inline D3DMATRIX KvxIdentityMatrix() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Copies at most 255 characters and always terminates.
void SetKvxName(char (&name)[kKvxNameBytes], const char* text);

struct KvxMesh;
struct KvxFrame;

struct KvxBone {
  char name[kKvxNameBytes] = {};
  uint32_t influenceCount = 0;
  uint32_t* vertexIndices = nullptr;  // influenceCount vertex numbers
  float* weights = nullptr;           // one per vertex index
  D3DMATRIX offsetMatrix = {};        // all zero, not identity

  KvxBone() = default;
  ~KvxBone();
  KvxBone(const KvxBone&) = delete;
  KvxBone& operator=(const KvxBone&) = delete;
};

struct KvxTexture {
  char name[kKvxNameBytes] = {};
  uint32_t settings[kKvxTextureSettings] = {0, 2, 0, 0, 1, 1, 2, 2, 2, 0, 0, 0};
  // Kept memory (convert/kept_memory.h): every MDL strip's mesh carries one.
  static void* operator new[](size_t bytes);
  static void operator delete[](void* textures) noexcept;
};

// No constructor: arrays of it are made zero-filled.
struct KvxMultiMaterial {
  char name[kKvxNameBytes];
  D3DMATERIAL9 material;
  uint32_t values[kKvxMultiMaterialValues];
};

struct KvxMesh {
  uint32_t fvf = 0;                 // 0: declaration describes the layout
  uint32_t vertexSize = 0;          // bytes per vertex
  unsigned char* vertices = nullptr;  // vertexCount x vertexSize bytes
  uint16_t* indices = nullptr;        // indexCount indices
  int32_t vertexCount = 0;
  uint32_t indexCount = 0;
  uint32_t primitiveType = D3DPT_TRIANGLELIST;
  int32_t drawVertexCount = 0;
  int32_t drawPrimitiveCount = 0;   // also the face count of a device mesh
  D3DVERTEXELEMENT9 declaration[kKvxDeclarationElements] = {};
  IDirect3DVertexDeclaration9* deviceDeclaration = nullptr;  // one owned reference
  KvxBone* bones = nullptr;
  uint32_t boneCount = 0;
  // True when bones belong to the converter, which keeps them until this
  // record is gone: the record only views them.
  bool bonesLent = false;
  uint8_t renderByte125 = 0;
  uint8_t renderByte123 = 0;
  uint32_t textureCount = 0;
  uint32_t multiMaterialCount = 0;
  KvxTexture* textures = nullptr;
  KvxMultiMaterial* multiMaterials = nullptr;
  D3DMATERIAL9 material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
  uint8_t renderBytes[kKvxRenderBytes] = {0, 1, 1, 1, 1, 0, 0};  // blocks 129 to 135
  uint8_t renderByte140 = 1;
  uint32_t renderValue136 = 2;
  KvxFrame* vertexFrames = nullptr;  // one frame (with its own mesh) per animation frame
  uint32_t vertexFrameCount = 0;
  uint8_t renderByte137 = 0;

  KvxMesh() = default;
  ~KvxMesh();
  KvxMesh(const KvxMesh&) = delete;
  KvxMesh& operator=(const KvxMesh&) = delete;
  // Kept memory (convert/kept_memory.h): a converter makes one per strip.
  static void* operator new(size_t bytes);
  static void operator delete(void* record) noexcept;
};

struct KvxFrame {
  char name[kKvxNameBytes] = {};
  int32_t index = 0;               // position in the object's frameList
  KvxFrame* child = nullptr;       // first child
  KvxFrame* sibling = nullptr;     // next frame under the same parent
  D3DMATRIX baseMatrix = KvxIdentityMatrix();         // relative to the parent, as read
  D3DMATRIX transformedMatrix = KvxIdentityMatrix();  // userMatrix x baseMatrix
  D3DMATRIX combinedMatrix = KvxIdentityMatrix();     // transformedMatrix x parent's combined
  D3DMATRIX userMatrix = KvxIdentityMatrix();         // from scale, rotation, position
  D3DVECTOR position = {0, 0, 0};
  D3DVECTOR scale = {1, 1, 1};
  D3DVECTOR rotation = {0, 0, 0};  // degrees about x, y, z
  KvxMesh* mesh = nullptr;

  KvxFrame() = default;
  // Releases the mesh, the child tree and the sibling chain without deep
  // recursion, so chains of any length are safe.
  ~KvxFrame();
  KvxFrame(const KvxFrame&) = delete;
  KvxFrame& operator=(const KvxFrame&) = delete;
  // Kept memory (convert/kept_memory.h): a converter makes one per strip.
  static void* operator new(size_t bytes);
  static void operator delete(void* record) noexcept;
};

struct KvxAnimation {
  char name[kKvxNameBytes] = {};
  uint32_t positionKeyCount = 0;
  uint32_t rotationKeyCount = 0;
  uint32_t scaleKeyCount = 0;
  uint32_t matrixKeyCount = 0;
  unsigned char* positionKeys = nullptr;  // positionKeyCount x 28 bytes, opaque
  unsigned char* rotationKeys = nullptr;  // x 20
  unsigned char* scaleKeys = nullptr;     // x 28
  unsigned char* matrixKeys = nullptr;    // x 132
  int32_t noBoneMatrices = 1;             // 0: the next five fields are carried
  uint32_t* vertexBoneIndices = nullptr;  // one bone number per vertex
  uint32_t vertexBoneIndexCount = 0;
  D3DMATRIX** frameMatrices = nullptr;    // frameCount buffers of matricesPerFrame matrices
  // True when frameMatrices and its buffers belong to the converter, which
  // keeps them until this record is gone: the record only views them.
  bool frameMatricesLent = false;
  int32_t frameCount = 0;                 // 0 or less: none
  int32_t matricesPerFrame = 0;           // 0 or less: none
  KvxAnimation* next = nullptr;

  KvxAnimation() = default;
  // Releases the rest of the chain iteratively.
  ~KvxAnimation();
  KvxAnimation(const KvxAnimation&) = delete;
  KvxAnimation& operator=(const KvxAnimation&) = delete;
};

struct KvxAnimationSet {
  char name[kKvxNameBytes] = {};
  KvxAnimation* firstAnimation = nullptr;
  uint32_t length = 0;

  KvxAnimationSet() = default;
  ~KvxAnimationSet();
  KvxAnimationSet(const KvxAnimationSet&) = delete;
  KvxAnimationSet& operator=(const KvxAnimationSet&) = delete;
};

struct KvxObject {
  uint32_t meshCount = 0;
  uint32_t frameCount = 0;
  KvxMesh** meshList = nullptr;    // the array is owned; the meshes belong to their frames
  KvxFrame** frameList = nullptr;  // the array is owned; the frames belong to the tree
  KvxFrame* rootFrame = nullptr;
  KvxAnimationSet* animationSet = nullptr;
  uint8_t noMeshes = 0;            // 1 when no frame carries a mesh

  KvxObject() = default;
  ~KvxObject();
  KvxObject(const KvxObject&) = delete;
  KvxObject& operator=(const KvxObject&) = delete;
};
