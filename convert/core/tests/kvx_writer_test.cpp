// Byte layout of what the KVX writer produces.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <convert/kvx_format.h>
#include <convert/kvx_writer.h>

#include "kvx_test_bytes.h"
#include "kvx_test_models.h"

using kvx_test::BlockAt;
using kvx_test::DwordAt;
using kvx_test::WalkBlocks;

namespace {

// Lets a unique_ptr release a built block through FreeKvxBlock, also when an ASSERT leaves the
// test early.
struct BlockFree {
  void operator()(unsigned char* block) const { FreeKvxBlock(block); }
};
using BlockOwner = std::unique_ptr<unsigned char, BlockFree>;

// The bytes from the writing pass, and the size reported by the counting pass.
struct Written {
  std::vector<unsigned char> bytes;
  uint32_t counted = 0;
};

// Runs a record writer in both passes and checks that they agree and that
// the cursor ends exactly at the end of the counted size.
template <typename Writer>
Written WriteBoth(Writer writer) {
  Written w;
  // A null cursor makes the writer only count, adding the size it would write to the counter.
  EXPECT_TRUE(writer(nullptr, w.counted));
  // Sixteen guard bytes of 0xCD after the counted size catch a writing pass that writes past what
  // it counted.
  w.bytes.assign(w.counted + 16, 0xCD);  // guard bytes after the counted size
  unsigned char* cursor = w.bytes.data();
  uint32_t counter = 0;
  EXPECT_TRUE(writer(&cursor, counter));
  // Both passes must reach the same size, or a buffer sized by the count would be overrun or left
  // partly unwritten.
  EXPECT_EQ(counter, w.counted);
  EXPECT_EQ(cursor, w.bytes.data() + w.counted);
  for (size_t i = w.counted; i < w.bytes.size(); ++i) EXPECT_EQ(w.bytes[i], 0xCD) << "byte " << i;
  // The guard bytes have been checked; drop them so the caller sees only the written bytes.
  w.bytes.resize(w.counted);
  return w;
}

std::vector<uint32_t> Codes(const std::vector<BlockAt>& blocks) {
  std::vector<uint32_t> codes;
  for (const auto& b : blocks) codes.push_back(b.code);
  return codes;
}

// Returns the first block with that code, or null when there is none.
const BlockAt* Find(const std::vector<BlockAt>& blocks, uint32_t code) {
  for (const auto& b : blocks) {
    if (b.code == code) return &b;
  }
  return nullptr;
}

// 24 header bytes, then blocks 1 and 2 each holding only an end block: 24 + (8+8) + (8+8) = 56.
TEST(KvxWriter, EmptyObjectIsThe56ByteBlock) {
  KvxObject object;
  unsigned char* block = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(BuildKvxBlock(&object, &block, &size));
  BlockOwner owned(block);
  kvx_test::Bytes expected = kvx_test::File(kvx_test::EndOnly(), kvx_test::EndOnly());
  ASSERT_EQ(size, 56u);
  EXPECT_EQ(std::vector<unsigned char>(block, block + size), expected.data);
}

TEST(KvxWriter, FrameNamedAIs201Bytes) {
  KvxFrame frame;
  SetKvxName(frame.name, "A");
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteFrame(&frame, c, n); });
  ASSERT_EQ(w.counted, 201u);
  auto blocks = WalkBlocks(w.bytes.data(), w.bytes.size());
  // The frame's blocks come in this fixed order and end with its end block.
  EXPECT_EQ(Codes(blocks), (std::vector<uint32_t>{101, 102, 103, 104, 105, 106, 107, 108, 0}));
  // 101 holds the length 4 plus one character = 5; 102 holds 16 floats = 64. Blocks 103 to 105
  // hold an 8-byte end block each, and 106 to 108 hold three floats = 12 each. Nine headers of 8
  // bytes plus 129 payload bytes = 201.
  const uint32_t sizes[] = {5, 64, 8, 8, 8, 12, 12, 12, 0};
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].size, sizes[i]) << "block " << blocks[i].code;
  // The name's length sits right after block 101's 8-byte header, and its character follows at
  // offset 12.
  EXPECT_EQ(DwordAt(w.bytes.data(), 8), 1u);
  EXPECT_EQ(w.bytes[12], 'A');
  for (uint32_t code : {103u, 104u, 105u}) {
    const BlockAt* b = Find(blocks, code);
    EXPECT_EQ(DwordAt(w.bytes.data(), b->offset + 8), 0u);  // an end block inside
  }
  // Scale defaults to 1, 1, 1.
  float scale[3];
  std::memcpy(scale, w.bytes.data() + Find(blocks, 108)->offset + 8, 12);
  EXPECT_EQ(scale[0], 1.0f);
  EXPECT_EQ(scale[2], 1.0f);
}

// Even an empty name is written as block 101 with a 4-byte length of 0.
TEST(KvxWriter, EmptyNameIsSizeFourHoldingZero) {
  KvxFrame frame;
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteFrame(&frame, c, n); });
  EXPECT_EQ(DwordAt(w.bytes.data(), 0), 101u);
  EXPECT_EQ(DwordAt(w.bytes.data(), 4), 4u);
  EXPECT_EQ(DwordAt(w.bytes.data(), 8), 0u);
}

// Walks a mesh stream by structure (the size fields of 115 to 120 and 138
// are not lengths), returning each block's code, size field and offset.
std::vector<BlockAt> WalkMesh(const std::vector<unsigned char>& bytes, const KvxMesh& mesh) {
  // Walks the stream by its structure, because size fields cannot be followed here. 117 to 119
  // always take 4 bytes, and 120 takes 520 whatever its size says. 115 and 116 take their size
  // only when the buffer exists, otherwise a 4-byte placeholder. 138 takes its count and then
  // vertexFrameCount whole frame streams.
  std::vector<BlockAt> blocks;
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    BlockAt b{DwordAt(bytes.data(), at), DwordAt(bytes.data(), at + 4), at};
    blocks.push_back(b);
    at += 8;
    if (b.code == 0) break;
    if (b.code >= 117 && b.code <= 119) {
      at += 4;
    } else if (b.code == 120) {
      at += 520;
    } else if (b.code == 115) {
      at += mesh.vertices ? b.size : 4;
    } else if (b.code == 116) {
      at += mesh.indices ? b.size : 4;
    } else if (b.code == 138) {
      at += 4;
      // The vertex-frame streams follow; each is a frame stream with exact sizes.
      for (uint32_t i = 0; i < mesh.vertexFrameCount; ++i) {
        auto inner = WalkBlocks(bytes.data() + at, bytes.size() - at);
        // The last entry of a walked stream is its end block, so its offset plus 8 is the stream's
        // length.
        at += inner.back().offset + 8;
        // Codes from 1000 up mark where each vertex-frame stream ends; they are not real block
        // codes.
        blocks.push_back(BlockAt{1000 + i, 0, at});
      }
    } else {
      at += b.size;
    }
  }
  return blocks;
}

TEST(KvxWriter, MeshWithoutIndicesHasNo116AndZeroSizedDrawBlocks) {
  std::unique_ptr<KvxMesh> mesh(kvx_test::MakeMesh(1, false));
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteMesh(mesh.get(), c, n); });
  auto blocks = WalkMesh(w.bytes, *mesh);
  // Block 138 comes before the vertex data in 115, and with no indices block 116 is absent.
  EXPECT_EQ(Codes(blocks), (std::vector<uint32_t>{111, 112, 113, 114, 138, 115, 117, 118, 119, 121, 122, 125, 126,
                                                  127, 128, 123, 124, 139, 129, 130, 131, 132, 133, 134, 135, 136,
                                                  140, 137, 0}));
  for (uint32_t code : {117u, 118u, 119u}) EXPECT_EQ(Find(blocks, code)->size, 0u);
  // Block 117's size field is 0, yet a DWORD still follows it.
  EXPECT_EQ(DwordAt(w.bytes.data(), Find(blocks, 117)->offset + 8), 4u);  // the primitive type still follows
  // 3 vertices x 32 bytes = 96.
  EXPECT_EQ(Find(blocks, 115)->size, 96u);
  // Render defaults as the runtime expects them.
  const uint8_t renderBytes[] = {0, 1, 1, 1, 1, 0, 0};
  // Blocks 129 to 135 each carry one byte, right after their 8-byte header.
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(w.bytes[Find(blocks, 129 + i)->offset + 8], renderBytes[i]);
}

TEST(KvxWriter, DeclarationMeshCarries120WithSizeFieldFour) {
  std::unique_ptr<KvxMesh> mesh(kvx_test::MakeMesh(1, true));
  // With fvf 0 and a declaration set, the writer emits block 120 right after the four count
  // blocks.
  mesh->fvf = 0;
  mesh->declaration[0] = D3DVERTEXELEMENT9{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0};
  mesh->declaration[1] = D3DVERTEXELEMENT9 D3DDECL_END();
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteMesh(mesh.get(), c, n); });
  auto blocks = WalkMesh(w.bytes, *mesh);
  const BlockAt* declaration = Find(blocks, 120);
  ASSERT_NE(declaration, nullptr);
  EXPECT_EQ(declaration->size, 4u);
  EXPECT_EQ(blocks[4].code, 120u);
  // Block 120 reports size 4, yet 520 bytes follow it before block 138.
  EXPECT_EQ(Find(blocks, 138)->offset, declaration->offset + 8 + 520);
  // 3 indices x 2 bytes = 6, and block 117 carries the same size field.
  EXPECT_EQ(Find(blocks, 116)->size, 6u);
  EXPECT_EQ(Find(blocks, 117)->size, 6u);
}

TEST(KvxWriter, VertexFramesLieBetween138And115AndCountInBlock103) {
  KvxFrame frame;
  frame.mesh = kvx_test::MakeMesh(1, false);
  frame.mesh->vertexFrameCount = 2;
  frame.mesh->vertexFrames = new KvxFrame[2];
  frame.mesh->vertexFrames[0].mesh = kvx_test::MakeMesh(2, false);
  frame.mesh->vertexFrames[1].mesh = kvx_test::MakeMesh(3, false);

  Written frames[2];
  for (int i = 0; i < 2; ++i) {
    // Writes each vertex frame on its own, so the bytes nested in the mesh can be compared with
    // them.
    frames[i] = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteFrame(&frame.mesh->vertexFrames[i], c, n); });
  }
  Written whole = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteFrame(&frame, c, n); });
  auto top = WalkBlocks(whole.bytes.data(), whole.bytes.size());
  const BlockAt* meshBlock = Find(top, 103);
  ASSERT_NE(meshBlock, nullptr);
  // Cuts out the payload of block 103, which is the mesh stream.
  std::vector<unsigned char> meshBytes(whole.bytes.begin() + meshBlock->offset + 8,
                                       whole.bytes.begin() + meshBlock->offset + 8 + meshBlock->size);
  auto blocks = WalkMesh(meshBytes, *frame.mesh);
  // 103's exact size ends right after the mesh's end block.
  EXPECT_EQ(blocks.back().code, 0u);
  EXPECT_EQ(blocks.back().offset + 8, meshBytes.size());

  const BlockAt* count = Find(blocks, 138);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->size, 4u);
  EXPECT_EQ(DwordAt(meshBytes.data(), count->offset + 8), 2u);
  // The first vertex frame starts after 138's 8-byte header and its 4-byte count.
  size_t at = count->offset + 12;
  for (int i = 0; i < 2; ++i) {
    ASSERT_LE(at + frames[i].bytes.size(), meshBytes.size());
    EXPECT_EQ(std::vector<unsigned char>(meshBytes.begin() + at, meshBytes.begin() + at + frames[i].bytes.size()),
              frames[i].bytes);
    at += frames[i].bytes.size();
  }
  // The vertex data in 115 starts right after the last vertex frame, not before them.
  EXPECT_EQ(Find(blocks, 115)->offset, at);
}

TEST(KvxWriter, BoneWithoutInfluencesHasNeither303Nor304) {
  KvxBone bones[2];
  bones[1].influenceCount = 1;
  bones[1].vertexIndices = new uint32_t[1]{5};
  bones[1].weights = new float[1]{1.0f};
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteBones(bones, 2, c, n); });
  auto first = WalkBlocks(w.bytes.data(), w.bytes.size());
  // A bone with no influences gets neither 303 nor 304; 305 holds the 64-byte offset matrix.
  EXPECT_EQ(Codes(first), (std::vector<uint32_t>{301, 302, 305, 0}));
  EXPECT_EQ(Find(first, 305)->size, 64u);
  // The second bone's record starts right after the first record's end block.
  size_t secondAt = first.back().offset + 8;
  auto second = WalkBlocks(w.bytes.data() + secondAt, w.bytes.size() - secondAt);
  EXPECT_EQ(Codes(second), (std::vector<uint32_t>{301, 302, 303, 304, 305, 0}));
  // The list's own end block closes it.
  EXPECT_EQ(secondAt + second.back().offset + 8 + 8, w.bytes.size());
}

TEST(KvxWriter, BonesWithoutInfluencesAreNameCountMatrixAndEnd) {
  // A name of 255 characters and one that fills the field without its zero
  // both stop at 255.
  const std::string longest(255, 'n');
  const struct {
    std::string name;
    bool fillField;
    size_t written;
  } cases[] = {{"", false, 0}, {"hip", false, 3}, {longest, false, 255}, {"", true, 255}};
  for (const auto& c : cases) {
    KvxBone bone;
    // Filling the whole field leaves no terminating zero, yet the writer still stops at 255
    // characters.
    if (c.fillField) std::memset(bone.name, 'f', sizeof bone.name);
    else std::memcpy(bone.name, c.name.c_str(), c.name.size() + 1);
    for (int i = 0; i < 16; ++i) bone.offsetMatrix.m[i / 4][i % 4] = 0.5f * static_cast<float>(i + 1);
    Written w = WriteBoth([&](KvxCursor cur, uint32_t& n) { return WriteBones(&bone, 1, cur, n); });
    std::vector<unsigned char> expected;
    auto dword = [&](uint32_t v) {
      unsigned char b[4];
      std::memcpy(b, &v, 4);
      expected.insert(expected.end(), b, b + 4);
    };
    const uint32_t length = static_cast<uint32_t>(c.written);
    // Block 301's size is the 4-byte length plus the characters, so the name "hip" gives size 7.
    dword(301), dword(4 + length), dword(length);
    expected.insert(expected.end(), bone.name, bone.name + length);
    // Block 302 holds an influence count of 0, and 305 holds the 64 bytes of the matrix.
    dword(302), dword(4), dword(0), dword(305), dword(64);
    const auto* matrix = reinterpret_cast<const unsigned char*>(bone.offsetMatrix.m);
    expected.insert(expected.end(), matrix, matrix + 64);
    for (int end = 0; end < 2; ++end) dword(0), dword(0);  // the record's end, the list's
    EXPECT_EQ(w.bytes, expected) << c.written;
  }
}

TEST(KvxWriter, NullListsAreTheirEndBlockAlone) {
  KvxMesh mesh;
  mesh.boneCount = 3;  // whatever the count says
  mesh.textureCount = 2;
  // With a null array, each list writer emits only the 8 zero bytes of an end block, whatever
  // count it is given.
  Written bones = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteBones(nullptr, 3, c, n); });
  Written textures = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteTextures(nullptr, 2, c, n); });
  Written materials = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteMultiMaterials(nullptr, 4, c, n); });
  std::vector<unsigned char> end(8, 0);
  EXPECT_EQ(bones.bytes, end);
  EXPECT_EQ(textures.bytes, end);
  EXPECT_EQ(materials.bytes, end);
}

KvxAnimation* BoneMatrixAnimation(int32_t frames, int32_t perFrame) {
  auto* animation = new KvxAnimation;
  animation->noBoneMatrices = 0;
  animation->frameCount = frames;
  animation->matricesPerFrame = perFrame;
  animation->frameMatrices = new D3DMATRIX*[frames];
  for (int f = 0; f < frames; ++f) {
    animation->frameMatrices[f] = new D3DMATRIX[perFrame];
    // Matrix m of frame f starts at f*1000 + m*100, so every matrix differs from every other.
    for (int m = 0; m < perFrame; ++m) animation->frameMatrices[f][m] = kvx_test::PatternMatrix(f * 1000.0f + m * 100.0f);
  }
  return animation;
}

TEST(KvxWriter, BoneMatricesBlock405HoldsEveryMatrixUnchanged) {
  // 3x2 and 2x3 both hold 6 matrices, 6 x 64 = 384 bytes; only block 403 tells the two shapes
  // apart.
  for (auto [frames, perFrame] : {std::pair{3, 2}, std::pair{2, 3}}) {
    std::unique_ptr<KvxAnimation> animation(BoneMatrixAnimation(frames, perFrame));
    Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteAnimation(animation.get(), c, n); });
    auto blocks = WalkBlocks(w.bytes.data(), w.bytes.size());
    EXPECT_EQ(Codes(blocks), (std::vector<uint32_t>{211, 212, 214, 216, 218, 400, 402, 401, 403, 404, 405, 0}));
    const BlockAt* matrices = Find(blocks, 405);
    ASSERT_EQ(matrices->size, 384u);
    size_t at = matrices->offset + 8;
    for (int f = 0; f < frames; ++f) {
      // The matrices are laid out frame by frame, each frame's matrices in order.
      for (int m = 0; m < perFrame; ++m, at += 64) {
        EXPECT_EQ(std::memcmp(w.bytes.data() + at, animation->frameMatrices[f][m].m, 64), 0) << f << "," << m;
      }
    }
    EXPECT_EQ(DwordAt(w.bytes.data(), Find(blocks, 403)->offset + 8), static_cast<uint32_t>(frames));
  }
}

// Frame matrices lent by their owner (rows of one store) are written as
// owned ones are, and left to the owner when the record goes.
TEST(KvxWriter, LentFrameMatricesAreWrittenAndLeftToTheirOwner) {
  std::unique_ptr<KvxAnimation> owned(BoneMatrixAnimation(3, 2));
  // The owned form gives the bytes the lent form must match.
  Written expected = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteAnimation(owned.get(), c, n); });

  D3DMATRIX store[3][2];
  D3DMATRIX* rows[3];
  for (int f = 0; f < 3; ++f) {
    // Each row points into the local store, so the matrices belong to this test and not to the
    // record.
    rows[f] = store[f];
    for (int m = 0; m < 2; ++m) store[f][m] = owned->frameMatrices[f][m];
  }
  auto* lent = new KvxAnimation;
  lent->noBoneMatrices = 0;
  lent->frameCount = 3;
  lent->matricesPerFrame = 2;
  lent->frameMatrices = rows;
  // Marks the rows as lent, so deleting the record must leave them alone.
  lent->frameMatricesLent = true;
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteAnimation(lent, c, n); });
  delete lent;
  EXPECT_EQ(w.bytes, expected.bytes);
  // Read after the delete: rows and store are unchanged, which fails if the record wrote to or
  // released the lent rows.
  EXPECT_EQ(rows[2], store[2]);
  EXPECT_EQ(std::memcmp(&store[2][1], &owned->frameMatrices[2][1], sizeof(D3DMATRIX)), 0);
}

TEST(KvxWriter, NullVertexBoneIndicesAreBlock401OfSizeFourHoldingZero) {
  std::unique_ptr<KvxAnimation> animation(BoneMatrixAnimation(1, 1));
  // A count of 17 with a null buffer: block 401 gets the 4-byte zero placeholder, while 402 still
  // carries 17.
  animation->vertexBoneIndexCount = 17;
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteAnimation(animation.get(), c, n); });
  auto blocks = WalkBlocks(w.bytes.data(), w.bytes.size());
  const BlockAt* indices = Find(blocks, 401);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(indices->size, 4u);
  EXPECT_EQ(DwordAt(w.bytes.data(), indices->offset + 8), 0u);
  EXPECT_EQ(DwordAt(w.bytes.data(), Find(blocks, 402)->offset + 8), 17u);
}

TEST(KvxWriter, AnimationWithoutBoneMatricesHasNone400To405) {
  KvxAnimation animation;  // noBoneMatrices defaults to 1
  animation.frameCount = 4;
  // Even with frameCount 4, no blocks from 400 to 405 are written when noBoneMatrices is set.
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteAnimation(&animation, c, n); });
  EXPECT_EQ(Codes(WalkBlocks(w.bytes.data(), w.bytes.size())), (std::vector<uint32_t>{211, 212, 214, 216, 218, 0}));
}

TEST(KvxWriter, AnimationChainNestsInBlock220) {
  KvxAnimationSet set;
  set.firstAnimation = new KvxAnimation;
  set.firstAnimation->next = new KvxAnimation;
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteAnimationSet(&set, c, n); });
  auto blocks = WalkBlocks(w.bytes.data(), w.bytes.size());
  EXPECT_EQ(Codes(blocks), (std::vector<uint32_t>{201, 202, 203, 0}));
  const BlockAt* first = Find(blocks, 203);
  auto inner = WalkBlocks(w.bytes.data() + first->offset + 8, first->size);
  // The second animation is written inside the first one's record as block 220, not as a sibling
  // of block 203.
  EXPECT_EQ(Codes(inner), (std::vector<uint32_t>{211, 212, 214, 216, 218, 220, 0}));
}

TEST(KvxWriter, BuildReportsTheBytesWritten) {
  std::unique_ptr<KvxObject> object(kvx_test::MakeRichObject());
  unsigned char* block = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(BuildKvxBlock(object.get(), &block, &size));
  BlockOwner owned(block);
  uint32_t counted = 0;
  // The counting pass of WriteKvxFile has to report the same size that BuildKvxBlock returns.
  ASSERT_TRUE(WriteKvxFile(object.get(), nullptr, counted));
  EXPECT_EQ(size, counted);
  // Block 1's header starts at 24, right after the file header, and its size is at 28. Block 2
  // follows at 32+frameBytes, so the total is 24 + 8 + frameBytes + 8 + setBytes.
  uint32_t frameBytes = DwordAt(block, 28);
  EXPECT_EQ(DwordAt(block, 24), 1u);
  EXPECT_EQ(DwordAt(block, 32 + frameBytes), 2u);
  EXPECT_EQ(size, 40 + frameBytes + DwordAt(block, 36 + frameBytes));
  std::vector<unsigned char> again(size);
  unsigned char* cursor = again.data();
  uint32_t counter = 0;
  // Writing into a caller's buffer gives the same bytes as the built block.
  ASSERT_TRUE(WriteKvxFile(object.get(), &cursor, counter));
  EXPECT_EQ(again, std::vector<unsigned char>(block, block + size));
}

// Models whose counts promise data their buffers lack cannot be written so
// that a reader gets them back; the writer refuses them.
TEST(KvxWriter, RefusesCountsWithoutTheirData) {
  struct Case {
    const char* what;
    void (*spoil)(KvxObject&);
  };
  const Case cases[] = {
      {"position keys", [](KvxObject& o) { o.animationSet->firstAnimation->positionKeyCount = 1; }},
      {"matrix keys", [](KvxObject& o) { o.animationSet->firstAnimation->next->matrixKeyCount = 3; }},
      {"vertex frames", [](KvxObject& o) { o.rootFrame->child->mesh = new KvxMesh; o.rootFrame->child->mesh->vertexFrameCount = 2; }},
      {"bone matrix frame", [](KvxObject& o) {
         // A missing row among the frames makes frameCount promise more than the buffers hold.
         auto* a = o.animationSet->firstAnimation;
         delete[] a->frameMatrices[1];
         a->frameMatrices[1] = nullptr;
       }},
      {"bone influences", [](KvxObject& o) {
         auto& bone = o.rootFrame->mesh->bones[1];
         // Bone 1 has no index or weight arrays, so a count of 4 promises data that is not there.
         bone.influenceCount = 4;
       }},
      {"negative vertex count", [](KvxObject& o) { o.rootFrame->mesh->vertexCount = -1; }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<KvxObject> object(kvx_test::MakeRichObject());
    // Clears the valid position keys first, so the first case's count of 1 meets a null buffer
    // instead of 56 real bytes.
    object->animationSet->firstAnimation->positionKeyCount = 0;
    delete[] object->animationSet->firstAnimation->positionKeys;
    object->animationSet->firstAnimation->positionKeys = nullptr;
    c.spoil(*object);
    // Out-values set in advance show that a refused build leaves both untouched.
    unsigned char* block = reinterpret_cast<unsigned char*>(1);
    uint32_t size = 99;
    EXPECT_FALSE(BuildKvxBlock(object.get(), &block, &size)) << c.what;
    EXPECT_EQ(block, reinterpret_cast<unsigned char*>(1)) << c.what;
    EXPECT_EQ(size, 99u) << c.what;
  }
}

TEST(KvxWriter, NullBuffersWriteOneZeroDword) {
  KvxMesh mesh;
  mesh.vertexCount = 3;
  mesh.vertexSize = 12;
  mesh.indexCount = 6;
  Written w = WriteBoth([&](KvxCursor c, uint32_t& n) { return WriteMesh(&mesh, c, n); });
  auto blocks = WalkMesh(w.bytes, mesh);
  const BlockAt* vertices = Find(blocks, 115);
  const BlockAt* indices = Find(blocks, 116);
  ASSERT_TRUE(vertices && indices);
  // 3 x 12 = 36 and 6 x 2 = 12 are reported, but only the 4-byte placeholder follows each. So each
  // next block starts 8 + 4 = 12 bytes later.
  EXPECT_EQ(vertices->size, 36u);
  EXPECT_EQ(indices->size, 12u);
  EXPECT_EQ(indices->offset, vertices->offset + 12);
  EXPECT_EQ(Find(blocks, 117)->offset, indices->offset + 12);
}

TEST(KvxWriter, ChainDeeperThanTheNestingLimitIsRefused) {
  std::unique_ptr<KvxObject> object(kvx_test::MakeChainObject(kKvxMaxNesting + 1));
  unsigned char* block = nullptr;
  uint32_t size = 0;
  // A chain one frame deeper than kKvxMaxNesting is refused, and the out-pointer stays null.
  EXPECT_FALSE(BuildKvxBlock(object.get(), &block, &size));
  EXPECT_EQ(block, nullptr);
}

}  // namespace

namespace {

// A given-back buffer serves the next block, a smaller one too; a block still
// out is never written over by the next.
TEST(KvxWriter, BlocksOutAtOnceAreEachTheirOwn) {
  std::unique_ptr<KvxObject> rich(kvx_test::MakeRichObject());
  unsigned char* first = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(BuildKvxBlock(rich.get(), &first, &size));
  const std::vector<unsigned char> expected(first, first + size);
  // Gives the first block back before building again, so the next build can reuse its buffer.
  FreeKvxBlock(first);

  unsigned char* again = nullptr;
  uint32_t againSize = 0;
  ASSERT_TRUE(BuildKvxBlock(rich.get(), &again, &againSize));
  unsigned char* whileOut = nullptr;
  uint32_t whileOutSize = 0;
  ASSERT_TRUE(BuildKvxBlock(rich.get(), &whileOut, &whileOutSize));
  // Two blocks out at the same time must not share a buffer.
  EXPECT_NE(again, whileOut);
  EXPECT_EQ(expected, std::vector<unsigned char>(again, again + againSize));
  EXPECT_EQ(expected, std::vector<unsigned char>(whileOut, whileOut + whileOutSize));
  FreeKvxBlock(whileOut);
  FreeKvxBlock(again);

  KvxObject empty;
  unsigned char* small = nullptr;
  uint32_t smallSize = 0;
  // After the large buffers are given back, the small empty object must still come out as exactly
  // its own 56 bytes.
  ASSERT_TRUE(BuildKvxBlock(&empty, &small, &smallSize));
  EXPECT_EQ(kvx_test::File(kvx_test::EndOnly(), kvx_test::EndOnly()).data,
            std::vector<unsigned char>(small, small + smallSize));
  FreeKvxBlock(small);
  // Giving back null must be accepted.
  FreeKvxBlock(nullptr);
}

}  // namespace
