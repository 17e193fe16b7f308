// Writes small MD3 part files for tests: the standard block order, with every
// count and offset of the headers open to an override so that a test can
// point a file outside itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Md3FixtureTag {
  std::string name = "tag_torso";
  std::array<float, 3> origin = {0, 0, 0};
  std::array<float, 9> axis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct Md3FixtureVertex {
  int16_t x = 0, y = 0, z = 0;
  uint16_t normal = 0;
};

struct Md3FixtureSurface {
  std::string name = "surface";
  // Raw 64-byte name fields; a string may hold zero bytes and more after them.
  std::vector<std::string> shaders;
  std::vector<int32_t> shaderIndices;  // per shader record; 0 where missing
  std::vector<std::array<int32_t, 3>> triangles;
  std::vector<std::array<float, 2>> texCoords;          // one per vertex
  std::vector<std::vector<Md3FixtureVertex>> frames;  // frames[f][v]

  std::optional<int32_t> frameCount, shaderCount, vertexCount, triangleCount;
  std::optional<int32_t> trianglesOffset, shadersOffset, texCoordsOffset, verticesOffset, endOffset;
};

struct Md3FixtureModel {
  uint32_t ident = 0x33504449;
  int32_t version = 15;
  std::string name = "fixture";
  uint32_t frames = 1;                            // frame records written
  std::vector<std::vector<Md3FixtureTag>> tags;  // tags[frame][t]; empty: no tags
  std::vector<Md3FixtureSurface> surfaces;

  std::optional<int32_t> frameCount, tagCount, surfaceCount;
};

std::vector<unsigned char> WriteMd3(const Md3FixtureModel& model);
bool WriteMd3File(const std::string& path, const Md3FixtureModel& model);
bool WriteBytesFile(const std::string& path, const std::vector<unsigned char>& bytes);

// A surface of vertexCount vertices (at most 22) over frameCount frames:
// vertex v of frame f is stored at (64 (v + f), 64 v v, -64 f), so (v + f,
// v v, -f) after scaling, with texture coordinates (v / 8, 1 - v / 8); the
// triangles are the fan (0, 1, 2), (0, 2, 3), ..., all turning the same way.
Md3FixtureSurface MakeFixtureSurface(const std::string& name, int vertexCount, int frameCount,
                                     const std::string& shader = "models/players/x/skin.tga");
// A part of frameCount frames whose tags carry origin (frame, tag number, 0) and the
// identity axes, with the given surfaces.
Md3FixtureModel MakeFixtureModel(int frameCount, int tagCount, std::vector<Md3FixtureSurface> surfaces);
