/*
 * Tests how text X scenes become KvxObject trees: in process through ParseXScene and then
 * BuildXSceneObject, and through the exports of tazox.dll, whose output block ParseKvxBlock reads
 * back. A fixed scene with frames, a mesh, a material and an animation set is checked field by
 * field. It is then edited, truncated, padded to page-sized files and grown past a mesh's limits,
 * to show where frames, materials and mesh pieces land and when text is refused. Every refusal in
 * process must leave a non-empty error. When the library refuses, its block and size outputs must
 * stay as they were.
 */
#include <gtest/gtest.h>

#include <scratch_folder.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <convert/kvx_reader.h>
#include <convert/kvx_records.h>
#include <host/converter_interface.h>
#include <windows.h>

#include "x_scene.h"
#include "x_scene_object.h"
#include "x_text_file.h"

namespace {

// Text in the form the 3DS converter writes.
const char kSceneText[] =
    "xof 0302txt 0032\nHeader {\n1;\n0;\n1;\n}\n"
    "Frame Box {\n"
    "FrameTransformMatrix {\n1.000000,0.000000,0.000000,0.000000,\n0.000000,1.000000,0.000000,0.000000,\n"
    "0.000000,0.000000,1.000000,0.000000,\n10.000000,30.000000,20.000000,1.000000;;\n}\n"
    "Mesh Box {\n3;\n0.000000;0.000000;0.000000;,\n1.000000;0.000000;0.000000;,\n0.000000;0.000000;1.000000;;\n"
    "\n1;\n3;0,2,1;;\n"
    "MeshMaterialList {\n1;\n1;\n0;;\n{Red}\n}\n"
    "MeshNormals  {\n3;\n0.000000;1.000000;0.000000;,\n0.000000;1.000000;0.000000;,\n0.000000;1.000000;0.000000;;\n"
    "\n1;\n3;0,1,2;;\n}\n"
    "MeshTextureCoords {\n3;\n0.000000;-0.000000;,\n1.000000;-0.000000;,\n0.000000;-1.000000;;\n}\n"
    "}\n"
    "Frame Lid {\n}\n"
    "}\n"
    "Material Red {\n1.000000,0.000000,0.000000,1.000000;;\n30.000000;\n1.000000,1.000000,1.000000;;\n"
    "0.000000,0.000000,0.000000;;\nTextureFilename {\n\"wall.bmp\";\n}\n}\n"
    "Frame Lamp {\n}\n"
    "AnimationSet x3ds_animset_0 {\nAnimation x3ds_anim_0 {\n{Box}\n"
    "AnimationKey {\n0;\n2;\n0; 4; 0.707107, -0.707107, -0.000000, -0.000000;;,\n"
    "10; 4; 0.000000, -1.000000, 0.000000, 0.000000;;;\n}\n"
    "AnimationKey {\n2;\n2;\n0; 3; 1.000000, 3.000000, 2.000000;;,\n10; 3; 2.000000, 3.000000, 2.000000;;;\n}\n"
    "}\n}\n";

// Runs the two stages in order and stops at the first that fails. Both write into the same error
// string, so a nullptr result carries the message of the stage that refused. The returned pointer
// owns the built object.
std::unique_ptr<KvxObject> Build(const std::string& text, std::string* error) {
  XSceneText scene;
  if (!ParseXScene(text.data(), text.size(), &scene, error)) return nullptr;
  return std::unique_ptr<KvxObject>(BuildXSceneObject(scene, error));
}

TEST(XScene, SceneBecomesFramesMeshesMaterialsAndAnimations) {
  std::string error;
  std::unique_ptr<KvxObject> object = Build(kSceneText, &error);
  ASSERT_NE(object, nullptr) << error;
  KvxFrame* box = object->rootFrame;
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->name, "Box");
  // Row 3 of FrameTransformMatrix holds the translation 10, 30, 20, so m[3][1] is its second
  // value, 30.
  EXPECT_FLOAT_EQ(box->baseMatrix.m[3][1], 30);
  ASSERT_NE(box->child, nullptr);
  // Lid is written inside Box's braces and so becomes its child. Lamp follows Box at the top level
  // and becomes its sibling.
  EXPECT_STREQ(box->child->name, "Lid");
  ASSERT_NE(box->sibling, nullptr);
  EXPECT_STREQ(box->sibling->name, "Lamp");
  EXPECT_EQ(box->sibling->mesh, nullptr);

  KvxMesh* mesh = box->mesh;
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->fvf, kXMeshFvf);
  // 32 bytes are eight 4-byte floats, x y z, nx ny nz, u v, in the order CornerVertex fills an
  // XMeshVertex.
  EXPECT_EQ(mesh->vertexSize, 32u);
  EXPECT_EQ(mesh->vertexCount, 3);
  EXPECT_EQ(mesh->indexCount, 3u);
  EXPECT_EQ(mesh->drawPrimitiveCount, 1);
  // The mesh's vertex bytes are read as XMeshVertex records in place.
  const auto* vertices = reinterpret_cast<const XMeshVertex*>(mesh->vertices);
  // Corner 1 of the face is vertex 2: (0, 0, 1) with uv (0, -1).
  EXPECT_FLOAT_EQ(vertices[1].z, 1);
  EXPECT_FLOAT_EQ(vertices[1].ny, 1);
  EXPECT_FLOAT_EQ(vertices[1].v, -1);
  // Vertices are numbered in the order the face's corners first use them. Face 0,2,1 maps position
  // 0 to 0, position 2 to 1 and position 1 to 2, so the third index is 2.
  EXPECT_EQ(mesh->indices[2], 2);
  // Material entry 0 of the face is Red: diffuse 1,0,0,1 and power 30.
  EXPECT_FLOAT_EQ(mesh->material.Diffuse.r, 1);
  EXPECT_FLOAT_EQ(mesh->material.Power, 30);
  ASSERT_EQ(mesh->multiMaterialCount, 1u);
  EXPECT_STREQ(mesh->multiMaterials[0].name, "Red");
  ASSERT_EQ(mesh->textureCount, 1u);
  EXPECT_STREQ(mesh->textures[0].name, "wall.bmp");

  KvxAnimationSet* set = object->animationSet;
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->name, "x3ds_animset_0");
  // Both animation keys run from frame 0 to frame 10, and 10 is the length expected here.
  EXPECT_EQ(set->length, 10u);
  KvxAnimation* animation = set->firstAnimation;
  ASSERT_NE(animation, nullptr);
  // The animation takes the name of the frame it references, {Box}, not its own name x3ds_anim_0.
  EXPECT_STREQ(animation->name, "Box");
  EXPECT_EQ(animation->next, nullptr);
  ASSERT_EQ(animation->rotationKeyCount, 2u);
  XRotationKeyRecord rotation;
  // rotationKeys is a byte buffer of packed records. Offsetting it by one record's size and
  // copying out reads the second key, the one at frame 10.
  std::memcpy(&rotation, animation->rotationKeys + sizeof rotation, sizeof rotation);
  EXPECT_EQ(rotation.frame, 10u);
  // The key's values 0, -1, 0, 0 are expected as w then x, so w comes first in the text.
  EXPECT_FLOAT_EQ(rotation.w, 0);
  EXPECT_FLOAT_EQ(rotation.x, -1);
  ASSERT_EQ(animation->positionKeyCount, 2u);
  XVectorKeyRecord position;
  std::memcpy(&position, animation->positionKeys, sizeof position);
  EXPECT_FLOAT_EQ(position.value.y, 3);
  // Position moves from x 1 at frame 0 to x 2 at frame 10, so perFrame.x is (2 - 1) / 10 = 0.1,
  // while y stays 3.
  EXPECT_FLOAT_EQ(position.perFrame.x, 0.1f);
  EXPECT_EQ(animation->scaleKeyCount, 0u);
}

// The 3DS reader writes a material where its chunk stands, inside an
// object's frame too: it is a material of the scene like one at the top.
TEST(XScene, MaterialInsideAFrameIsASceneMaterial) {
  std::string text = kSceneText;
  const std::string lamp = "Frame Lamp {\n}\n";
  const size_t materialAt = text.find("Material Red {");
  const size_t lampAt = text.find(lamp);
  ASSERT_NE(materialAt, std::string::npos);
  ASSERT_NE(lampAt, std::string::npos);
  // The material's text runs from "Material Red {" up to Lamp's frame, so it ends with its own
  // closing brace and newline.
  const std::string material = text.substr(materialAt, lampAt - materialAt);
  // Replaces everything from the material through Lamp's frame with a Lamp frame that holds the
  // material, so the material now follows Box inside a frame.
  text.replace(materialAt, lampAt - materialAt + lamp.size(), "Frame Lamp {\n" + material + "}\n");

  std::string error;
  std::unique_ptr<KvxObject> object = Build(text, &error);
  ASSERT_NE(object, nullptr) << error;
  KvxMesh* mesh = object->rootFrame->mesh;
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->multiMaterialCount, 1u);
  EXPECT_STREQ(mesh->multiMaterials[0].name, "Red");
  EXPECT_FLOAT_EQ(mesh->material.Power, 30);
  ASSERT_EQ(mesh->textureCount, 1u);
  EXPECT_STREQ(mesh->textures[0].name, "wall.bmp");
  ASSERT_NE(object->rootFrame->sibling, nullptr);
  EXPECT_STREQ(object->rootFrame->sibling->name, "Lamp");
  // A material inside a frame adds no child frame.
  EXPECT_EQ(object->rootFrame->sibling->child, nullptr);
}

TEST(XScene, MeshWithoutFacesKeepsItsVertices) {
  std::string error;
  std::unique_ptr<KvxObject> object =
      Build("xof 0302txt 0032\nFrame o {\nMesh o {\n2;\n1.0;2.0;3.0;,\n4.0;5.0;6.0;;\n}\n}\n", &error);
  ASSERT_NE(object, nullptr) << error;
  EXPECT_EQ(object->rootFrame->mesh->vertexCount, 2);
  EXPECT_EQ(object->rootFrame->mesh->indexCount, 0u);
  EXPECT_EQ(object->animationSet, nullptr);
}

// A strip of faces (i, i + 1, i + 2) under frame Big, with material Red and
// a child frame.
std::string StripSceneText(int faces) {
  // A strip of n faces needs n + 2 vertices.
  std::string text = "xof 0302txt 0032\nFrame Big {\nMesh Big {\n" + std::to_string(faces + 2) + ";\n";
  for (int i = 0; i < faces + 2; ++i) {
    // Vertex i sits at (i, i % 2, 0). Every x differs, so no two vertices merge, and the
    // alternating y keeps consecutive corners off one line. The last vertex closes the list with
    // ";;".
    text += std::to_string(i) + ".000000;" + std::to_string(i % 2) + ".000000;0.000000;" + (i + 1 < faces + 2 ? ",\n" : ";\n");
  }
  text += "\n" + std::to_string(faces) + ";\n";
  for (int f = 0; f < faces; ++f) {
    // Faces are separated by ";," and the last one closes the list with ";;".
    text += "3;" + std::to_string(f) + "," + std::to_string(f + 1) + "," + std::to_string(f + 2) + (f + 1 < faces ? ";,\n" : ";;\n");
  }
  text += "MeshMaterialList {\n1;\n" + std::to_string(faces) + ";\n";
  // Every face uses material 0, the only one listed.
  for (int f = 0; f < faces; ++f) text += f + 1 < faces ? "0,\n" : "0;;\n";
  // Closes MeshMaterialList and Mesh, adds Child inside Big, closes Big, and puts Material Red at
  // the top level.
  text += "{Red}\n}\n}\nFrame Child {\n}\n}\n"
          "Material Red {\n1.000000,0.000000,0.000000,1.000000;;\n30.000000;\n1.000000,1.000000,1.000000;;\n"
          "0.000000,0.000000,0.000000;;\nTextureFilename {\n\"wall.bmp\";\n}\n}\n";
  return text;
}

TEST(XScene, MeshBeyondTheLimitsBecomesPieceFramesUnderItsFrame) {
  std::string error;
  // 21846 faces make 65538 corners, three more than the 65535 indices that 21845 faces fill. The
  // first piece takes faces 0 to 21844, with 65535 indices over vertices 0 to 21846. The last face
  // would pass the index limit, so it starts a second piece with vertices 21845 to 21847.
  std::unique_ptr<KvxObject> object = Build(StripSceneText(21846), &error);
  ASSERT_NE(object, nullptr) << error;
  const KvxFrame* big = object->rootFrame;
  EXPECT_STREQ(big->name, "Big");
  // The over-limit mesh leaves Big without a mesh. Its pieces become Big's first children, ahead
  // of the Child frame from the text.
  EXPECT_EQ(big->mesh, nullptr);
  const KvxFrame* first = big->child;
  ASSERT_NE(first, nullptr);
  const KvxFrame* second = first->sibling;
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->sibling, nullptr);
  EXPECT_STREQ(second->sibling->name, "Child");
  EXPECT_EQ(second->sibling->mesh, nullptr);
  const struct {
    const KvxFrame* frame;
    const char* name;
    int32_t faces;
    int32_t vertices;
  } pieces[] = {{first, "Big_1", 21845, 21847}, {second, "Big_2", 1, 3}};
  for (const auto& piece : pieces) {
    SCOPED_TRACE(piece.name);
    EXPECT_STREQ(piece.frame->name, piece.name);
    EXPECT_EQ(piece.frame->child, nullptr);
    const KvxMesh* mesh = piece.frame->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->drawPrimitiveCount, piece.faces);
    EXPECT_EQ(mesh->indexCount, static_cast<uint32_t>(piece.faces) * 3);
    EXPECT_EQ(mesh->vertexCount, piece.vertices);
    ASSERT_EQ(mesh->multiMaterialCount, 1u);
    EXPECT_STREQ(mesh->multiMaterials[0].name, "Red");
    // Each piece keeps the whole mesh's material and texture.
    EXPECT_FLOAT_EQ(mesh->material.Diffuse.r, 1);
    ASSERT_EQ(mesh->textureCount, 1u);
    EXPECT_STREQ(mesh->textures[0].name, "wall.bmp");
  }
  // The second piece holds the last face, numbered in its own vertices.
  XMeshVertex last[3];
  std::memcpy(last, second->mesh->vertices, sizeof last);
  // The second piece numbers its vertices anew from 0, so the face's corners are looked up through
  // its own indices: x 21845 first and x 21847 last.
  EXPECT_FLOAT_EQ(last[second->mesh->indices[0]].x, 21845);
  EXPECT_FLOAT_EQ(last[second->mesh->indices[2]].x, 21847);

  // At the limit the mesh stays its frame's own.
  object = Build(StripSceneText(21845), &error);
  ASSERT_NE(object, nullptr) << error;
  ASSERT_NE(object->rootFrame->mesh, nullptr);
  EXPECT_EQ(object->rootFrame->mesh->indexCount, 65535u);
  // With no pieces inserted, Child is Big's first child.
  EXPECT_STREQ(object->rootFrame->child->name, "Child");
}

TEST(XScene, TextOutOfFormIsRefused) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string head = "xof 0302txt 0032\n";
  const Case cases[] = {
      {"no signature", "xof 0303bin 0032\nFrame a {\n}\n"},
      {"empty", ""},
      {"vertex count beyond the text", head + "Frame a {\nMesh a {\n99999999;\n0;0;0;;\n}\n}\n"},
      {"negative count", head + "Frame a {\nMesh a {\n-1;\n}\n}\n"},
      {"fewer vertices than counted", head + "Frame a {\nMesh a {\n2;\n0;0;0;;\n}\n}\n"},
      {"face index past the vertices", head + "Frame a {\nMesh a {\n1;\n0;0;0;;\n\n1;\n3;0,0,5;;\n}\n}\n"},
      {"quad face", head + "Frame a {\nMesh a {\n1;\n0;0;0;;\n\n1;\n4;0,0,0,0;;\n}\n}\n"},
      {"comma after the last vertex", head + "Frame a {\nMesh a {\n1;\n0;0;0;,\n}\n}\n"},
      {"material list for other faces", head + "Frame a {\nMesh a {\n1;\n0;0;0;;\nMeshMaterialList {\n1;\n2;\n0,\n0;;\n{m}\n}\n}\n}\n"},
      {"material index outside the list", head + "Frame a {\nMesh a {\n1;\n0;0;0;;\n\n1;\n3;0,0,0;;\nMeshMaterialList {\n1;\n1;\n1;;\n{m}\n}\n}\n}\n"},
      {"normal index past the normals", head + "Frame a {\nMesh a {\n1;\n0;0;0;;\n\n1;\n3;0,0,0;;\nMeshNormals  {\n1;\n0;1;0;;\n\n1;\n3;0,0,1;;\n}\n}\n}\n"},
      {"texture coordinates for other vertices", head + "Frame a {\nMesh a {\n1;\n0;0;0;;\nMeshTextureCoords {\n2;\n0;0;,\n1;1;;\n}\n}\n}\n"},
      {"unterminated texture name", head + "Material m {\n1,1,1,1;;\n0;\n0,0,0;;\n0,0,0;;\nTextureFilename {\n\"wall.bmp;\n}\n}\n"},
      {"missing closing brace", head + "Frame a {\nFrame b {\n}\n"},
      {"rotation key with three values", head + "AnimationSet s {\nAnimation a {\n{a}\nAnimationKey {\n0;\n1;\n0; 3; 1,0,0;;;\n}\n}\n}\n"},
      {"unknown key type", head + "AnimationSet s {\nAnimation a {\n{a}\nAnimationKey {\n4;\n0;\n}\n}\n}\n"},
      {"two animation sets", head + "AnimationSet s {\n}\nAnimationSet t {\n}\n"},
      {"unknown template", head + "Frame a {\nSkinWeights {\n}\n}\n"},
      {"number that is not one", head + "Frame a {\nMesh a {\n1;\n0;x;0;;\n}\n}\n"},
  };
  // Every case must yield no object and a non-empty error.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Build(c.text, &error), nullptr) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(XScene, FramesNestedTooDeepAreRefused) {
  std::string text = "xof 0302txt 0032\n";
  // Opens kXMaxFrameNesting + 1 frames, one level deeper than the constant, and closes them all,
  // so only the depth is wrong.
  for (int i = 0; i <= kXMaxFrameNesting; ++i) text += "Frame f {\n";
  for (int i = 0; i <= kXMaxFrameNesting; ++i) text += "}\n";
  std::string error;
  EXPECT_EQ(Build(text, &error), nullptr);
  // The refusal must be the depth check, shown by "nested" in its message.
  EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

TEST(XScene, EveryTruncationIsRefusedOrComplete) {
  const std::string text = kSceneText;
  // Every prefix from the empty text up to one byte short of the whole. The empty prefix has no
  // signature and must fail.
  for (size_t length = 0; length < text.size(); ++length) {
    std::string cut = text.substr(0, length);
    std::string error;
    std::unique_ptr<KvxObject> object = Build(cut, &error);
    // A cut can only parse where it falls between top-level templates, so
    // what parses has every brace closed.
    if (object != nullptr) {
      // Any prefix that builds must have closed every brace it opened.
      EXPECT_EQ(std::count(cut.begin(), cut.end(), '{'), std::count(cut.begin(), cut.end(), '}')) << length;
    } else {
      EXPECT_FALSE(error.empty()) << length;
    }
  }
}

// Each test loads tazox.dll afresh and finds its three exports by name. A failed ASSERT in SetUp
// ends the test before its body runs.
class TazoxLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA("tazox.dll");
    ASSERT_NE(library_, nullptr);
    convert_ = reinterpret_cast<ConvertFn>(GetProcAddress(library_, kConvertExport));
    free_ = reinterpret_cast<FreeFn>(GetProcAddress(library_, kFreeExport));
    passCoreData_ = reinterpret_cast<PassCoreDataFn>(GetProcAddress(library_, kPassCoreDataExport));
    ASSERT_NE(convert_, nullptr);
    ASSERT_NE(free_, nullptr);
    ASSERT_NE(passCoreData_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after SetUp failed to load the library, so the handle may still be null.
    if (library_ != nullptr) FreeLibrary(library_);
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    std::string path = scratch_.Path(name);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the path is returned. Binary mode keeps "\n" from becoming "\r\n".
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  ScratchFolder scratch_{"tazox"};
  HMODULE library_ = nullptr;
  ConvertFn convert_ = nullptr;
  FreeFn free_ = nullptr;
  PassCoreDataFn passCoreData_ = nullptr;
};

TEST_F(TazoxLibrary, ConvertReturnsABlockTheReaderTakesBack) {
  std::string path = WriteText("scene.x", kSceneText);
  passCoreData_(nullptr);
  unsigned char* block = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(convert_(path.c_str(), &block, &size));
  ASSERT_NE(block, nullptr);
  // The converted block carries the tag "MAGICKVX" at byte offset 4.
  EXPECT_EQ(std::memcmp(block + 4, "MAGICKVX", 8), 0);
  KvxObject* object = nullptr;
  ASSERT_TRUE(ParseKvxBlock(block, size, &object));
  // The block goes back through the library's own free export.
  free_(block);
  ASSERT_NE(object->rootFrame, nullptr);
  EXPECT_STREQ(object->rootFrame->name, "Box");
  ASSERT_NE(object->rootFrame->mesh, nullptr);
  EXPECT_EQ(object->rootFrame->mesh->vertexCount, 3);
  EXPECT_STREQ(object->rootFrame->mesh->textures[0].name, "wall.bmp");
  ASSERT_NE(object->animationSet, nullptr);
  EXPECT_STREQ(object->animationSet->firstAnimation->name, "Box");
  // The object ParseKvxBlock created belongs to the caller.
  delete object;
  std::remove(path.c_str());
}

// Texts that end exactly where a page does: a small one read into the heap,
// and one of the size from which texts are mapped. Every cut of the scene,
// and the scene whole, must convert exactly when the same text parses from
// memory (with the small file's spaces: how many stand between the signature
// and the first template changes nothing), never reading past the file's end.
// The heap file takes every cut. The mapped one, whose every conversion reads
// a whole MiB, takes one cut of each way a text can end: its last byte, and
// whether and where the parse from memory stops (the error without its byte
// offset). The cuts differ only in the file's last bytes, so each rewrites
// only those. An empty file is refused.
TEST_F(TazoxLibrary, TextsEndingAtAPageEdgeAreReadWithinTheFile) {
  const std::string text = kSceneText;
  const std::string signature = "xof 0302txt 0032";
  // Only the bytes after the signature change from cut to cut.
  const size_t tailBytes = text.size() - signature.size();
  // The last tailBytes of a cut's file: spaces, then the cut's text after the signature.
  auto tail = [&](size_t length) {
    const std::string rest = text.substr(signature.size(), length - signature.size());
    // Pads the cut's text on the left with spaces up to tailBytes, so every cut gives the same
    // file size. A cut of just the signature gives tailBytes spaces.
    return std::string(tailBytes - rest.size(), ' ') + rest;
  };
  constexpr size_t kHeapFileBytes = 4096;
  // Builds the 4096-byte text once, holding the whole scene. The loop rewrites only its tail.
  std::string inMemory = signature + std::string(kHeapFileBytes - signature.size() - tailBytes, ' ') + tail(text.size());
  // Indexed by cut length: whether the cut parses from memory.
  std::vector<bool> parses(text.size() + 1);
  std::vector<size_t> heapCuts, mappedCuts;
  std::set<std::string> endings;
  // Runs from the whole scene down to the bare signature. length never goes below 16, so the
  // size_t count cannot wrap.
  for (size_t length = text.size(); length >= signature.size(); --length) {
    inMemory.replace(kHeapFileBytes - tailBytes, tailBytes, tail(length));
    std::string error;
    parses[length] = Build(inMemory, &error) != nullptr;
    heapCuts.push_back(length);
    // A cut's ending is its last byte plus either "parses" or the parse error.
    std::string ending = std::string(1, text[length - 1]) + (parses[length] ? "parses" : error);
    // Strips digits after the first character, so errors that differ only in byte offset count as
    // one ending, while a last byte that is a digit is kept.
    ending.erase(std::remove_if(ending.begin() + 1, ending.end(), [](char c) { return c >= '0' && c <= '9'; }),
                 ending.end());
    // Only the first cut found for each new ending joins the mapped file's cuts.
    if (endings.insert(ending).second) mappedCuts.push_back(length);
  }
  ASSERT_TRUE(parses[text.size()]);
  ASSERT_GT(mappedCuts.size(), size_t{100});  // the scene ends in many ways

  // The 4096-byte file takes every cut. The kXMappedTextBytes file takes one cut per ending.
  for (const auto& [fileSize, cuts] : {std::pair{kHeapFileBytes, heapCuts}, std::pair{kXMappedTextBytes, mappedCuts}}) {
    SCOPED_TRACE(fileSize);
    const std::string path =
        WriteText("page.x", signature + std::string(fileSize - signature.size() - tailBytes, ' ') + tail(text.size()));
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    for (size_t length : cuts) {
      // The tail starts tailBytes before the file's end.
      file.seekp(static_cast<std::streamoff>(fileSize - tailBytes));
      file << tail(length) << std::flush;
      ASSERT_TRUE(file.good());
      unsigned char* block = nullptr;
      uint32_t size = 0;
      const bool converts = convert_(path.c_str(), &block, &size);
      EXPECT_EQ(converts, parses[length]) << length;
      // Only a successful conversion hands back a block to free.
      if (converts) free_(block);
    }
    file.close();
    std::remove(path.c_str());
  }
  unsigned char* block = nullptr;
  uint32_t size = 0;
  const std::string path = WriteText("page.x", "");
  // An empty file must be refused and leave the block null.
  EXPECT_FALSE(convert_(path.c_str(), &block, &size));
  EXPECT_EQ(block, nullptr);
  std::remove(path.c_str());
}

TEST_F(TazoxLibrary, MissingOrBrokenFilesAreRefused) {
  unsigned char* block = nullptr;
  // Presetting size to 7 lets the end of the test show that failures leave it untouched.
  uint32_t size = 7;
  EXPECT_FALSE(convert_("/nonexistent/kvxtemp.x", &block, &size));
  // A frame that is opened and never closed.
  std::string path = WriteText("broken.x", "xof 0302txt 0032\nFrame a {\n");
  EXPECT_FALSE(convert_(path.c_str(), &block, &size));
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 7u);
  std::remove(path.c_str());
}

}  // namespace
