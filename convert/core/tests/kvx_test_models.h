// Models built in code for writer and reader tests.
#pragma once

#include <cstring>

#include <convert/kvx_records.h>

namespace kvx_test {

// Makes 3 vertices of 32 bytes (96 in all) in which byte i is seed+i truncated to a byte, so
// meshes made with different seeds hold different data. With seed 10, byte 95 is 105, as the
// round-trip test checks.
inline KvxMesh* MakeMesh(uint32_t seed, bool withIndices) {
  auto* mesh = new KvxMesh;
  mesh->fvf = 0x112;
  mesh->vertexSize = 32;
  mesh->vertexCount = 3;
  mesh->vertices = new unsigned char[96];
  for (int i = 0; i < 96; ++i) mesh->vertices[i] = static_cast<unsigned char>(seed + i);
  if (withIndices) {
    // Indices are set only when asked for; without them indexCount and indices keep the record's
    // defaults.
    mesh->indexCount = 3;
    mesh->indices = new uint16_t[3]{0, 1, 2};
  }
  mesh->drawVertexCount = 3;
  mesh->drawPrimitiveCount = 1;
  mesh->renderByte123 = 1;
  mesh->renderValue136 = seed;
  mesh->material.Power = 8.5f;
  return mesh;
}

// A model that exercises every record kind the writer and reader share.
inline KvxObject* MakeRichObject() {
  auto* object = new KvxObject;
  auto* root = new KvxFrame;
  SetKvxName(root->name, "root");
  root->position = {1, 2, 3};
  root->baseMatrix._41 = 7;
  root->mesh = MakeMesh(10, true);
  KvxMesh& mesh = *root->mesh;

  // Bone 0 gets two influences and an offset matrix; bone 1 has only a name, so both the with and
  // the without forms of a bone are written.
  mesh.boneCount = 2;
  mesh.bones = new KvxBone[2];
  SetKvxName(mesh.bones[0].name, "hip");
  mesh.bones[0].influenceCount = 2;
  mesh.bones[0].vertexIndices = new uint32_t[2]{0, 2};
  mesh.bones[0].weights = new float[2]{0.25f, 0.75f};
  mesh.bones[0].offsetMatrix._11 = 3;
  SetKvxName(mesh.bones[1].name, "knee");

  mesh.textureCount = 2;
  mesh.textures = new KvxTexture[2];
  SetKvxName(mesh.textures[0].name, "skin.bmp");
  // Texture 1 keeps its default name and changes only settings[11], which the round trip reads
  // back as 9.
  mesh.textures[1].settings[11] = 9;

  mesh.multiMaterialCount = 1;
  // The () value-initializes the record before its name, diffuse green and values[2] are set.
  mesh.multiMaterials = new KvxMultiMaterial[1]();
  SetKvxName(mesh.multiMaterials[0].name, "metal");
  mesh.multiMaterials[0].material.Diffuse.g = 0.5f;
  mesh.multiMaterials[0].values[2] = 4;

  mesh.vertexFrameCount = 2;
  // The vertex frames carry meshes without indices; frame 0 keeps a default name.
  mesh.vertexFrames = new KvxFrame[2];
  mesh.vertexFrames[0].mesh = MakeMesh(50, false);
  SetKvxName(mesh.vertexFrames[1].name, "second");
  mesh.vertexFrames[1].mesh = MakeMesh(90, false);

  root->child = new KvxFrame;
  SetKvxName(root->child->name, "child");
  root->child->scale = {2, 2, 2};
  root->sibling = new KvxFrame;
  SetKvxName(root->sibling->name, "sibling");
  root->sibling->rotation = {0, 90, 0};
  object->rootFrame = root;

  auto* set = new KvxAnimationSet;
  SetKvxName(set->name, "walk");
  set->length = 42;
  auto* first = new KvxAnimation;
  SetKvxName(first->name, "root");
  first->positionKeyCount = 2;
  // Two position keys over 56 bytes, filled with 0..55 so any shift in the round trip shows.
  first->positionKeys = new unsigned char[56];
  for (int i = 0; i < 56; ++i) first->positionKeys[i] = static_cast<unsigned char>(i);
  first->matrixKeyCount = 1;
  // One matrix key of 132 zero bytes with a marker in its last byte (0xAB), which the round trip
  // reads back.
  first->matrixKeys = new unsigned char[132]();
  first->matrixKeys[131] = 0xAB;
  first->noBoneMatrices = 0;
  first->vertexBoneIndexCount = 3;
  first->vertexBoneIndices = new uint32_t[3]{0, 1, 1};
  first->frameCount = 2;
  first->matricesPerFrame = 2;
  first->frameMatrices = new D3DMATRIX*[2];
  for (int f = 0; f < 2; ++f) {
    first->frameMatrices[f] = new D3DMATRIX[2];
    for (int m = 0; m < 2; ++m) {
      // Element i of matrix m in frame f is f*100+m*20+i; for example [1][1].m[3][3] = 100+20+15 =
      // 135.
      for (int i = 0; i < 16; ++i) first->frameMatrices[f][m].m[i / 4][i % 4] = static_cast<float>(f * 100 + m * 20 + i);
    }
  }
  // The second animation carries only rotation and scale keys, so the chain mixes key kinds.
  first->next = new KvxAnimation;
  SetKvxName(first->next->name, "child");
  first->next->rotationKeyCount = 1;
  first->next->rotationKeys = new unsigned char[20]();
  first->next->scaleKeyCount = 1;
  first->next->scaleKeys = new unsigned char[28]();
  set->firstAnimation = first;
  object->animationSet = set;
  return object;
}

// A root frame with a chain of `depth` frames below it through child links.
inline KvxObject* MakeChainObject(int depth) {
  auto* object = new KvxObject;
  object->rootFrame = new KvxFrame;
  KvxFrame* at = object->rootFrame;
  // The loop starts at 1 because the root counts as the first of depth frames. Every hundredth
  // frame also gets a mesh with indices, so the chain carries more than bare frames.
  for (int i = 1; i < depth; ++i) {
    at->child = new KvxFrame;
    at = at->child;
    if (i % 100 == 0) at->mesh = MakeMesh(static_cast<uint32_t>(i), true);
  }
  return object;
}

}  // namespace kvx_test
