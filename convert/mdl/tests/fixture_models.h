// Fixture models shared by the reader's tests.
#pragma once

#include "mdl_writer.h"

namespace mdl_test {

// Two bones (the second a child of the first, animated over three frames),
// one 4 x 4 texture "skin.bmp" and one mesh: a strip of 4 vertices, a fan
// of 5, then the closing 0.
inline Model GoodModel() {
  Model model;
  model.frameCount = 3;
  model.bones.resize(2);
  model.bones[0].channels[0] = Channel().Run(3, {0, 10, 20});
  model.bones[1].parent = 0;
  model.bones[1].value = {1, 0, 0, 0, 0, 0};
  model.bones[1].scale = {1, 1, 1, 0.01f, 0.01f, 0.01f};
  model.bones[1].channels[5] = Channel().Run(1, {5}).Run(2, {50, 60});
  Texture texture;
  texture.name = "skin.bmp";
  texture.width = 4;
  texture.height = 4;
  texture.pixels.assign(16, 1);
  texture.palette[3] = 200;
  model.textures.push_back(texture);
  model.skins = {0};
  for (int i = 0; i < 6; ++i) model.vertices.push_back({float(i), float(i % 2), float(i / 2)});
  model.vertexBones = {0, 1, 0, 1, 1, 0};
  Mesh mesh;
  mesh.Strip({{0, 0, 0}, {1, 4, 0}, {2, 0, 4}, {3, 4, 4}})
      .Fan({{0, 0, 0}, {1, 1, 0}, {4, 2, 2}, {5, 3, 3}, {2, 0, 3}})
      .End();
  model.meshes.push_back(mesh);
  return model;
}

}  // namespace mdl_test
