// The reader's own rules, on blocks built by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <convert/kvx_format.h>
#include <convert/kvx_reader.h>

#include "kvx_test_bytes.h"

using kvx_test::Bytes;

namespace {

// Returns null on refusal; on success the caller owns the parsed object.
std::unique_ptr<KvxObject> Parse(const Bytes& bytes) {
  KvxObject* object = nullptr;
  if (!ParseKvxBlock(bytes.data.data(), bytes.data.size(), &object)) return nullptr;
  return std::unique_ptr<KvxObject>(object);
}

// A frame stream holding only a name and the given mesh stream.
Bytes FrameWithMesh(const Bytes& meshStream) {
  Bytes frame;
  // Block 101 carries the frame name as a length-prefixed text, and block 103 wraps the mesh
  // stream with its exact size.
  frame.Block(101, Bytes().Text("F")).Block(103, meshStream).End();
  return frame;
}

// The head of a mesh stream: counts for `vertices` vertices of 4 bytes.
Bytes MeshCounts(uint32_t vertices, uint32_t indices) {
  Bytes b;
  // Block 111 comes back as fvf (2), and 113 and 114 as the vertex and index counts. Vertex data
  // in 115 is then read as vertices of 4 bytes.
  b.Header(111, 4).Dword(2).Header(112, 4).Dword(4).Header(113, 4).Dword(vertices).Header(114, 4).Dword(indices);
  return b;
}

TEST(KvxReader, MagicIsComparedWithoutCaseAndAnythingElseIsRefused) {
  EXPECT_NE(Parse(kvx_test::File(kvx_test::EndOnly(), kvx_test::EndOnly(), "magickvx")), nullptr);
  EXPECT_NE(Parse(kvx_test::File(kvx_test::EndOnly(), kvx_test::EndOnly(), "MagicKvx")), nullptr);
  // "MAGICKV" and "MAGICKVXX" are both refused, so the magic must also have the right length, not
  // just a matching prefix.
  for (const char* magic : {"MAGICKVY", "MAGICKV", "MAGICKVXX", "", "xof 0303"}) {
    Bytes bytes = kvx_test::File(kvx_test::EndOnly(), kvx_test::EndOnly(), magic);
    // The odd pointer value shows that a refused parse leaves the out-parameter as it was.
    KvxObject* object = reinterpret_cast<KvxObject*>(8);
    EXPECT_FALSE(ParseKvxBlock(bytes.data.data(), bytes.data.size(), &object)) << magic;
    EXPECT_EQ(object, reinterpret_cast<KvxObject*>(8)) << magic;
  }
}

TEST(KvxReader, EmptyStreamsLeaveNullRecords) {
  auto object = Parse(kvx_test::File(kvx_test::EndOnly(), kvx_test::EndOnly()));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->rootFrame, nullptr);
  EXPECT_EQ(object->animationSet, nullptr);

  Bytes frame;
  // Blocks 104 and 105 each hold only an end block, which gives a frame with null child and
  // sibling.
  frame.Block(101, Bytes().Text("R")).Header(104, 8).End().Header(105, 8).End().End();
  object = Parse(kvx_test::File(frame, kvx_test::EndOnly()));
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->rootFrame, nullptr);
  EXPECT_STREQ(object->rootFrame->name, "R");
  EXPECT_EQ(object->rootFrame->child, nullptr);
  EXPECT_EQ(object->rootFrame->sibling, nullptr);
}

TEST(KvxReader, LongNamesKeep255CharactersAndEmptyNamesNothing) {
  Bytes frame;
  // The name is 300 bytes long; if the reader kept 255 of them but advanced only 255, it would
  // read the position floats in block 106 from the wrong bytes.
  frame.Block(101, Bytes().Text(std::string(300, 'n'))).Block(106, Bytes().Float(1).Float(2).Float(3)).End();
  Bytes set;
  // Block 201 holds a text of length 0, so the set name is empty; block 202 sets the length to 5.
  set.Block(201, Bytes().Dword(0)).Header(202, 4).Dword(5).End();
  auto object = Parse(kvx_test::File(frame, set));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(std::string(object->rootFrame->name), std::string(255, 'n'));
  EXPECT_EQ(object->rootFrame->position.z, 3.0f);  // read right after all 300 bytes
  EXPECT_EQ(object->animationSet->name[0], '\0');
  EXPECT_EQ(object->animationSet->length, 5u);
}

TEST(KvxReader, UnknownCodesAreSkippedBySizeKnownCodesByStructure) {
  Bytes mesh = MeshCounts(1, 2);
  // Code 999 is unknown and is skipped by its size field of 12, so the three 0xFFFFFFFF words are
  // never read.
  mesh.Header(999, 12).Dword(0xFFFFFFFF).Dword(0xFFFFFFFF).Dword(0xFFFFFFFF);
  mesh.Header(138, 4).Dword(0).Header(115, 4).Dword(0x01020304);
  // Block 116 holds two little-endian uint16 indices from 0x00010000: 0 and then 1.
  mesh.Header(116, 4).Dword(0x00010000);
  // The size fields here (8, 4, 0) do not match what follows. Each of 117, 118 and 119 is read as
  // a single DWORD whatever its size says, giving primitive type 5, drawVertexCount 3 and
  // drawPrimitiveCount 1.
  mesh.Header(117, 8).Dword(5).Header(118, 4).Dword(3).Header(119, 0).Dword(1);
  // Render bytes are stored as 0 or 1: 7 and 200 both come back as 1, and 0 stays 0.
  mesh.Header(129, 1).Byte(7).Header(140, 1).Byte(0).Header(137, 1).Byte(200).End();
  auto object = Parse(kvx_test::File(FrameWithMesh(mesh), kvx_test::EndOnly()));
  ASSERT_NE(object, nullptr);
  const KvxMesh* m = object->rootFrame->mesh;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->fvf, 2u);
  EXPECT_EQ(m->primitiveType, 5u);
  EXPECT_EQ(m->drawVertexCount, 3);
  EXPECT_EQ(m->drawPrimitiveCount, 1);
  EXPECT_EQ(m->renderBytes[0], 1);  // 7 read as 1
  EXPECT_EQ(m->renderByte140, 0);
  EXPECT_EQ(m->renderByte137, 1);
  ASSERT_NE(m->vertices, nullptr);
  EXPECT_EQ(m->vertices[0], 4);
  ASSERT_NE(m->indices, nullptr);
  EXPECT_EQ(m->indices[1], 1);
}

TEST(KvxReader, IndexBlockOfAMeshWithoutIndicesIsSkippedBySize) {
  Bytes mesh = MeshCounts(1, 0);
  // With an index count of 0, block 116 is skipped by its size of 6. If its bytes were read as
  // indices, the following 117 would come out misaligned.
  mesh.Header(115, 4).Dword(9).Header(116, 6).Dword(1).Byte(2).Byte(3);
  // Block 117 has a size field of 0, yet its primitive type 4 is read, as in the test above.
  mesh.Header(117, 0).Dword(4).End();
  auto object = Parse(kvx_test::File(FrameWithMesh(mesh), kvx_test::EndOnly()));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->rootFrame->mesh->indices, nullptr);
  EXPECT_EQ(object->rootFrame->mesh->primitiveType, 4u);
}

TEST(KvxReader, ListsHoldExactlyTheirCount) {
  Bytes textures;
  // Each texture record runs from its name block to its own end block. Block 153 sets
  // settings[11], and a record without it keeps its default settings.
  textures.Block(141, Bytes().Text("a.bmp")).Header(153, 4).Dword(6).End();
  textures.Block(141, Bytes().Text("b.bmp")).End();
  textures.End();
  Bytes mesh = MeshCounts(0, 0);
  // Block 127 states how many texture records block 128 holds.
  mesh.Header(127, 4).Dword(2).Block(128, textures).End();
  auto object = Parse(kvx_test::File(FrameWithMesh(mesh), kvx_test::EndOnly()));
  ASSERT_NE(object, nullptr);
  const KvxMesh* m = object->rootFrame->mesh;
  ASSERT_NE(m->textures, nullptr);
  EXPECT_STREQ(m->textures[0].name, "a.bmp");
  EXPECT_EQ(m->textures[0].settings[11], 6u);
  EXPECT_STREQ(m->textures[1].name, "b.bmp");
  EXPECT_EQ(m->textures[1].settings[1], 2u);  // defaults where no block sets a value

  // The same list under counts 1 and 3 is refused.
  for (uint32_t count : {0u, 1u, 3u}) {
    // Every count other than the two records actually present, 0 included, makes the whole parse
    // fail.
    Bytes wrong = MeshCounts(0, 0);
    wrong.Header(127, 4).Dword(count).Block(128, textures).End();
    EXPECT_EQ(Parse(kvx_test::File(FrameWithMesh(wrong), kvx_test::EndOnly())), nullptr) << count;
  }
}

TEST(KvxReader, VertexFramesFollowTheirCount) {
  Bytes inner = MeshCounts(1, 0);
  inner.Header(115, 4).Dword(77).End();
  Bytes mesh = MeshCounts(0, 0);
  // The three vertex-frame streams follow count 3 directly, not wrapped in a block: a frame, a
  // bare end block, then a frame.
  mesh.Header(138, 4).Dword(3);
  mesh.Raw(FrameWithMesh(inner)).Raw(kvx_test::EndOnly()).Raw(FrameWithMesh(inner));
  mesh.End();
  auto object = Parse(kvx_test::File(FrameWithMesh(mesh), kvx_test::EndOnly()));
  ASSERT_NE(object, nullptr);
  const KvxMesh* m = object->rootFrame->mesh;
  ASSERT_EQ(m->vertexFrameCount, 3u);
  ASSERT_NE(m->vertexFrames[0].mesh, nullptr);
  EXPECT_EQ(m->vertexFrames[0].mesh->vertices[0], 77);
  EXPECT_EQ(m->vertexFrames[1].mesh, nullptr);  // an empty stream keeps the defaults
  EXPECT_NE(m->vertexFrames[2].mesh, nullptr);
}

TEST(KvxReader, BoneMatricesAreReadFramePerFrame) {
  Bytes matrices;
  // Matrix i holds i*16+v in element v. Read as 2 frames of 3 matrices, [0][2] starts at 32,
  // [1][0] at 48, and [1][2] ends with 95.
  for (int i = 0; i < 6; ++i) {
    for (int v = 0; v < 16; ++v) matrices.Float(static_cast<float>(i * 16 + v));
  }
  Bytes animation;
  animation.Block(211, Bytes().Text("a")).Header(400, 4).Dword(0).Header(402, 4).Dword(0);
  // Block 400 = 0 leads to noBoneMatrices 0 below. 403 and 404 give 2 frames of 3 matrices each,
  // and 401 = 0 leaves vertexBoneIndices null.
  animation.Header(401, 4).Dword(0).Header(403, 4).Dword(2).Header(404, 4).Dword(3).Block(405, matrices).End();
  Bytes set;
  set.Block(201, Bytes().Text("s")).Block(203, animation).End();
  auto object = Parse(kvx_test::File(kvx_test::EndOnly(), set));
  ASSERT_NE(object, nullptr);
  const KvxAnimation* a = object->animationSet->firstAnimation;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->noBoneMatrices, 0);
  ASSERT_NE(a->frameMatrices, nullptr);
  EXPECT_EQ(a->frameMatrices[0][2].m[0][0], 32.0f);
  EXPECT_EQ(a->frameMatrices[1][0].m[0][0], 48.0f);
  EXPECT_EQ(a->frameMatrices[1][2].m[3][3], 95.0f);
  EXPECT_EQ(a->vertexBoneIndices, nullptr);
}

TEST(KvxReader, InconsistentBlocksAreRefused) {
  struct Case {
    const char* what;
    Bytes mesh;
  };
  std::vector<Case> cases;
  {
    Bytes m = MeshCounts(1, 0);
    // A vertex count that arrives after its vertex data is refused, not applied afterwards.
    m.Header(115, 4).Dword(1).Header(113, 4).Dword(5).End();  // count after its data
    cases.push_back({"count after data", m});
  }
  {
    Bytes m = MeshCounts(1, 0);
    m.Header(115, 4).Dword(1).Header(115, 4).Dword(1).End();
    cases.push_back({"data twice", m});
  }
  {
    // 0x40000000 vertices of 4 bytes would need 2^32 bytes, but only one DWORD follows.
    Bytes m = MeshCounts(0x40000000, 0);
    m.Header(115, 4).Dword(1).End();
    cases.push_back({"vertices past the end", m});
  }
  {
    Bytes m = MeshCounts(0, 0);
    // 0x7FFFFFFF vertex frames cannot fit in the bytes left, since each takes at least an 8-byte
    // end block.
    m.Header(138, 4).Dword(0x7FFFFFFF).End();
    cases.push_back({"vertex frame count past the end", m});
  }
  {
    Bytes m = MeshCounts(0, 0);
    // An unknown block is skipped by its size, so a size larger than the bytes left must be
    // refused rather than skipped.
    m.Header(999, 0x7FFFFFF0).End();
    cases.push_back({"unknown block past the end", m});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(kvx_test::File(FrameWithMesh(c.mesh), kvx_test::EndOnly())), nullptr) << c.what;
  }
}

TEST(KvxReader, BoneMatrixCountsBeyondTheBlockAreRefused) {
  // Counts whose product times 64 wraps to a small number must not pass the
  // bound: 2^29 x 2^29 matrices of 64 bytes is 2^64 bytes.
  struct Case {
    uint32_t frames, perFrame;
  };
  // 0x40000000 x 0x10000000 x 64 also wraps to 0. The last two cases do not wrap but still need
  // far more than the 64 bytes of block 405.
  for (Case c : {Case{0x20000000u, 0x20000000u}, Case{0x40000000u, 0x10000000u}, Case{3u, 0x7FFFFFFFu},
                 Case{0x7FFFFFFFu, 1u}}) {
    Bytes animation;
    animation.Block(211, Bytes().Text("a")).Header(400, 4).Dword(0);
    animation.Header(403, 4).Dword(c.frames).Header(404, 4).Dword(c.perFrame);
    animation.Block(405, Bytes().Zeros(64)).End();
    Bytes set;
    set.Block(201, Bytes().Text("s")).Block(203, animation).End();
    EXPECT_EQ(Parse(kvx_test::File(kvx_test::EndOnly(), set)), nullptr) << c.frames << " x " << c.perFrame;
  }
}

TEST(KvxReader, NestingDeeperThanTheLimitIsRefused) {
  // A child chain built inside out: each frame's block 104 holds the next.
  auto chain = [](int depth) {
    Bytes stream = kvx_test::EndOnly();
    for (int i = 0; i < depth; ++i) {
      Bytes frame;
      frame.Block(104, stream).End();
      stream = frame;
    }
    return stream;
  };
  // Exactly kKvxMaxNesting levels are accepted, and one more level is refused.
  EXPECT_NE(Parse(kvx_test::File(chain(kKvxMaxNesting), kvx_test::EndOnly())), nullptr);
  EXPECT_EQ(Parse(kvx_test::File(chain(kKvxMaxNesting + 1), kvx_test::EndOnly())), nullptr);
}

}  // namespace
