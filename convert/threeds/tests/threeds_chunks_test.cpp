// The chunk reader: loops, counting rules, small readers and broken files.
#include <gtest/gtest.h>

#include <string>

#include "threeds_conversion.h"
#include <threeds_chunk_builder.h>
#include "threeds_to_x.h"

namespace {

using namespace fixture;

// A minimal object: one mesh holding the single vertex (1, 2, 3), which the tests find in the text
// as 1;3;2 because the written coordinates swap the second and third.
Chunk PlainObject(const std::string& name) { return Object(name, {TriMesh({Vertices({{1, 2, 3}})})}); }

TEST(ThreedsChunks, FilesThatAreNotScenesAreRefusedWithoutOutput) {
  // Four refusals: an empty file, a lone byte, a header whose id is not the main chunk's, and an
  // editor chunk with no main chunk around it.
  const Bytes cases[] = {
      {},
      {0x4D},
      {'I', 'D', 'P', 'O', 6, 0, 0, 0},
      Chunk(0x3D3D).Encode(),
  };
  for (const Bytes& bytes : cases) {
    ConversionRun run = ConvertBytes(bytes);
    // Every case gives the refusal code and writes no target; the byte count in the message tells
    // which case failed.
    EXPECT_EQ(run.result, kThreedsToXNotAScene) << bytes.size() << " bytes";
    EXPECT_FALSE(run.targetWritten);
  }
}

TEST(ThreedsChunks, MissingSourceIsMinusFour) {
  // A path that cannot be opened gives its own code, distinct from the not-a-scene refusal, and
  // again no target.
  ConversionRun run = ConvertFile("/nonexistent/folder/scene.3ds");
  EXPECT_EQ(run.result, kThreedsToXCannotOpen);
  EXPECT_FALSE(run.targetWritten);
}

TEST(ThreedsChunks, UnlistedEditorChunksAreSteppedOverWordByWord) {
  // Two chunks with ids the reader has no entry for come before the object; the object's frame and
  // mesh must still appear whole after them.
  Bytes file = Scene({Editor({Chunk(0x0100).Float(1), Chunk(0x3D3E).Dword(3), PlainObject("box")})});
  EXPECT_TRUE(Contains(Body(ConvertBytes(file)), "Frame box {\nMesh box {\n1;\n1.000000;3.000000;2.000000;;\n"));
}

TEST(ThreedsChunks, ObjectNamesKeepElevenCharactersAndTheRestIsConsumed) {
  // The fourteen-character name is cut to its first eleven in both text and trace, and the
  // one-vertex mesh that follows is still read, so the rest of the name did not end up read as
  // chunks.
  ConversionRun run = ConvertBytes(Scene({Editor({PlainObject("Abcdefghijklmn")})}));
  std::string body = Body(run);
  EXPECT_TRUE(Contains(body, "Frame Abcdefghijk {\nMesh Abcdefghijk {\n1;\n")) << body;
  EXPECT_TRUE(Contains(run.trace, "     Found name : Abcdefghijk\n"));
}

TEST(ThreedsChunks, ChunkNamesKeep255CharactersAndTheNextChunkIsRead) {
  // Three hundred characters, past the 255 kept, so both the cut and the reading of the colour
  // chunk after the name are checked.
  const std::string longName(300, 'n');
  ConversionRun run = ConvertBytes(Scene({Editor({Chunk(0xAFFF)
                                                      .Add(Chunk(0xA000).Text(longName))
                                                      .Add(Chunk(0xA020).Add(Color24(0, 0, 255)))})}));
  std::string body = Body(run);
  EXPECT_TRUE(Contains(body, "Material " + std::string(255, 'n') + " {\n0.000000,0.000000,1.000000,1.000000;;\n"))
      << body;
}

TEST(ThreedsChunks, BlanksInNamesBecomeUnderscores) {
  // The blank is replaced in the written name and in the trace alike.
  ConversionRun run = ConvertBytes(Scene({Editor({PlainObject("my box")})}));
  EXPECT_TRUE(Contains(Body(run), "Frame my_box {"));
  EXPECT_TRUE(Contains(run.trace, "     Found name : my_box\n"));
}

TEST(ThreedsChunks, EmptyObjectNameIsDefaultName) {
  // An empty name is written as Default_name and traced as a dummy object.
  ConversionRun run = ConvertBytes(Scene({Editor({PlainObject("")})}));
  EXPECT_TRUE(Contains(Body(run), "Frame Default_name {"));
  EXPECT_TRUE(Contains(run.trace, ">>>>* Dummy Object found\n"));
}

TEST(ThreedsChunks, ColourComesFromTheFirstColourSubChunk) {
  // The colour chunk holds a 24-bit green colour first and a 0x0012 chunk of red after it; the
  // material comes out green, so only the first is used.
  Bytes file = Scene({Editor({Chunk(0xAFFF)
                                  .Add(Chunk(0xA000).Text("m"))
                                  .Add(Chunk(0xA020).Add(Color24(0, 255, 0)).Add(Chunk(0x0012).Byte(255).Byte(0).Byte(0)))})});
  ConversionRun run = ConvertBytes(file);
  EXPECT_TRUE(Contains(Body(run), "Material m {\n0.000000,1.000000,0.000000,1.000000;;\n"));
  EXPECT_TRUE(Contains(run.trace, ">>>> Found Color def (24bit) chunk id of 11\n"));
  EXPECT_TRUE(Contains(run.trace, "     Found Color (24bit) def of: R:0,G:255,B:0\n"));
}

TEST(ThreedsChunks, LastOfSixtySubChunksIsRead) {
  // Fifty-nine skipped chunks and then a material as the sixtieth; the material showing up, with
  // its empty name, proves the loop ran to the last sub-chunk.
  Chunk editor(0x3D3D);
  for (int i = 0; i < 59; ++i) editor.Add(Chunk(0x1100).Dword(0));
  editor.Add(Chunk(0xAFFF));
  std::string body = Body(ConvertBytes(Scene({editor})));
  EXPECT_TRUE(Contains(body, "Material  {")) << body;
}

TEST(ThreedsChunks, ViewportTraceNamesItsType) {
  struct Case {
    uint16_t type;
    const char* line;
  };
  // The type word picks the label: 0xFFFF and 0 both trace as Camera with id 8, 1 as Top, 10 as
  // Disabled, and the unlisted 42 as Unknown with its own number.
  const Case cases[] = {{0xFFFF, "Reading [Camera] information with id:8\n"},
                        {0, "Reading [Camera] information with id:8\n"},
                        {1, "Reading [Top] information with id:1\n"},
                        {10, "Reading [Disabled] information with id:10\n"},
                        {42, "Reading [Unknown] information with id:42\n"}};
  for (const Case& c : cases) {
    Chunk data(0x7020);
    // Seven words, the last of them the viewport type.
    data.Word(3).Word(0).Word(0).Word(0).Word(0).Word(0).Word(c.type);
    // Only the two camera types get twelve more words and an empty name after them.
    if (c.type == 0 || c.type == 0xFFFF) {
      for (int i = 0; i < 12; ++i) data.Word(0);
      data.Text("");
    }
    ConversionRun run = ConvertBytes(Scene({Editor({Chunk(0x7001).Add(data)})}));
    EXPECT_TRUE(Contains(run.trace, c.line)) << run.trace;
    // Each case also traces the snap line.
    EXPECT_TRUE(Contains(run.trace, "<Snap> active in viewport\n"));
  }
}

TEST(ThreedsChunks, CameraWithExtraChunksSaysSo) {
  Chunk camera(0x4700);
  // Eight floats for the camera itself, then two sub-chunks; the trace names both, and the
  // object's text is an empty frame because a camera gives no mesh.
  camera.Floats({0, 0, 0, 1, 1, 1, 0.5f, 50}).Add(Chunk(0x4710).Floats({1, 2})).Add(Chunk(0x4720).Floats({3, 4}));
  ConversionRun run = ConvertBytes(Scene({Editor({Object("cam", {camera})})}));
  EXPECT_TRUE(Contains(run.trace, "     **** found extra cam chunks ****\n     **** Found cam 1 type ch ****\n"
                                  "     **** Found cam 2 type ch ****\n"))
      << run.trace;
  EXPECT_EQ(Body(run), "Frame cam {\n}\n");
}

TEST(ThreedsChunks, SpotlightTrace) {
  Chunk light(0x4600);
  // Position, then a spotlight sub-chunk of five floats (target x, y, z, hotspot, falloff) and a
  // 0x4620 chunk holding one zero byte; the trace spells out each value and reports the light as
  // off.
  light.Floats({0, 0, 0}).Add(Chunk(0x4610).Floats({1, 2, 3, 4, 5})).Add(Chunk(0x4620).Byte(0));
  ConversionRun run = ConvertBytes(Scene({Editor({Object("l", {light})})}));
  EXPECT_TRUE(Contains(run.trace, ">>>>> Light is SpotLight: 1202\n"
                                  "      The target of the spot is at: X: 1.00 Y: 2.00 Y: 3.00\n"
                                  "      The hotspot of this light is :  4.00\n"
                                  "      The falloff of this light is :  5.00\n"));
  EXPECT_TRUE(Contains(run.trace, "      Light is off\n"));
}

// Broken lengths never make the reader loop forever or read past a chunk;
// what the chunks before them held is still written.
TEST(ThreedsChunks, BrokenLengthsEndTheLoopThatHoldsThem) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // Each case puts a plain object before the broken chunk: lengths 0 and 3 are shorter than a
  // six-byte chunk header, 0x7FFFFFFF runs past the editor, 0xFFFFFFFF past the file, and the last
  // gives a skipped id a zero length.
  const Case cases[] = {
      {"sub-chunk of length 0", Scene({Editor({PlainObject("a"), Chunk(0x4000).Length(0)})})},
      {"sub-chunk of length 3", Scene({Editor({PlainObject("a"), Chunk(0xAFFF).Length(3)})})},
      {"sub-chunk longer than the editor", Scene({Editor({PlainObject("a"), Chunk(0xAFFF).Length(0x7FFFFFFF)})})},
      {"main chunk longer than the file", Chunk(0x4D4D).Add(Editor({PlainObject("a")})).Length(0xFFFFFFFF).Encode()},
      {"skipped chunk of length 0", Scene({Editor({PlainObject("a"), Chunk(0x1100).Length(0)})})},
  };
  for (const Case& c : cases) {
    ConversionRun run = ConvertBytes(c.file);
    // The object read before the broken chunk must still be written.
    EXPECT_TRUE(Contains(Body(run), "Frame a {\nMesh a {\n")) << c.what;
  }
}

TEST(ThreedsChunks, CountsBeyondTheChunkAreCut) {
  // Vertex count 1000 with data for two vertices.
  Chunk vertices(0x4110);
  // The count claims 1000 vertices but only six floats follow, so two vertices are written.
  vertices.Word(1000).Floats({1, 2, 3, 4, 5, 6});
  Chunk faces(0x4120);
  // Five hundred faces are claimed, but only one face record follows: indices 0, 1, 1 and a flags
  // word.
  faces.Word(500).Word(0).Word(1).Word(1).Word(0);
  Chunk mapping(0x4140);
  // Sixty thousand coordinates are claimed and one pair is present; the text shows two entries,
  // the second written as zeros, each with v negated.
  mapping.Word(60000).Floats({0.5f, 0.5f});
  ConversionRun run = ConvertBytes(Scene({Editor({Object("o", {TriMesh({vertices, faces, mapping})})})}));
  std::string body = Body(run);
  EXPECT_TRUE(Contains(body, "Mesh o {\n2;\n1.000000;3.000000;2.000000;,\n4.000000;6.000000;5.000000;;\n\n1;\n"
                             "3;0,1,1;;\n"))
      << body;
  EXPECT_TRUE(Contains(body, "MeshTextureCoords {\n2;\n0.500000;-0.500000;,\n0.000000;-0.000000;;\n")) << body;
  // The trace still reports the count as claimed, not as cut.
  EXPECT_TRUE(Contains(run.trace, "      Found (1000) number of vertices\n"));
}

TEST(ThreedsChunks, NestedKeyframerSegmentsDoNotExhaustTheStack) {
  Chunk inner(0xB008);
  // Five thousand levels of nested 0xB008 chunks inside a 0xB000 chunk of the object; the mesh
  // chunk after them must still be read.
  for (int i = 0; i < 5000; ++i) inner = Chunk(0xB008).Add(inner);
  Chunk object = Object("o", {Chunk(0xB000).Add(inner), TriMesh({Vertices({{0, 0, 0}})})});
  EXPECT_TRUE(Contains(Body(ConvertBytes(Scene({Editor({object})}))), "Mesh o {"));
}

// Every cut of a real scene ends cleanly: a refusal, or text of what it held.
TEST(ThreedsChunks, EveryTruncationOfASceneEndsCleanly) {
  // A material, a mesh with faces, mapping and local axes, a camera and a keyframer node with
  // tracks, so the cuts fall inside every kind of chunk.
  Bytes file = Scene({
      Editor({Chunk(0xAFFF).Add(Chunk(0xA000).Text("m")).Add(Percent(20)),
              Object("a", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                    Faces({{0, 1, 2}}).Add(FaceMaterial("m", 1)), Mapping({{0, 0}, {1, 1}}),
                                    LocalAxes({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3})})}),
              Object("cam", {Chunk(0x4700).Floats({0, 0, 0, 1, 1, 1, 0, 35})})}),
      Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), Pivot(1, 1, 1), VectorTrack(0xB020, {{0, 1, 2, 3}, {5, 1, 1, 1}}),
                             RotationTrack({{0, 1, 0, 0, 1}})})}),
  });
  // Every prefix, from the empty file up to the whole file.
  for (size_t length = 0; length <= file.size(); ++length) {
    Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    ConversionRun run = ConvertBytes(cut);
    // Below two bytes not even the chunk id is there and the file is refused; from two bytes on,
    // every prefix is accepted and its text starts with the header.
    if (length < 2) {
      EXPECT_EQ(run.result, kThreedsToXNotAScene) << length;
    } else {
      EXPECT_EQ(run.result, 0) << length;
      EXPECT_EQ(run.text.compare(0, std::string(kXHeader).size(), kXHeader), 0) << length;
    }
  }
}

TEST(ThreedsChunks, FlippedBytesEndCleanly) {
  Bytes file = Scene({
      Editor({Object("a", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), Faces({{0, 1, 2}}),
                                    Mapping({{0, 0}, {1, 1}, {0, 1}})})})}),
      Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), RotationTrack({{0, 1, 0, 0, 1}, {3, 1, 1, 0, 0}})})}),
  });
  for (size_t at = 0; at < file.size(); ++at) {
    // Each byte in turn is set to 0, 0xFF and 0x7F, so zeroed, all-ones and
    // largest-positive-signed values land in lengths, counts and ids.
    for (unsigned char value : {0x00, 0xFF, 0x7F}) {
      Bytes flipped = file;
      flipped[at] = value;
      ConversionRun run = ConvertBytes(flipped);
      // Only success or the not-a-scene refusal may come back, whatever byte was changed.
      EXPECT_TRUE(run.result == 0 || run.result == kThreedsToXNotAScene) << at;
    }
  }
}

}  // namespace
