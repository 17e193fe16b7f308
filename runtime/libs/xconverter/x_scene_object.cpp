#include "x_scene_object.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr uint32_t kMaxVertices = 0x10000;  // 16-bit indices

using MaterialsByName = std::map<std::string, const XMaterialText*>;

D3DMATERIAL9 ToMaterial(const XMaterialText& text) {
  D3DMATERIAL9 material = {};
  material.Diffuse = {text.faceColor[0], text.faceColor[1], text.faceColor[2], text.faceColor[3]};
  material.Ambient = material.Diffuse;
  material.Specular = {text.specular[0], text.specular[1], text.specular[2], 1};
  material.Emissive = {text.emissive[0], text.emissive[1], text.emissive[2], 1};
  material.Power = text.power;
  return material;
}

bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr && error->empty()) *error = what;
  return false;
}

bool FillMaterials(const XMeshText& text, const MaterialsByName& materials, KvxMesh* mesh) {
  if (text.materialReferences.empty()) return true;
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
  return true;
}

// Every corner of every face becomes a vertex of its own, since a corner's
// normal belongs to its face.
bool BuildMesh(const XMeshText& text, const MaterialsByName& materials, KvxMesh** out, std::string* error) {
  const size_t vertexCount = text.vertices.size();
  const size_t faceCount = text.faces.size();
  const bool hasNormals = !text.normalFaces.empty();
  const bool hasCoords = !text.textureCoords.empty();
  const size_t outVertices = faceCount > 0 ? faceCount * 3 : vertexCount;
  if (outVertices > kMaxVertices) return Fail(error, "mesh " + text.name + " has more vertices than 16-bit indices reach");
  auto mesh = std::make_unique<KvxMesh>();
  mesh->fvf = kXMeshFvf;
  mesh->vertexSize = sizeof(XMeshVertex);
  mesh->vertexCount = static_cast<int32_t>(outVertices);
  mesh->drawVertexCount = mesh->vertexCount;
  mesh->primitiveType = D3DPT_TRIANGLELIST;
  std::unique_ptr<XMeshVertex[]> vertices(new XMeshVertex[outVertices == 0 ? 1 : outVertices]());
  auto vertexAt = [&](uint32_t position, uint32_t normal, bool withNormal, XMeshVertex* v) {
    const D3DVECTOR& p = text.vertices[position];
    *v = XMeshVertex{p.x, p.y, p.z, 0, 0, 0, 0, 0};
    if (withNormal) {
      const D3DVECTOR& n = text.normals[normal];
      v->nx = n.x;
      v->ny = n.y;
      v->nz = n.z;
    }
    if (hasCoords) {
      v->u = text.textureCoords[position].u;
      v->v = text.textureCoords[position].v;
    }
  };
  if (faceCount == 0) {
    for (uint32_t i = 0; i < vertexCount; ++i) vertexAt(i, 0, false, &vertices[i]);
  } else {
    mesh->indexCount = static_cast<uint32_t>(faceCount * 3);
    mesh->indices = new uint16_t[mesh->indexCount];
    mesh->drawPrimitiveCount = static_cast<int32_t>(faceCount);
    for (size_t f = 0; f < faceCount; ++f) {
      for (int j = 0; j < 3; ++j) {
        uint32_t position = text.faces[f][j];
        uint32_t normal = hasNormals ? text.normalFaces[f][j] : 0;
        if (position >= vertexCount) return Fail(error, "mesh " + text.name + " names a vertex it does not have");
        if (hasNormals && normal >= text.normals.size()) {
          return Fail(error, "mesh " + text.name + " names a normal it does not have");
        }
        size_t corner = f * 3 + static_cast<size_t>(j);
        vertexAt(position, normal, hasNormals, &vertices[corner]);
        mesh->indices[corner] = static_cast<uint16_t>(corner);
      }
    }
  }
  mesh->vertices = new unsigned char[outVertices * sizeof(XMeshVertex) == 0 ? 1 : outVertices * sizeof(XMeshVertex)];
  std::memcpy(mesh->vertices, vertices.get(), outVertices * sizeof(XMeshVertex));
  if (!FillMaterials(text, materials, mesh.get())) return false;
  *out = mesh.release();
  return true;
}

// The frame and its children; *out owns them even when building fails.
bool BuildFrame(const XFrameText& text, const MaterialsByName& materials, KvxFrame** out, std::string* error) {
  KvxFrame* frame = new KvxFrame;
  *out = frame;
  SetKvxName(frame->name, text.name.c_str());
  frame->baseMatrix = text.matrix;
  if (text.mesh && !BuildMesh(*text.mesh, materials, &frame->mesh, error)) return false;
  KvxFrame** slot = &frame->child;
  for (const auto& child : text.children) {
    if (!BuildFrame(*child, materials, slot, error)) return false;
    slot = &(*slot)->sibling;
  }
  return true;
}

template <typename Record>
unsigned char* KeyBuffer(size_t count) {
  return new unsigned char[count * sizeof(Record)];
}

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
    std::memcpy(*buffer + i * sizeof record, &record, sizeof record);
  }
}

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
  SetKvxName(animation->name, text.frameName.c_str());
  for (const XAnimationKeyText& keys : text.keyLists) {
    if (keys.keys.empty()) continue;
    for (const XKeyText& key : keys.keys) {
      if (key.frame > 0 && static_cast<uint32_t>(key.frame) > *lastFrame) *lastFrame = static_cast<uint32_t>(key.frame);
    }
    switch (keys.type) {
      case kXRotationKey:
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
  for (const XMaterialText& material : scene.materials) materials.emplace(material.name, &material);
  auto object = std::make_unique<KvxObject>();
  KvxFrame** slot = &object->rootFrame;
  for (const auto& frame : scene.frames) {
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
