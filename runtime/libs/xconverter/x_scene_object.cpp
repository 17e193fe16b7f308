/*
 * Turns the parsed scene records into the object model's frames, meshes, materials and animations.
 * BuildXSceneObject first indexes the scene's Materials by name, then BuildFrame walks each
 * top-level Frame recursively: each mesh is cut into pieces by BuildMeshPieces, and MakeMesh turns
 * each piece into a KvxMesh that carries the referenced materials. Each Animation of the set then
 * becomes a KvxAnimation whose key lists are packed into raw record buffers, and the set's length
 * grows to the highest positive key frame. Each builder links its results through a pointer to the
 * next free slot, which moves along sibling links, so the text's order is kept.
 */
#include "x_scene_object.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

using MaterialsByName = std::map<std::string, const XMaterialText*>;

// Diffuse and Ambient both take the face color with its alpha; Specular and Emissive take their
// three channels, with alpha fixed at 1.
D3DMATERIAL9 ToMaterial(const XMaterialText& text) {
  D3DMATERIAL9 material = {};
  material.Diffuse = {text.faceColor[0], text.faceColor[1], text.faceColor[2], text.faceColor[3]};
  material.Ambient = material.Diffuse;
  material.Specular = {text.specular[0], text.specular[1], text.specular[2], 1};
  material.Emissive = {text.emissive[0], text.emissive[1], text.emissive[2], 1};
  material.Power = text.power;
  return material;
}

// Keeps the first message written into *error, so a later Fail leaves the earliest reason in
// place.
bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr && error->empty()) *error = what;
  return false;
}

// Each name in the mesh's reference list gets one zero-initialized multi-material slot, in the
// list's order. Only the first reference sets the mesh's own material and, when its Material names
// a texture file, the single texture. A name with no Material leaves its slot at the defaults;
// when that is the first name, the mesh's material and textures are not set here.
void FillMaterials(const XMeshText& text, const MaterialsByName& materials, KvxMesh* mesh) {
  if (text.materialReferences.empty()) return;
  uint32_t count = static_cast<uint32_t>(text.materialReferences.size());
  mesh->multiMaterials = new KvxMultiMaterial[count]();
  mesh->multiMaterialCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    SetKvxName(mesh->multiMaterials[i].name, text.materialReferences[i].c_str());
    auto found = materials.find(text.materialReferences[i]);
    // A reference to no Material keeps the defaults.
    if (found == materials.end()) continue;
    mesh->multiMaterials[i].material = ToMaterial(*found->second);
    if (i != 0) continue;
    mesh->material = mesh->multiMaterials[i].material;
    if (!found->second->textureFileName.empty()) {
      mesh->textures = new KvxTexture[1];
      mesh->textureCount = 1;
      SetKvxName(mesh->textures[0].name, found->second->textureFileName.c_str());
    }
  }
}

// The piece's arrays become the mesh's own.
KvxMesh* MakeMesh(XMeshPiece* piece, const XMeshText& text, const MaterialsByName& materials) {
  auto mesh = std::make_unique<KvxMesh>();
  mesh->fvf = kXMeshFvf;
  mesh->vertexSize = sizeof(XMeshVertex);
  // Every vertex of the piece is drawn, so the draw count equals the vertex count.
  mesh->vertexCount = static_cast<int32_t>(piece->vertices.size());
  mesh->drawVertexCount = mesh->vertexCount;
  mesh->primitiveType = D3DPT_TRIANGLELIST;
  // Release hands over the array and zeroes the piece's counts, so the sizes have to be read
  // before this call.
  mesh->vertices = piece->vertices.Release();
  if (!piece->indices.empty()) {
    mesh->indexCount = static_cast<uint32_t>(piece->indices.size());
    // A triangle list takes three indices per face, so 300 indices draw 100 triangles.
    mesh->drawPrimitiveCount = static_cast<int32_t>(piece->indices.size() / 3);
    mesh->indices = piece->indices.Release();
  }
  FillMaterials(text, materials, mesh.get());
  return mesh.release();
}

// "frame_2" for the second piece of frame's mesh, cut to fit a name.
std::string PieceName(const std::string& frame, size_t number) {
  // For number 2 the suffix is "_2". The frame's name is cut so that the suffix and a terminating
  // byte fit in kKvxNameBytes.
  std::string suffix = std::to_string(number);
  suffix.insert(suffix.begin(), '_');
  return frame.substr(0, kKvxNameBytes - 1 - suffix.size()) + suffix;
}

// The frame and its children; *out owns them even when building fails.
bool BuildFrame(const XFrameText& text, const MaterialsByName& materials, KvxFrame** out, std::string* error) {
  // *out is set before any step can fail, so the caller's tree already holds this frame, and
  // whatever gets linked under it, when a later step returns false.
  KvxFrame* frame = new KvxFrame;
  *out = frame;
  SetKvxName(frame->name, text.name.c_str());
  frame->baseMatrix = text.matrix;
  // slot is where the next child goes: first the frame's child pointer, then the sibling pointer
  // of each frame placed.
  KvxFrame** slot = &frame->child;
  if (text.mesh) {
    std::vector<XMeshPiece> pieces;
    if (!BuildMeshPieces(*text.mesh, &pieces, error)) return false;
    // A single piece stays on this frame. With more than one, each piece becomes a child frame
    // named after this one, placed ahead of the Frame's own children.
    if (pieces.size() == 1) {
      frame->mesh = MakeMesh(&pieces[0], *text.mesh, materials);
    } else {
      for (size_t i = 0; i < pieces.size(); ++i) {
        KvxFrame* piece = new KvxFrame;
        *slot = piece;
        slot = &piece->sibling;
        SetKvxName(piece->name, PieceName(text.name, i + 1).c_str());
        piece->mesh = MakeMesh(&pieces[i], *text.mesh, materials);
      }
    }
  }
  for (const auto& child : text.children) {
    if (!BuildFrame(*child, materials, slot, error)) return false;
    // The child was just written into *slot, so its sibling link is the next free slot.
    slot = &(*slot)->sibling;
  }
  return true;
}

template <typename Record>
unsigned char* KeyBuffer(size_t count) {
  return new unsigned char[count * sizeof(Record)];
}

// Each record holds the key's value and its change per frame toward the next key: from value 0 at
// frame 10 to value 5 at frame 20 the change is 0.5. For the last key, or when the next key's
// frame is not later, the change stays zero. The span is computed in 64 bits, so frames at
// opposite ends of int32 do not overflow.
void FillVectorKeys(const XAnimationKeyText& keys, unsigned char** buffer, uint32_t* count) {
  size_t n = keys.keys.size();
  *buffer = KeyBuffer<XVectorKeyRecord>(n);
  *count = static_cast<uint32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const XKeyText& key = keys.keys[i];
    XVectorKeyRecord record{static_cast<uint32_t>(key.frame), {key.values[0], key.values[1], key.values[2]}, {0, 0, 0}};
    if (i + 1 < n && keys.keys[i + 1].frame > key.frame) {
      const XKeyText& next = keys.keys[i + 1];
      float span = static_cast<float>(static_cast<int64_t>(next.frame) - key.frame);
      record.perFrame = {(next.values[0] - key.values[0]) / span, (next.values[1] - key.values[1]) / span,
                         (next.values[2] - key.values[2]) / span};
    }
    // The record's bytes are copied into the byte buffer at its slot, so the buffer is never used
    // as an array of records.
    std::memcpy(*buffer + i * sizeof record, &record, sizeof record);
  }
}

// The .x order w, x, y, z is stored as x, y, z, w; no change per frame is kept for rotations.
void FillRotationKeys(const XAnimationKeyText& keys, unsigned char** buffer, uint32_t* count) {
  size_t n = keys.keys.size();
  *buffer = KeyBuffer<XRotationKeyRecord>(n);
  *count = static_cast<uint32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const XKeyText& key = keys.keys[i];
    // .x keys hold w first.
    XRotationKeyRecord record{static_cast<uint32_t>(key.frame), key.values[1], key.values[2], key.values[3],
                              key.values[0]};
    std::memcpy(*buffer + i * sizeof record, &record, sizeof record);
  }
}

bool BuildAnimation(const XAnimationText& text, KvxAnimation* animation, uint32_t* lastFrame, std::string* error) {
  // The animation takes the name of the Frame it moves, not its own name.
  SetKvxName(animation->name, text.frameName.c_str());
  for (const XAnimationKeyText& keys : text.keyLists) {
    // A key list with no keys sets nothing, not even its type's slot.
    if (keys.keys.empty()) continue;
    for (const XKeyText& key : keys.keys) {
      // *lastFrame only grows, and only for positive frames; a key at frame 0 or below leaves it
      // as it is.
      if (key.frame > 0 && static_cast<uint32_t>(key.frame) > *lastFrame) *lastFrame = static_cast<uint32_t>(key.frame);
    }
    switch (keys.type) {
      case kXRotationKey:
        // A second list of the same type fails instead of replacing the first.
        if (animation->rotationKeys) return Fail(error, "two rotation key lists for " + text.frameName);
        FillRotationKeys(keys, &animation->rotationKeys, &animation->rotationKeyCount);
        break;
      case kXScaleKey:
        if (animation->scaleKeys) return Fail(error, "two scale key lists for " + text.frameName);
        FillVectorKeys(keys, &animation->scaleKeys, &animation->scaleKeyCount);
        break;
      case kXPositionKey:
        if (animation->positionKeys) return Fail(error, "two position key lists for " + text.frameName);
        FillVectorKeys(keys, &animation->positionKeys, &animation->positionKeyCount);
        break;
    }
  }
  return true;
}

}  // namespace

KvxObject* BuildXSceneObject(const XSceneText& scene, std::string* error) {
  MaterialsByName materials;
  // std::map::emplace keeps the first Material of a given name. The map points into
  // scene.materials and is used only during this call.
  for (const XMaterialText& material : scene.materials) materials.emplace(material.name, &material);
  auto object = std::make_unique<KvxObject>();
  KvxFrame** slot = &object->rootFrame;
  for (const auto& frame : scene.frames) {
    // On failure the unique_ptr deletes the object built so far, and null is returned.
    if (!BuildFrame(*frame, materials, slot, error)) return nullptr;
    slot = &(*slot)->sibling;
  }
  if (scene.animationSet) {
    object->animationSet = new KvxAnimationSet;
    KvxAnimationSet* set = object->animationSet;
    SetKvxName(set->name, scene.animationSet->name.c_str());
    KvxAnimation** next = &set->firstAnimation;
    for (const XAnimationText& animation : scene.animationSet->animations) {
      *next = new KvxAnimation;
      if (!BuildAnimation(animation, *next, &set->length, error)) return nullptr;
      next = &(*next)->next;
    }
  }
  return object.release();
}
