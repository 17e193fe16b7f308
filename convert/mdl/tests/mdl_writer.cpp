/*
 * Writes MDL byte images for the tests. Channel and Mesh collect raw 16-bit streams, and
 * Model::Build lays out each part in turn by appending zeroed space. It patches record fields and
 * offsets by position as it goes, and fills the 244-byte header last, once all offsets are known.
 * Layout receives those offsets so that tests can damage one field in place with PutInt32 and
 * PutInt16. WriteTempFile puts the bytes in a scratch folder shared by the whole program.
 */
#include "mdl_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <scratch_folder.h>

namespace mdl_test {

// The valid count is the number of values given.
Channel& Channel::Run(uint8_t total, std::vector<int16_t> values) {
  const auto valid = static_cast<uint8_t>(values.size());
  return RawRun(valid, total, std::move(values));
}

Channel& Channel::RawRun(uint8_t valid, uint8_t total, std::vector<int16_t> values) {
  // The header slot has valid in the low byte and total in the high byte. For example, Run(3, {0,
  // 10, 20}) gives 3 | 3 << 8 = 0x0303, and RawRun(1, 0, {99}) gives 0x0001. Values follow as
  // their 16-bit patterns.
  slots.push_back(static_cast<uint16_t>(valid | total << 8));
  for (int16_t v : values) slots.push_back(static_cast<uint16_t>(v));
  return *this;
}

namespace {
// Each command is its count, then four 16-bit words per vertex: vertex number, a 0, s and t. That
// makes 8 bytes per vertex.
void AddCommand(std::vector<int16_t>& commands, int16_t count, const std::vector<CommandVertex>& vertices) {
  commands.push_back(count);
  for (const CommandVertex& v : vertices) {
    commands.insert(commands.end(), {v.vertex, 0, v.s, v.t});
  }
}
}  // namespace

Mesh& Mesh::Strip(std::vector<CommandVertex> vertices) {
  AddCommand(commands, static_cast<int16_t>(vertices.size()), vertices);
  return *this;
}

Mesh& Mesh::Fan(std::vector<CommandVertex> vertices) {
  // A fan is marked by a negative count: four vertices are written as -4.
  AddCommand(commands, static_cast<int16_t>(-static_cast<int>(vertices.size())), vertices);
  return *this;
}

Mesh& Mesh::End() {
  // Appends the stream's closing 0. A Strip or Fan added after End lands behind this 0, so a mesh
  // that grows later must drop the 0 first.
  commands.push_back(0);
  return *this;
}

// Copies in native byte order with no size check: the caller keeps offset + 4 within the vector.
void PutInt32(std::vector<uint8_t>& bytes, int64_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

void PutInt16(std::vector<uint8_t>& bytes, int64_t offset, int16_t value) {
  std::memcpy(bytes.data() + offset, &value, 2);
}

int32_t GetInt32(const std::vector<uint8_t>& bytes, int64_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

namespace {

class Out {
 public:
  // Appends size zero bytes and returns where they start. Callers keep offsets, not pointers,
  // because the next resize can move the data.
  int64_t Reserve(int64_t size) {
    int64_t at = static_cast<int64_t>(bytes.size());
    bytes.resize(bytes.size() + size, 0);
    return at;
  }
  void Int32(int64_t at, int32_t v) { PutInt32(bytes, at, v); }
  void Float(int64_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }
  void Raw(int64_t at, const void* data, size_t size) {
    // Skips size 0 because data() of an empty vector may be null, and memcpy with a null pointer
    // is undefined even for zero bytes.
    if (size) std::memcpy(bytes.data() + at, data, size);
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

std::vector<uint8_t> Model::Build(Layout* layoutOut) const {
  Layout layout;
  Out out;
  const int64_t header = out.Reserve(244);
  out.Raw(header, "IDST", 4);
  // Version 10 goes after the four-byte magic.
  out.Int32(header + 4, 10);

  // Each bone record is 112 bytes: parent at 32, six default values at 64, six scales at 88.
  // Everything else stays zero.
  layout.bones = out.Reserve(112 * static_cast<int64_t>(bones.size()));
  for (size_t b = 0; b < bones.size(); ++b) {
    int64_t at = layout.bones + 112 * static_cast<int64_t>(b);
    out.Int32(at + 32, bones[b].parent);
    for (int i = 0; i < 6; ++i) {
      out.Float(at + 64 + 4 * i, bones[b].value[i]);
      out.Float(at + 88 + 4 * i, bones[b].scale[i]);
    }
  }

  // The 176-byte sequence holds its frame count at 56. The 104-byte group record follows, with its
  // data offset at 100 left at 0.
  layout.sequence = out.Reserve(176);
  out.Int32(layout.sequence + 56, frameCount);
  layout.group = out.Reserve(104);

  // Animation records, then every channel's stream behind them.
  layout.animation = out.Reserve(12 * static_cast<int64_t>(bones.size()));
  // The animation offset is written as a plain file offset; it works because the group data offset
  // stays 0. Each bone's 12-byte record holds six 16-bit words, one per channel. Each word is the
  // distance from the record to that channel's stream, and it stays 0 for an empty channel.
  out.Int32(layout.sequence + 124, static_cast<int32_t>(layout.animation));
  for (size_t b = 0; b < bones.size(); ++b) {
    int64_t record = layout.animation + 12 * static_cast<int64_t>(b);
    for (int c = 0; c < 6; ++c) {
      const auto& slots = bones[b].channels[c].slots;
      if (slots.empty()) continue;
      int64_t stream = out.Reserve(2 * static_cast<int64_t>(slots.size()));
      out.Raw(stream, slots.data(), 2 * slots.size());
      // Streams sit after all records, so the offset is positive. It has to fit in 16 bits, so a
      // stream more than 65,535 bytes past its record throws.
      int64_t offset = stream - record;
      if (offset > 0xFFFF) throw std::runtime_error("channel stream too far from its record");
      uint16_t word = static_cast<uint16_t>(offset);
      out.Raw(record + 2 * c, &word, 2);
    }
  }

  // Each texture record is 80 bytes: name (cut to 64 bytes) at 0, width at 68, height at 72 and
  // pixel offset at 76. The pixel block is width * height bytes plus a 768-byte palette. For
  // example, 6 x 3 takes 18 + 768 = 786 bytes, and a zero or negative product reserves only the
  // palette.
  layout.textures = out.Reserve(80 * static_cast<int64_t>(textures.size()));
  for (size_t i = 0; i < textures.size(); ++i) {
    const Texture& texture = textures[i];
    int64_t at = layout.textures + 80 * static_cast<int64_t>(i);
    out.Raw(at, texture.name.data(), std::min<size_t>(texture.name.size(), 64));
    out.Int32(at + 68, texture.width);
    out.Int32(at + 72, texture.height);
    int64_t pixelCount = static_cast<int64_t>(texture.width) * texture.height;
    int64_t pixels = out.Reserve((pixelCount > 0 ? pixelCount : 0) + 768);
    // Pixels beyond those given stay zero, and extra pixels are dropped.
    out.Raw(pixels, texture.pixels.data(), std::min<size_t>(texture.pixels.size(), pixelCount > 0 ? pixelCount : 0));
    out.Raw(pixels + (pixelCount > 0 ? pixelCount : 0), texture.palette.data(), 768);
    out.Int32(at + 76, static_cast<int32_t>(pixels));
    layout.pixels.push_back(pixels);
  }

  // Skins are written as one row of 16-bit entries.
  layout.skins = out.Reserve(2 * static_cast<int64_t>(skins.size()));
  out.Raw(layout.skins, skins.data(), 2 * skins.size());

  // The 76-byte body part points at the 112-byte model through offset 72. The model holds mesh
  // count at 72, mesh offset at 76, vertex-bone offset at 84 and vertex offset at 88.
  layout.bodyPart = out.Reserve(76);
  layout.model = out.Reserve(112);
  out.Int32(layout.bodyPart + 72, static_cast<int32_t>(layout.model));
  layout.meshes = out.Reserve(20 * static_cast<int64_t>(meshes.size()));
  out.Int32(layout.model + 72, static_cast<int32_t>(meshes.size()));
  out.Int32(layout.model + 76, static_cast<int32_t>(layout.meshes));
  for (size_t m = 0; m < meshes.size(); ++m) {
    int64_t at = layout.meshes + 20 * static_cast<int64_t>(m);
    // Each 20-byte mesh record gets its command stream offset at 4 and skin reference at 8. The
    // stream starts right after the previous mesh's stream.
    int64_t commands = out.Reserve(2 * static_cast<int64_t>(meshes[m].commands.size()));
    out.Raw(commands, meshes[m].commands.data(), 2 * meshes[m].commands.size());
    out.Int32(at + 4, static_cast<int32_t>(commands));
    out.Int32(at + 8, meshes[m].skinReference);
    layout.commands.push_back(commands);
  }

  // One bone byte per vertex. Only as many as there are vertices are copied, and any that are
  // missing stay 0.
  layout.vertexBones = out.Reserve(static_cast<int64_t>(vertices.size()));
  out.Raw(layout.vertexBones, vertexBones.data(), std::min(vertexBones.size(), vertices.size()));
  layout.vertices = out.Reserve(12 * static_cast<int64_t>(vertices.size()));
  // Each vertex is three floats, 12 bytes.
  out.Raw(layout.vertices, vertices.data(), 12 * vertices.size());
  out.Int32(layout.model + 84, static_cast<int32_t>(layout.vertexBones));
  out.Int32(layout.model + 88, static_cast<int32_t>(layout.vertices));

  // Offset 72 gets the total length. The counts of 1 at 164, 172 and 204 go before the sequence,
  // group and body-part offsets.
  out.Int32(header + 72, static_cast<int32_t>(out.bytes.size()));
  out.Int32(header + 140, static_cast<int32_t>(bones.size()));
  out.Int32(header + 144, static_cast<int32_t>(layout.bones));
  out.Int32(header + 164, 1);
  out.Int32(header + 168, static_cast<int32_t>(layout.sequence));
  out.Int32(header + 172, 1);
  out.Int32(header + 176, static_cast<int32_t>(layout.group));
  out.Int32(header + 180, static_cast<int32_t>(textures.size()));
  out.Int32(header + 184, static_cast<int32_t>(layout.textures));
  out.Int32(header + 196, static_cast<int32_t>(skins.size()));
  out.Int32(header + 200, static_cast<int32_t>(layout.skins));
  out.Int32(header + 204, 1);
  out.Int32(header + 208, static_cast<int32_t>(layout.bodyPart));
  // Layout is copied out only when asked for. The bytes are returned either way.
  if (layoutOut) *layoutOut = layout;
  return out.bytes;
}

Model SimpleModel(int vertexCount) {
  Model model;
  // One root bone, so the vertex bones of 0 all name an existing bone.
  model.bones.resize(1);
  for (int i = 0; i < vertexCount; ++i) {
    model.vertices.push_back({float(i), float(2 * i), float(3 * i)});
  }
  model.vertexBones.assign(vertexCount, 0);
  return model;
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  // One folder for the program, removed when it ends; made anew when a test
  // took it away with a scratch folder it lay in (a test that points TMP at
  // its own folder).
  static std::optional<ScratchFolder> temp;
  // Static, so every call shares one folder; a name used twice refers to the same path.
  if (!temp || !std::filesystem::is_directory(temp->Folder())) temp.emplace("hastrel_test");
  const auto& folder = temp->Folder();
  std::string path = (folder / name).string();
  // The "wb" mode truncates, so a second write under the same name replaces the first.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  // With no bytes, the file is left empty.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

}  // namespace mdl_test
