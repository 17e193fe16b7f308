#include "md3_writer.h"

#include <cstdio>
#include <cstring>

namespace {

class ByteSink {
 public:
  void Int32(int32_t v) { Raw(&v, 4); }
  void Uint32(uint32_t v) { Raw(&v, 4); }
  void Int16(int16_t v) { Raw(&v, 2); }
  void Uint16(uint16_t v) { Raw(&v, 2); }
  void Float(float v) { Raw(&v, 4); }
  void Field(const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    Raw(field.data(), width);
  }
  void Raw(const void* data, size_t size) {
    auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
  }
  std::vector<unsigned char> out;
};

size_t VertexCountOf(const Md3FixtureSurface& s) {
  if (!s.frames.empty()) return s.frames[0].size();
  return s.texCoords.size();
}

std::vector<unsigned char> WriteSurface(const Md3FixtureSurface& s) {
  const size_t vertexCount = VertexCountOf(s);
  const int32_t shadersAt = 108;
  const int32_t trianglesAt = shadersAt + static_cast<int32_t>(s.shaders.size() * 68);
  const int32_t texCoordsAt = trianglesAt + static_cast<int32_t>(s.triangles.size() * 12);
  const int32_t verticesAt = texCoordsAt + static_cast<int32_t>(s.texCoords.size() * 8);
  size_t vertexRecords = 0;
  for (const auto& frame : s.frames) vertexRecords += frame.size();
  const int32_t endAt = verticesAt + static_cast<int32_t>(vertexRecords * 8);

  ByteSink sink;
  sink.Uint32(0x33504449);
  sink.Field(s.name, 64);
  sink.Int32(0);  // flags
  sink.Int32(s.frameCount.value_or(static_cast<int32_t>(s.frames.size())));
  sink.Int32(s.shaderCount.value_or(static_cast<int32_t>(s.shaders.size())));
  sink.Int32(s.vertexCount.value_or(static_cast<int32_t>(vertexCount)));
  sink.Int32(s.triangleCount.value_or(static_cast<int32_t>(s.triangles.size())));
  sink.Int32(s.trianglesOffset.value_or(trianglesAt));
  sink.Int32(s.shadersOffset.value_or(shadersAt));
  sink.Int32(s.texCoordsOffset.value_or(texCoordsAt));
  sink.Int32(s.verticesOffset.value_or(verticesAt));
  sink.Int32(s.endOffset.value_or(endAt));
  for (size_t j = 0; j < s.shaders.size(); ++j) {
    sink.Field(s.shaders[j], 64);
    sink.Int32(j < s.shaderIndices.size() ? s.shaderIndices[j] : 0);
  }
  for (const auto& t : s.triangles) {
    for (int32_t i : t) sink.Int32(i);
  }
  for (const auto& st : s.texCoords) {
    sink.Float(st[0]);
    sink.Float(st[1]);
  }
  for (const auto& frame : s.frames) {
    for (const auto& v : frame) {
      sink.Int16(v.x);
      sink.Int16(v.y);
      sink.Int16(v.z);
      sink.Uint16(v.normal);
    }
  }
  return sink.out;
}

}  // namespace

std::vector<unsigned char> WriteMd3(const Md3FixtureModel& model) {
  const size_t tagCount = model.tags.empty() ? 0 : model.tags[0].size();
  std::vector<std::vector<unsigned char>> surfaces;
  for (const auto& s : model.surfaces) surfaces.push_back(WriteSurface(s));

  const int32_t framesAt = 108;
  const int32_t tagsAt = framesAt + static_cast<int32_t>(model.frames * 56);
  const int32_t surfacesAt = tagsAt + static_cast<int32_t>(model.tags.size() * tagCount * 112);
  int32_t endAt = surfacesAt;
  for (const auto& s : surfaces) endAt += static_cast<int32_t>(s.size());

  ByteSink sink;
  sink.Uint32(model.ident);
  sink.Int32(model.version);
  sink.Field(model.name, 64);
  sink.Int32(0);  // flags
  sink.Int32(model.frameCount.value_or(static_cast<int32_t>(model.frames)));
  sink.Int32(model.tagCount.value_or(static_cast<int32_t>(tagCount)));
  sink.Int32(model.surfaceCount.value_or(static_cast<int32_t>(model.surfaces.size())));
  sink.Int32(0);  // skins
  sink.Int32(framesAt);
  sink.Int32(tagsAt);
  sink.Int32(surfacesAt);
  sink.Int32(endAt);
  for (uint32_t f = 0; f < model.frames; ++f) {
    // Bounds, local origin, radius and name: never read.
    for (int k = 0; k < 10; ++k) sink.Float(static_cast<float>(f));
    sink.Field("frame", 16);
  }
  for (const auto& frameTags : model.tags) {
    for (const auto& tag : frameTags) {
      sink.Field(tag.name, 64);
      for (float v : tag.origin) sink.Float(v);
      for (float v : tag.axis) sink.Float(v);
    }
  }
  for (const auto& s : surfaces) sink.Raw(s.data(), s.size());
  return sink.out;
}

bool WriteBytesFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool WriteMd3File(const std::string& path, const Md3FixtureModel& model) {
  return WriteBytesFile(path, WriteMd3(model));
}

Md3FixtureSurface MakeFixtureSurface(const std::string& name, int vertexCount, int frameCount,
                                     const std::string& shader) {
  Md3FixtureSurface s;
  s.name = name;
  if (!shader.empty()) s.shaders.push_back(shader);
  for (int v = 0; v < vertexCount; ++v) {
    s.texCoords.push_back({v / 8.0f, 1.0f - v / 8.0f});
  }
  for (int v = 0; v + 2 < vertexCount; ++v) s.triangles.push_back({0, v + 1, v + 2});
  for (int f = 0; f < frameCount; ++f) {
    std::vector<Md3FixtureVertex> frame;
    for (int v = 0; v < vertexCount; ++v) {
      frame.push_back(Md3FixtureVertex{static_cast<int16_t>(64 * (v + f)), static_cast<int16_t>(64 * v * v),
                                       static_cast<int16_t>(-64 * f), 0});
    }
    s.frames.push_back(frame);
  }
  return s;
}

Md3FixtureModel MakeFixtureModel(int frameCount, int tagCount, std::vector<Md3FixtureSurface> surfaces) {
  Md3FixtureModel model;
  model.frames = static_cast<uint32_t>(frameCount);
  for (int f = 0; tagCount > 0 && f < frameCount; ++f) {
    std::vector<Md3FixtureTag> frameTags;
    for (int t = 0; t < tagCount; ++t) {
      Md3FixtureTag tag;
      tag.name = "tag_" + std::to_string(t);
      tag.origin = {static_cast<float>(f), static_cast<float>(t), 0};
      frameTags.push_back(tag);
    }
    model.tags.push_back(frameTags);
  }
  model.surfaces = std::move(surfaces);
  return model;
}
