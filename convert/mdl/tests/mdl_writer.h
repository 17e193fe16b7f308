// Builds small MDL files for tests: chosen bones, a first sequence with
// run-coded channels, textures, and meshes of triangle commands.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mdl_test {

// A channel stream as 16-bit slots: each run is its header slot (valid in
// the low byte, total in the high byte) and its values.
struct Channel {
  std::vector<uint16_t> slots;
  Channel& Run(uint8_t total, std::vector<int16_t> values);
  // A header of any valid/total with the given values, for broken streams.
  Channel& RawRun(uint8_t valid, uint8_t total, std::vector<int16_t> values);
};

struct Bone {
  int32_t parent = -1;
  std::array<float, 6> value = {};            // position x, y, z, rotation x, y, z
  std::array<float, 6> scale = {1, 1, 1, 1, 1, 1};
  std::array<Channel, 6> channels;            // empty: not animated
};

struct Texture {
  std::string name;
  int32_t width = 1;
  int32_t height = 1;
  std::vector<uint8_t> pixels;                // width x height; zeros when empty
  std::array<uint8_t, 768> palette = {};
};

struct CommandVertex {
  int16_t vertex = 0;
  int16_t s = 0;
  int16_t t = 0;
};

struct Mesh {
  int32_t skinReference = 0;
  std::vector<int16_t> commands;              // the raw stream, closing 0 included
  Mesh& Strip(std::vector<CommandVertex> vertices);
  Mesh& Fan(std::vector<CommandVertex> vertices);
  Mesh& End();
};

// Offsets of the parts in the last built file, for tests that damage one.
struct Layout {
  int64_t bones = 0;
  int64_t sequence = 0;
  int64_t group = 0;
  int64_t animation = 0;
  int64_t textures = 0;
  std::vector<int64_t> pixels;
  int64_t skins = 0;
  int64_t bodyPart = 0;
  int64_t model = 0;
  int64_t meshes = 0;
  std::vector<int64_t> commands;
  int64_t vertexBones = 0;
  int64_t vertices = 0;
};

struct Model {
  std::vector<Bone> bones;
  int32_t frameCount = 1;
  std::vector<Texture> textures;
  std::vector<int16_t> skins;                 // the first skin row
  std::vector<Mesh> meshes;
  std::vector<std::array<float, 3>> vertices;
  std::vector<uint8_t> vertexBones;           // one per vertex; zeros when short

  std::vector<uint8_t> Build(Layout* layout = nullptr) const;
};

// A model with one root bone, n vertices at (i, 2i, 3i) and no texture.
Model SimpleModel(int vertexCount);

void PutInt32(std::vector<uint8_t>& bytes, int64_t offset, int32_t value);
void PutInt16(std::vector<uint8_t>& bytes, int64_t offset, int16_t value);
int32_t GetInt32(const std::vector<uint8_t>& bytes, int64_t offset);

// Writes bytes to a fresh file below the test's temporary folder.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace mdl_test
