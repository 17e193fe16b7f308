// Editor objects and materials as .x text.
#include <gtest/gtest.h>

#include <string>

#include "threeds_conversion.h"
#include <threeds_chunk_builder.h>

namespace {

using namespace fixture;

// The 0xA020 colour (255, 0, 0) becomes 1.0, 0, 0 with alpha 1, the percent chunk's 30 becomes the
// power line, and the float colour the specular line; the texture block's file name is written as
// TextureFilename.
Chunk RedMaterial() {
  return Chunk(0xAFFF)
      .Add(Chunk(0xA000).Text("Red"))
      .Add(Chunk(0xA010).Add(Color24(9, 9, 9)))  // ambient: not written
      .Add(Chunk(0xA020).Add(Color24(255, 0, 0)))
      .Add(Chunk(0xA030).Add(ColorFloat(1, 1, 1)))
      .Add(Percent(30))
      .Add(Chunk(0xA200).Add(Chunk(0x0030).Word(100)).Add(Chunk(0xA300).Text("wall.bmp")));
}

TEST(ThreedsScene, SmallSceneIsWrittenByteForByte) {
  // Besides the parts that reach the text, the file holds chunks 0x0002, 0x3D3E, 0x4150, 0xB008
  // and a node id that leave nothing in it.
  Bytes file = Scene({
      Chunk(0x0002).Dword(3),
      Editor({
          Chunk(0x3D3E).Dword(3),
          RedMaterial(),
          Object("Box", {TriMesh({
                            Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                            Faces({{0, 1, 2}}).Add(FaceMaterial("Red", 1)).Add(Chunk(0x4150).Dword(1)),
                            Mapping({{0, 0}, {1, 0}, {0, 1}}),
                        })}),
      }),
      Keyframer({
          Chunk(0xB008).Dword(0).Dword(100),
          ObjectNode({
              NodeHeader("Box", 0xFFFF),
              Pivot(0, 0, 0),
              VectorTrack(0xB020, {{0, 1, 2, 3}}),
              RotationTrack({{0, 1.5707964f, 1, 0, 0}}),
              VectorTrack(0xB022, {{0, 1, 1, 1}}),
              Chunk(0xB030).Word(0),
          }),
      }),
  });
  ConversionRun run = ConvertBytes(file);
  // Vertex (0, 1, 0) becomes (0, 0, 1) by the y and z swap, face 0, 1, 2 becomes 0, 2, 1, the
  // normal points along output y, and mapping v is negated. The 90-degree turn about file x gives
  // w 0.707107 and x −0.707107; the (1, 1, 1) scale key is dropped and position (1, 2, 3) becomes
  // 1, 3, 2.
  EXPECT_EQ(Body(run),
            "Material Red {\n"
            "1.000000,0.000000,0.000000,1.000000;;\n"
            "30.000000;\n"
            "1.000000,1.000000,1.000000;;\n"
            "0.000000,0.000000,0.000000;;\n"
            "TextureFilename {\n"
            "\"wall.bmp\";\n"
            "}\n"
            "}\n"
            "Frame Box {\n"
            "Mesh Box {\n"
            "3;\n"
            "0.000000;0.000000;0.000000;,\n"
            "1.000000;0.000000;0.000000;,\n"
            "0.000000;0.000000;1.000000;;\n"
            "\n"
            "1;\n"
            "3;0,2,1;;\n"
            "MeshMaterialList {\n"
            "1;\n"
            "1;\n"
            "0;;\n"
            "{Red}\n"
            "}\n"
            "MeshNormals  {\n"
            "3;\n"
            "0.000000;1.000000;0.000000;,\n"
            "0.000000;1.000000;0.000000;,\n"
            "0.000000;1.000000;0.000000;;\n"
            "\n"
            "1;\n"
            "3;0,1,2;;\n"
            "}\n"
            "MeshTextureCoords {\n"
            "3;\n"
            "0.000000;-0.000000;,\n"
            "1.000000;-0.000000;,\n"
            "0.000000;-1.000000;;\n"
            "}\n"
            "}\n"
            "}\n"
            "AnimationSet x3ds_animset_0 {\n"
            "Animation x3ds_anim_0 {\n"
            "{Box}\n"
            "AnimationKey {\n"
            "0;\n"
            "1;\n"
            "0; 4; 0.707107, -0.707107, -0.000000, -0.000000;;;\n"
            "}\n"
            "AnimationKey {\n"
            "2;\n"
            "1;\n"
            "0; 3; 1.000000, 3.000000, 2.000000;;;\n"
            "}\n"
            "}\n"
            "}\n");
  // Both passes trace the whole file.
  const std::string mainLine = "> Found Main chunk id of 4D4D\n";
  // The main chunk's line must appear twice, once per pass, so the second search starts just after
  // the first match.
  size_t first = run.trace.find(mainLine);
  ASSERT_NE(first, std::string::npos) << run.trace;
  EXPECT_NE(run.trace.find(mainLine, first + 1), std::string::npos);
  // The trace names each chunk it enters, its depth shown by the count of > marks.
  EXPECT_TRUE(Contains(run.trace, ">> Found *Editor* chunk id of 3D3D\n"));
  EXPECT_TRUE(Contains(run.trace, ">>> Found Materials chunk id of AFFF\n"));
  EXPECT_TRUE(Contains(run.trace, ">>> Found Object chunk id of 4000\n"));
  EXPECT_TRUE(Contains(run.trace, "     Found name : Box\n"));
  EXPECT_TRUE(Contains(run.trace, "      Found (3) number of vertices\n"));
  EXPECT_TRUE(Contains(run.trace, "Found name : wall.bmp\n"));
  EXPECT_TRUE(Contains(run.trace, ">> Found *Keyframer* chunk id of B000\n"));
}

TEST(ThreedsScene, AxesAreExchangedAndFacesRewound) {
  // Each point (x, y, z) is written as (x, z, y) and face 0, 1, 2 as 0, 2, 1; the diagonal's
  // 0.577350 is 1/√3 on each axis.
  ConversionRun run = ConvertBytes(Scene({Editor({Object(
      "obj", {TriMesh({Vertices({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), Faces({{0, 1, 2}})})})})}));
  std::string body = Body(run);
  EXPECT_TRUE(Contains(body, "3;\n1.000000;3.000000;2.000000;,\n4.000000;6.000000;5.000000;,\n"
                             "7.000000;9.000000;8.000000;;\n\n1;\n3;0,2,1;;\n"))
      << body;
  // The three points lie on one line: each corner gets the unit diagonal.
  EXPECT_TRUE(Contains(body, "MeshNormals  {\n3;\n0.577350;0.577350;0.577350;,\n0.577350;0.577350;0.577350;,\n"
                             "0.577350;0.577350;0.577350;;\n"))
      << body;
  // No local axes: no transform matrix.
  EXPECT_FALSE(Contains(body, "FrameTransformMatrix"));
}

TEST(ThreedsScene, MeshNamesNeverStartWithANumber) {
  struct Case {
    const char* object;
    const char* frame;
    const char* mesh;
  };
  // 12box gets an x in front of its Mesh name, while 0box, box and -3box keep theirs; every Frame
  // keeps the object's name as it is.
  const Case cases[] = {{"12box", "Frame 12box {", "Mesh x12box {"},
                        {"0box", "Frame 0box {", "Mesh 0box {"},
                        {"box", "Frame box {", "Mesh box {"},
                        {"-3box", "Frame -3box {", "Mesh -3box {"}};
  for (const Case& c : cases) {
    std::string body = Body(ConvertBytes(Scene({Editor({Object(c.object, {TriMesh({Vertices({{0, 0, 0}})})})})})));
    EXPECT_TRUE(Contains(body, c.frame)) << body;
    EXPECT_TRUE(Contains(body, c.mesh)) << body;
  }
}

TEST(ThreedsScene, LastFaceMaterialNamesTheMeshMaterial) {
  // Both material chunks claim the faces; only the later, B, reaches the material list, and both
  // faces take index 0.
  std::string body = Body(ConvertBytes(Scene({Editor({Object(
      "o", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                     Faces({{0, 1, 2}, {0, 2, 1}}).Add(FaceMaterial("A", 1)).Add(FaceMaterial("B", 1))})})})})));
  EXPECT_TRUE(Contains(body, "MeshMaterialList {\n1;\n2;\n0,\n0;;\n{B}\n}\n")) << body;
  EXPECT_FALSE(Contains(body, "{A}"));
}

TEST(ThreedsScene, LocalAxesGiveTheFrameMatrixAndMoveVertices) {
  // Identity axes with origin (10, 20, 30): the matrix's last row is the origin with y and z
  // swapped, 10, 30, 20, and the vertices are moved by the origin, so (11, 20, 30) becomes (1, 0,
  // 0).
  std::string body = Body(ConvertBytes(Scene({Editor({Object(
      "o", {TriMesh({Vertices({{10, 20, 30}, {11, 20, 30}}),
                     LocalAxes({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30})})})})})));
  EXPECT_TRUE(Contains(body, "FrameTransformMatrix {\n1.000000,0.000000,0.000000,0.000000,\n"
                             "0.000000,1.000000,0.000000,0.000000,\n0.000000,0.000000,1.000000,0.000000,\n"
                             "10.000000,30.000000,20.000000,1.000000;;\n}\nMesh o {\n"))
      << body;
  EXPECT_TRUE(Contains(body, "2;\n0.000000;0.000000;0.000000;,\n1.000000;0.000000;0.000000;;\n")) << body;
}

TEST(ThreedsScene, PivotIsSubtractedFromVertices) {
  // Vertex (5, 6, 7) in output axes is (5, 7, 6); less the pivot it gives (4, 4, 4).
  std::string body = Body(ConvertBytes(Scene({
      Editor({Object("o", {TriMesh({Vertices({{5, 6, 7}})})})}),
      Keyframer({ObjectNode({NodeHeader("o", 0xFFFF), Pivot(1, 2, 3)})}),
  })));
  // Pivot (1, 2, 3) in file axes is (1, 3, 2) in output axes.
  EXPECT_TRUE(Contains(body, "1;\n4.000000;4.000000;4.000000;;\n")) << body;
}

TEST(ThreedsScene, LightAndCameraObjectsGiveEmptyFrames) {
  // Light and camera objects write only an empty Frame; their data shows in the trace alone,
  // coordinates to two places and the lens in millimetres.
  ConversionRun run = ConvertBytes(Scene({Editor({
      Object("Lamp", {Chunk(0x4600).Floats({1, 2, 3}).Add(Chunk(0x4620).Byte(1))}),
      Object("Cam", {Chunk(0x4700).Floats({1, 2, 3, 4, 5, 6, 0, 35})}),
  })}));
  EXPECT_EQ(Body(run), "Frame Lamp {\n}\nFrame Cam {\n}\n");
  EXPECT_TRUE(Contains(run.trace, ">>>> Found Light chunk id of 4600\n"));
  EXPECT_TRUE(Contains(run.trace, "     Found light at coordinates: X:  1.00, Y:  2.00,Z:  3.00\n"));
  EXPECT_TRUE(Contains(run.trace, ">>>>> Light is (on/off) chunk: 4620\n      Light is on\n"));
  EXPECT_TRUE(Contains(run.trace, "     Lens in used camera is: 35.0000mm\n"));
  EXPECT_FALSE(Contains(run.trace, "extra cam chunks"));
}

TEST(ThreedsScene, MaterialWithoutSubChunksIsStillWrittenWhole) {
  // A bare 0xAFFF chunk still gives a full Material block: empty name, zero colours and power,
  // alpha 1 and an empty texture name.
  std::string body = Body(ConvertBytes(Scene({Editor({Chunk(0xAFFF)})})));
  EXPECT_EQ(body,
            "Material  {\n0.000000,0.000000,0.000000,1.000000;;\n0.000000;\n0.000000,0.000000,0.000000;;\n"
            "0.000000,0.000000,0.000000;;\nTextureFilename {\n\"\";\n}\n}\n");
}

TEST(ThreedsScene, TextureMapWithoutFileNameLeavesTheNameEmpty) {
  // The texture map holds only its percent chunk, so TextureFilename is written with an empty
  // string rather than left out.
  std::string body = Body(ConvertBytes(Scene({Editor({Chunk(0xAFFF)
                                                          .Add(Chunk(0xA000).Text("Mat"))
                                                          .Add(Chunk(0xA200).Add(Chunk(0x0030).Word(50)))})})));
  EXPECT_TRUE(Contains(body, "Material Mat {")) << body;
  EXPECT_TRUE(Contains(body, "TextureFilename {\n\"\";\n}\n")) << body;
}

TEST(ThreedsScene, NamesFromTheFileStayInsideTheirToken) {
  // Spaces, braces, semicolons and quotes become underscores, and the texture path keeps only what
  // follows its last backslash: "M {x};" gives M__x__, the path win_x_.bmp, and the face material
  // reference takes the same cleaned name.
  std::string body = Body(ConvertBytes(Scene({Editor({
      Chunk(0xAFFF)
          .Add(Chunk(0xA000).Text("M {x};"))
          .Add(Chunk(0xA200).Add(Chunk(0xA300).Text("..\\..\\win\"x\".bmp"))),
      Object("a}b", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                              Faces({{0, 1, 2}}).Add(FaceMaterial("M {x};", 1))})}),
  })})));
  EXPECT_TRUE(Contains(body, "Material M__x__ {\n")) << body;
  EXPECT_TRUE(Contains(body, "\"win_x_.bmp\";")) << body;
  EXPECT_TRUE(Contains(body, "Frame a_b {\nMesh a_b {\n")) << body;
  EXPECT_TRUE(Contains(body, "{M__x__}\n")) << body;
}

TEST(ThreedsScene, MappingPairsArePaddedOrCutToTheVertexCount) {
  // Two vertices and one pair: the missing pair is written as (0, 0), its v shown as −0.000000;
  // with one vertex and two pairs, the extra pair is cut.
  std::string fewer = Body(ConvertBytes(Scene({Editor({Object(
      "o", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}}), Mapping({{0.5f, 0.25f}})})})})})));
  EXPECT_TRUE(Contains(fewer, "MeshTextureCoords {\n2;\n0.500000;-0.250000;,\n0.000000;-0.000000;;\n}\n")) << fewer;
  std::string more = Body(ConvertBytes(Scene({Editor({Object(
      "o", {TriMesh({Vertices({{0, 0, 0}}), Mapping({{0.5f, 0.25f}, {1, 1}})})})})})));
  EXPECT_TRUE(Contains(more, "MeshTextureCoords {\n1;\n0.500000;-0.250000;;\n}\n")) << more;
}

TEST(ThreedsScene, FacesOutsideTheVerticesAreDropped) {
  // Face (0, 1, 9) names vertex 9 of three, so only face (0, 1, 2) is written, and the normals
  // still count three.
  std::string body = Body(ConvertBytes(Scene({Editor({Object(
      "o", {TriMesh({Faces({{0, 1, 2}, {0, 1, 9}}), Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})})})})})));
  // The face list came first; faces are checked once the mesh is read.
  EXPECT_TRUE(Contains(body, "\n1;\n3;0,2,1;;\n")) << body;
  EXPECT_TRUE(Contains(body, "MeshNormals  {\n3;\n")) << body;
}

TEST(ThreedsScene, MeshWithoutVerticesWritesNoMesh) {
  // Faces with no vertices give an object whose Frame holds nothing.
  std::string body = Body(ConvertBytes(Scene({Editor({Object("o", {TriMesh({Faces({{0, 1, 2}})})})})})));
  EXPECT_EQ(body, "Frame o {\n}\n");
}

// A Frame holds one Mesh: of the object's mesh chunks, the first that has
// vertices is written, the later ones not.
TEST(ThreedsScene, ObjectWithSeveralMeshChunksWritesOneMesh) {
  const Chunk empty = TriMesh({Faces({{0, 1, 2}})});
  const Chunk first = TriMesh({Vertices({{1, 0, 0}})});
  const Chunk second = TriMesh({Vertices({{2, 0, 0}})});
  const std::string firstMesh = "Frame o {\nMesh o {\n1;\n1.000000;0.000000;0.000000;;\n}\n}\n";
  // Both objects write the mesh of vertex (1, 0, 0); the second chunk's (2, 0, 0) never shows.
  EXPECT_EQ(Body(ConvertBytes(Scene({Editor({Object("o", {first, second})})}))), firstMesh);
  EXPECT_EQ(Body(ConvertBytes(Scene({Editor({Object("o", {empty, first, second})})}))), firstMesh)
      << "a mesh chunk without vertices writes nothing and leaves the place to the next";
}

TEST(ThreedsScene, MeshWithoutFacesHasNoNormals) {
  // With a vertex but no faces the Mesh has only its vertex list: no face list, normals or
  // material list.
  std::string body = Body(ConvertBytes(Scene({Editor({Object("o", {TriMesh({Vertices({{0, 0, 0}})})})})})));
  EXPECT_EQ(body, "Frame o {\nMesh o {\n1;\n0.000000;0.000000;0.000000;;\n}\n}\n");
}

}  // namespace
