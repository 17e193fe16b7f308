// The keyframer: the frame hierarchy from node parents, and the animation set.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "threeds_conversion.h"
#include "threeds_deep_scenes.h"
#include <threeds_chunk_builder.h>
#include "threeds_reader_state.h"
#include "threeds_to_x.h"
#include "x_frame_reading.h"

namespace {

using namespace fixture;

// The AnimationSet text, or empty.
std::string AnimationSet(const ConversionRun& run) {
  // Everything from the first "AnimationSet " to the end of the text, so a check on it also sees
  // whatever follows the set; a run without a keyframer gives the empty string.
  size_t at = run.text.find("AnimationSet ");
  return at == std::string::npos ? "" : run.text.substr(at);
}

// An object with no sub-chunks writes only an empty Frame, which keeps the nesting checks free of
// mesh text.
Chunk EmptyObject(const std::string& name) { return Object(name, {}); }

TEST(ThreedsKeyframer, ParentsNestTheFrames) {
  // No node carries an id chunk, so ids follow file order: B's parent 0 is A, while 0xFFFF marks A
  // and C as having no parent.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("A"), EmptyObject("B"), EmptyObject("C")}),
      Keyframer({ObjectNode({NodeHeader("A", 0xFFFF)}), ObjectNode({NodeHeader("B", 0)}),
                 ObjectNode({NodeHeader("C", 0xFFFF)})}),
  }));
  // Cutting at "AnimationSet" keeps only the Frames; if that word were absent, find would give
  // npos and substr would keep the whole body.
  EXPECT_EQ(Body(run).substr(0, Body(run).find("AnimationSet")),
            "Frame A {\nFrame B {\n}\n}\nFrame C {\n}\n");
}

TEST(ThreedsKeyframer, DeeperChainsCloseToTheParentsLevel) {
  // A > B > C, then D under A, then E at top level.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("A"), EmptyObject("B"), EmptyObject("C"), EmptyObject("D"), EmptyObject("E")}),
      Keyframer({ObjectNode({NodeHeader("A", 0xFFFF)}), ObjectNode({NodeHeader("B", 0)}),
                 ObjectNode({NodeHeader("C", 1)}), ObjectNode({NodeHeader("D", 0)}),
                 ObjectNode({NodeHeader("E", 0xFFFF)})}),
  }));
  std::string body = Body(run);
  // D's parent 0 is A, so C's and B's Frames close before D opens, still inside A; E's 0xFFFF then
  // closes A as well.
  EXPECT_EQ(body.substr(0, body.find("AnimationSet")),
            "Frame A {\nFrame B {\nFrame C {\n}\n}\nFrame D {\n}\n}\nFrame E {\n}\n");
}

// The 0xB030 chunk gives a node an explicit id, which other nodes' parent numbers then refer to
// instead of the node's place in the file.
Chunk NodeId(uint16_t id) { return Chunk(0xB030).Word(id); }

// Builds a keyframer node of any chunk id from its sub-chunks; the tests below pass 0xB003 and
// 0xB004 for a camera's node and its target's node.
Chunk NodeOfKind(uint16_t kind, std::initializer_list<Chunk> subs) {
  Chunk chunk(kind);
  for (const Chunk& sub : subs) chunk.Add(sub);
  return chunk;
}

// The body up to the AnimationSet, that is, the Frames and their meshes alone.
std::string Frames(const ConversionRun& run) {
  std::string body = Body(run);
  return body.substr(0, body.find("AnimationSet"));
}

// Parent numbers are node ids, which cameras, their targets and dummies take
// as well; a dummy's children go to the dummy's own parent.
TEST(ThreedsKeyframer, CameraAndDummyParentsFollowNodeIds) {
  // Node ids run 10 to 15: Box02 names the camera's id 11 and opens inside Camera01; Box03 names
  // the dummy's id 14, and since a dummy's children go to the dummy's parent, it lands under 11 as
  // well.
  ConversionRun run = ConvertBytes(Scene({
      Editor({Object("Box01", {TriMesh({Vertices({{0, 0, 0}})})}), Object("Camera01", {Chunk(0x4700).Floats({1, 2, 3, 4, 5, 6, 0, 35})}),
              EmptyObject("Box02"), EmptyObject("Box03")}),
      Keyframer({
          ObjectNode({NodeId(10), NodeHeader("Box01", 0xFFFF)}),
          NodeOfKind(0xB003, {NodeId(11), NodeHeader("Camera01", 0xFFFF), VectorTrack(0xB020, {{0, 1, 2, 3}})}),
          ObjectNode({NodeHeader("Box02", 11), NodeId(12), Pivot(1, 1, 1)}),
          NodeOfKind(0xB004, {NodeId(13), NodeHeader("Camera01", 0xFFFF)}),
          ObjectNode({NodeId(14), NodeHeader("$$$DUMMY", 11), Chunk(0xB011).Text("Group"), Pivot(7, 7, 7)}),
          ObjectNode({NodeId(15), NodeHeader("Box03", 14), VectorTrack(0xB020, {{0, 1, 1, 1}})}),
      }),
  }));
  // Box01's node has no parent, so its Frame closes before Camera01 opens; Box02 and Box03 have no
  // meshes and give empty Frames side by side inside the camera's.
  EXPECT_EQ(Frames(run),
            "Frame Box01 {\nMesh Box01 {\n1;\n0.000000;0.000000;0.000000;;\n}\n}\n"
            "Frame Camera01 {\nFrame Box02 {\n}\nFrame Box03 {\n}\n}\n");
  // Only object nodes are animated; the camera's keys stay unused.
  std::string set = AnimationSet(run);
  // Box01's node holds no track, yet it still gets an Animation naming it, with no keys inside.
  EXPECT_TRUE(Contains(set, "Animation x3ds_anim_0 {\n{Box01}\n}\n")) << set;
  EXPECT_TRUE(Contains(set, "{Box03}")) << set;
  EXPECT_FALSE(Contains(set, "Camera01")) << set;
}

// Without node id chunks a node's id is its place among all nodes.
TEST(ThreedsKeyframer, NodesWithoutIdsCountInFileOrder) {
  // The dummy comes first and takes number 0 though it writes no Frame; B names it and so goes to
  // the dummy's parent, top level. C names number 1, A, yet is expected at top level after B, by
  // which time A's Frame has closed.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("A"), EmptyObject("B"), EmptyObject("C")}),
      Keyframer({ObjectNode({NodeHeader("$$$DUMMY", 0xFFFF)}), ObjectNode({NodeHeader("A", 0xFFFF)}),
                 ObjectNode({NodeHeader("B", 0)}), ObjectNode({NodeHeader("C", 1)})}),
  }));
  EXPECT_EQ(Frames(run), "Frame A {\n}\nFrame B {\n}\nFrame C {\n}\n");
  // A names the dummy and B names 1: A goes to top level and B nests inside it, which shows the
  // dummy holds number 0 and A number 1.
  ConversionRun nested = ConvertBytes(Scene({
      Editor({EmptyObject("A"), EmptyObject("B")}),
      Keyframer({ObjectNode({NodeHeader("$$$DUMMY", 0xFFFF)}), ObjectNode({NodeHeader("A", 0)}),
                 ObjectNode({NodeHeader("B", 1)})}),
  }));
  EXPECT_EQ(Frames(nested), "Frame A {\nFrame B {\n}\n}\n");
}

// A camera with a target, after a box: neither is the other's child.
TEST(ThreedsKeyframer, CameraAfterAnObjectIsNotItsChild) {
  // The camera takes id 1 and its target id 2, after the box's id 0; with 0xFFFF as every parent,
  // both Frames stay at top level.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("Box01"), Object("Camera01", {Chunk(0x4700).Floats({1, 2, 3, 4, 5, 6, 0, 35})})}),
      Keyframer({ObjectNode({NodeId(0), NodeHeader("Box01", 0xFFFF)}),
                 NodeOfKind(0xB003, {NodeId(1), NodeHeader("Camera01", 0xFFFF)}),
                 NodeOfKind(0xB004, {NodeId(2), NodeHeader("Camera01", 0xFFFF)})}),
  }));
  EXPECT_EQ(Frames(run), "Frame Box01 {\n}\nFrame Camera01 {\n}\n");
}

// A child that comes after a sibling's children closes only down to its
// parent, whatever the order of the node records.
TEST(ThreedsKeyframer, ChildOpensInsideItsParentsOpenFrame) {
  // Ids run opposite to file order: B names A's id 3, C names B's id 2, and D names 3 again, so D
  // closes C's and B's Frames and opens inside A.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("A"), EmptyObject("B"), EmptyObject("C"), EmptyObject("D")}),
      Keyframer({ObjectNode({NodeId(3), NodeHeader("A", 0xFFFF)}), ObjectNode({NodeId(2), NodeHeader("B", 3)}),
                 ObjectNode({NodeId(1), NodeHeader("C", 2)}), ObjectNode({NodeId(0), NodeHeader("D", 3)})}),
  }));
  EXPECT_EQ(Frames(run), "Frame A {\nFrame B {\nFrame C {\n}\n}\nFrame D {\n}\n}\n");
}

TEST(ThreedsKeyframer, NamelessNodeAnimatesTheDefaultFrame) {
  // An object and a node with empty names both become Default_name, so the Frame and the
  // animation's reference still match.
  ConversionRun run = ConvertBytes(Scene({
      Editor({Object("", {TriMesh({Vertices({{0, 0, 0}})})})}),
      Keyframer({ObjectNode({NodeHeader("", 0xFFFF), VectorTrack(0xB020, {{0, 1, 2, 3}})})}),
  }));
  EXPECT_TRUE(Contains(Body(run), "Frame Default_name {\n")) << run.text;
  EXPECT_TRUE(Contains(AnimationSet(run), "Animation x3ds_anim_0 {\n{Default_name}\n")) << AnimationSet(run);
}

TEST(ThreedsKeyframer, WithoutKeyframerEveryObjectIsTopLevelAndNoAnimationSet) {
  // Without a keyframer chunk the body is the Frames alone, each at top level, with no
  // AnimationSet after them.
  ConversionRun run = ConvertBytes(Scene({Editor({EmptyObject("A"), EmptyObject("B")})}));
  EXPECT_EQ(Body(run), "Frame A {\n}\nFrame B {\n}\n");
}

// Parent numbers that name no node leave the object at top level.
TEST(ThreedsKeyframer, ParentIdsOfNoNodeCloseToTopLevel) {
  // With three nodes only 0 to 2 are ids; 0x8000 and 0x7FFF match none, so B and C are written
  // like A, at top level.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("A"), EmptyObject("B"), EmptyObject("C")}),
      Keyframer({ObjectNode({NodeHeader("A", 0xFFFF)}), ObjectNode({NodeHeader("B", 0x8000)}),
                 ObjectNode({NodeHeader("C", 0x7FFF)})}),
  }));
  std::string body = Body(run);
  EXPECT_EQ(body.substr(0, body.find("AnimationSet")), "Frame A {\n}\nFrame B {\n}\nFrame C {\n}\n");
}

TEST(ThreedsKeyframer, DummiesAreNotRecordedAndGetNoAnimation) {
  // Neither upper-case dummy is recorded, so the nodes that pair with Box01 and Box02 are their
  // own; the dummies' pivots and track reach no object.
  ConversionRun run = ConvertBytes(Scene({
      Editor({Object("Box01", {TriMesh({Vertices({{5, 5, 5}})})}), Object("Box02", {TriMesh({Vertices({{5, 5, 5}})})})}),
      Keyframer({
          ObjectNode({NodeHeader("$$$DUMMY", 0xFFFF), Pivot(9, 9, 9), VectorTrack(0xB020, {{0, 1, 1, 1}})}),
          ObjectNode({NodeHeader("Box01", 0xFFFF), Pivot(1, 1, 1), VectorTrack(0xB020, {{0, 1, 1, 1}})}),
          ObjectNode({NodeHeader("$$$DUMMY", 0xFFFF), Pivot(3, 3, 3)}),
          ObjectNode({NodeHeader("Box02", 0xFFFF), VectorTrack(0xB020, {{0, 2, 2, 2}})}),
      }),
  }));
  std::string body = Body(run);
  // Box01 got pivot (1, 1, 1); the dummy's pivot after it changed nothing.
  EXPECT_TRUE(Contains(body, "Mesh Box01 {\n1;\n4.000000;4.000000;4.000000;;\n")) << body;
  // Box02's node has no pivot, so its vertex stays at (5, 5, 5), untouched by the dummy's (3, 3,
  // 3) just before it.
  EXPECT_TRUE(Contains(body, "Mesh Box02 {\n1;\n5.000000;5.000000;5.000000;;\n")) << body;
  std::string set = AnimationSet(run);
  // The two boxes are numbered 0 and 1 with no gap, so the dummies took no Animation number.
  EXPECT_TRUE(Contains(set, "Animation x3ds_anim_0 {\n{Box01}\n")) << set;
  EXPECT_TRUE(Contains(set, "Animation x3ds_anim_1 {\n{Box02}\n")) << set;
  EXPECT_FALSE(Contains(set, "DUMMY"));
  EXPECT_FALSE(Contains(set, "x3ds_anim_2"));
}

TEST(ThreedsKeyframer, LowerCaseDummyIsRecordedButNotAnimated) {
  // The lower-case name is not taken as a dummy: it pairs with the first object, a, whose vertex
  // (5, 5, 5) less pivot (1, 1, 1) gives 4 on each axis.
  ConversionRun run = ConvertBytes(Scene({
      Editor({Object("a", {TriMesh({Vertices({{5, 5, 5}})})})}),
      Keyframer({ObjectNode({NodeHeader("$$$dummy", 0xFFFF), Pivot(1, 1, 1), VectorTrack(0xB020, {{0, 1, 1, 1}})})}),
  }));
  // Recorded: its pivot applies to object 0.
  EXPECT_TRUE(Contains(Body(run), "4.000000;4.000000;4.000000;;")) << run.text;
  // The set opens and closes with no Animation inside, even though the node carries a position
  // track.
  EXPECT_EQ(AnimationSet(run), "AnimationSet x3ds_animset_0 {\n}\n");
}

TEST(ThreedsKeyframer, ScaleKeysOfNoScaleAreLeftOut) {
  // Each case gives a scale track and whether a scale key block, type 1, should appear in the set.
  struct Case {
    std::initializer_list<VectorKey> keys;
    bool written;
  };
  // A single (1, 1, 1) key changes nothing and is dropped; a single (2, 2, 2) key, or two keys
  // even of (1, 1, 1), are written.
  const Case cases[] = {
      {{{0, 1, 1, 1}}, false},
      {{{0, 2, 2, 2}}, true},
      {{{0, 1, 1, 1}, {10, 1, 1, 1}}, true},
  };
  for (const Case& c : cases) {
    ConversionRun run = ConvertBytes(
        Scene({Editor({EmptyObject("a")}), Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), VectorTrack(0xB022, c.keys)})})}));
    // "AnimationKey {\n1;\n" opens a scale key block, so its presence tells whether the track was
    // kept.
    EXPECT_EQ(Contains(AnimationSet(run), "AnimationKey {\n1;\n"), c.written) << AnimationSet(run);
  }
}

TEST(ThreedsKeyframer, ScaleAndPositionKeyLines) {
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("a")}),
      Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), VectorTrack(0xB022, {{0, 2, 3, 4}}),
                             VectorTrack(0xB020, {{0, 1, 2, 3}, {40000, -1, -2, -3}})})}),
  }));
  // The file's y and z trade places, so scale (2, 3, 4) is written 2, 4, 3. Frame 40000 appears as
  // -25536, that is 40000 − 65536, a signed 16-bit number. The scale block, type 1, comes before
  // the position block, type 2.
  EXPECT_EQ(AnimationSet(run),
            "AnimationSet x3ds_animset_0 {\nAnimation x3ds_anim_0 {\n{a}\n"
            "AnimationKey {\n1;\n1;\n0; 3; 2.000000, 4.000000, 3.000000;;;\n}\n"
            "AnimationKey {\n2;\n2;\n0; 3; 1.000000, 3.000000, 2.000000;;,\n"
            "-25536; 3; -1.000000, -3.000000, -2.000000;;;\n}\n"
            "}\n}\n");
}

TEST(ThreedsKeyframer, RotationKeysAccumulate) {
  // Both keys turn 1.5707964 radians, 90 degrees, about the file's z axis; 0.707107 is cos 45
  // degrees, half the first turn, and the second key's w of 0 is cos 90 degrees, half of the
  // accumulated 180.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("a")}),
      Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), RotationTrack({{0, 1.5707964f, 0, 0, 1}, {10, 1.5707964f, 0, 0, 1}})})}),
  }));
  // 90 degrees about the output axis (0, -1, 0), then 180 degrees about it.
  EXPECT_TRUE(Contains(AnimationSet(run), "AnimationKey {\n0;\n2;\n"
                                          "0; 4; 0.707107, -0.000000, -0.707107, -0.000000;;,\n"
                                          "10; 4; 0.000000, 0.000000, -1.000000, 0.000000;;;\n}\n"))
      << AnimationSet(run);
}

TEST(ThreedsKeyframer, SecondTrackChunkGoesOnFromTheLastKey) {
  // Two rotation chunks and two position chunks for one node: the second rotation chunk's key adds
  // onto the first chunk's last key, and the position keys of both chunks join one list.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("a")}),
      Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), RotationTrack({{0, 1.5707964f, 0, 0, 1}}),
                             RotationTrack({{10, 1.5707964f, 0, 0, 1}}), VectorTrack(0xB020, {{0, 1, 1, 1}}),
                             VectorTrack(0xB020, {{5, 2, 2, 2}})})}),
  }));
  std::string set = AnimationSet(run);
  // The rotation reaches 180 degrees at frame 10, as when both keys share one chunk.
  EXPECT_TRUE(Contains(set, "AnimationKey {\n0;\n2;\n0; 4; 0.707107, -0.000000, -0.707107, -0.000000;;,\n"
                            "10; 4; 0.000000, 0.000000, -1.000000, 0.000000;;;\n"))
      << set;
  // Both position keys, frames 0 and 5, are written in one block of two.
  EXPECT_TRUE(Contains(set, "AnimationKey {\n2;\n2;\n0; 3; 1.000000, 1.000000, 1.000000;;,\n"
                            "5; 3; 2.000000, 2.000000, 2.000000;;;\n"))
      << set;
}

TEST(ThreedsKeyframer, InstanceNodesGetNoAnimationAndTakeNoNumber) {
  // Node a carries an instance name chunk 0xB011, so it gets no Animation, and b then takes number
  // 0, not 1.
  ConversionRun run = ConvertBytes(Scene({
      Editor({EmptyObject("a"), EmptyObject("b")}),
      Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), Chunk(0xB011).Text("inst"), VectorTrack(0xB020, {{0, 1, 1, 1}})}),
                 ObjectNode({NodeHeader("b", 0xFFFF), VectorTrack(0xB020, {{0, 1, 1, 1}})})}),
  }));
  std::string set = AnimationSet(run);
  EXPECT_TRUE(Contains(set, "Animation x3ds_anim_0 {\n{b}\n")) << set;
  EXPECT_FALSE(Contains(set, "{a}"));
}

// An instance node is one more use of an object the node before stands
// for: it takes no object's place, so the objects after it keep their own
// nodes' pivots and parents. An instance of an object without a node of its
// own still stands for it.
TEST(ThreedsKeyframer, InstanceNodesLeaveTheLaterObjectsTheirOwnNodes) {
  // The same instance name chunk is placed in different nodes and at different positions in each
  // case below.
  const Chunk instance = Chunk(0xB011).Text("copy");
  struct Case {
    const char* what;
    std::initializer_list<Chunk> nodes;
  } cases[] = {
      {"a second node of a, then b under a",
       {ObjectNode({NodeHeader("a", 0xFFFF)}), ObjectNode({NodeHeader("a", 0xFFFF), instance, Pivot(5, 5, 5)}),
        ObjectNode({NodeHeader("b", 0), Pivot(1, 0, 0)})}},
      {"the instance name before the header",
       {ObjectNode({NodeHeader("a", 0xFFFF)}), ObjectNode({instance, NodeHeader("a", 0xFFFF)}),
        ObjectNode({NodeHeader("b", 0), Pivot(1, 0, 0)})}},
      {"children of the instance go to its parent",
       {ObjectNode({NodeHeader("a", 0xFFFF)}), ObjectNode({NodeHeader("a", 0), instance}),
        ObjectNode({NodeHeader("b", 1), Pivot(1, 0, 0)})}},
      {"the only node of a is an instance",
       {ObjectNode({NodeHeader("a", 0xFFFF), instance}), ObjectNode({NodeHeader("b", 0), Pivot(1, 0, 0)})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chunk keyframer(0xB000);
    for (const Chunk& node : c.nodes) keyframer.Add(node);
    // Both objects are one-triangle meshes, so each writes a Mesh whose first vertex shows which
    // pivot was subtracted from it.
    const std::string body = Body(ConvertBytes(Scene({
        Editor({Object("a", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), Faces({{0, 1, 2}})})}),
                Object("b", {TriMesh({Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), Faces({{0, 1, 2}})})})}),
        keyframer,
    })));
    // Reading the .x text back gives frames with parent indices and meshes with vertices, so
    // nesting and pivots are checked on the result rather than on text.
    XSceneRead scene = ReadXScene(body);
    ASSERT_EQ(scene.meshes.size(), 2u);
    // In every case b's own node leads to a, directly, or through the instance node whose parent
    // is a.
    EXPECT_EQ(scene.frames[static_cast<size_t>(scene.FrameNamed("b"))].parent, scene.FrameNamed("a"))
        << "b opens inside a, its own node's parent";
    // b's own pivot (1, 0, 0), not the instance's (5, 5, 5): its first vertex
    // lies one unit before it.
    EXPECT_EQ(scene.meshes[1].vertices[0], (Vector3{-1, 0, 0}));
    // Neither object takes the instance's (5, 5, 5), which would have put a first vertex at (−5,
    // −5, −5).
    EXPECT_EQ(scene.meshes[0].vertices[0], (Vector3{0, 0, 0})) << "a keeps its own node's zero pivot";
  }
}

// A chain of 1,100 objects, each the child of the one before, asks for
// Frames nested deeper than the .x text may hold (1,024, the deepest
// object's face material groups one level below its own). The objects past
// the deepest allowed level open there beside each other, each still where
// the scene puts it.
TEST(ThreedsKeyframer, ChainsDeeperThanTheTextNestsStayInPlaceAtTheDeepestLevel) {
  constexpr int kChain = 1100;
  XSceneRead scene = ReadXScene(Body(ConvertBytes(ChainScene(kChain))));
  ASSERT_FALSE(scene.frames.empty());
  int deepest = 0;
  for (size_t f = 0; f < scene.frames.size(); ++f) {
    int depth = 0;
    // The depth counts the frame itself and each ancestor up to a parent of −1, so a top-level
    // frame has depth 1.
    for (int p = static_cast<int>(f); p >= 0; p = scene.frames[static_cast<size_t>(p)].parent) ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_EQ(deepest, kThreedsMaxObjectDepth + 1) << "the face groups' Frames one below the deepest object";
  for (int i = 0; i < kChain; ++i) {
    SCOPED_TRACE(i);
    const int frame = scene.FrameNamed(ObjectName(i));
    ASSERT_GE(frame, 0);
    const int parent = scene.frames[static_cast<size_t>(frame)].parent;
    // With D for kThreedsMaxObjectDepth, object i has parent i − 1 until i reaches D − 1; from
    // there every object's parent is object D − 2, so objects D − 1 onward sit side by side at
    // depth D. For i = 0 the value is −1, top level.
    const int expectedParent = std::min(i, kThreedsMaxObjectDepth - 1) - 1;
    if (expectedParent < 0) {
      EXPECT_EQ(parent, -1);
    } else {
      ASSERT_GE(parent, 0);
      EXPECT_EQ(scene.frames[static_cast<size_t>(parent)].name, ObjectName(expectedParent));
    }
    const Matrix4 world = scene.WorldOf(frame);
    // Whatever level an object is moved to, its world origin must lie at (i, 0, 0), so the
    // flattened objects keep the place the chain gives them.
    EXPECT_NEAR(world[3][0], i, 1e-3);
    EXPECT_NEAR(world[3][1], 0, 1e-3);
    EXPECT_NEAR(world[3][2], 0, 1e-3);
  }
}

TEST(ThreedsKeyframer, TrackKeyCountsBeyondTheChunkAreCut) {
  // The header claims 30000 keys, but after it the chunk holds the data of one key only.
  Chunk track = TrackHeader(0xB020, 30000);
  track.Dword(0).Word(0).Floats({1, 2, 3});
  ConversionRun run =
      ConvertBytes(Scene({Editor({EmptyObject("a")}), Keyframer({ObjectNode({NodeHeader("a", 0xFFFF), track})})}));
  // Only the one key whose data is present is written, so the block counts 1 key.
  EXPECT_TRUE(Contains(AnimationSet(run), "AnimationKey {\n2;\n1;\n0; 3; 1.000000, 3.000000, 2.000000;;;\n}\n"))
      << AnimationSet(run);
}

TEST(ThreedsKeyframer, NodeNamesInReferencesAreXNames) {
  // "my box" matches an object and "x}y" none, yet both nodes get an Animation, their references
  // made into legal names with underscores.
  ConversionRun run = ConvertBytes(
      Scene({Editor({EmptyObject("my box")}),
             Keyframer({ObjectNode({NodeHeader("my box", 0xFFFF), VectorTrack(0xB020, {{0, 1, 1, 1}})}),
                        ObjectNode({NodeHeader("x}y", 0xFFFF), VectorTrack(0xB020, {{0, 1, 1, 1}})})})}));
  std::string set = AnimationSet(run);
  EXPECT_TRUE(Contains(set, "{my_box}\n")) << set;
  EXPECT_TRUE(Contains(set, "{x_y}\n")) << set;
}

// The tables hold 5000 nodes and objects; a larger scene is refused rather
// than nested wrongly.
TEST(ThreedsKeyframer, ScenesBeyondTheTablesAreRefused) {
  // 5000 objects fill the table and convert with result 0; a 5001st makes the conversion fail with
  // kThreedsToXTooLarge and no target written.
  Chunk editor(0x3D3D);
  for (int i = 0; i < 5000; ++i) editor.Add(EmptyObject("o"));
  ConversionRun fits = ConvertBytes(Scene({editor}));
  EXPECT_EQ(fits.result, 0);
  editor.Add(EmptyObject("o"));
  ConversionRun objects = ConvertBytes(Scene({editor}));
  EXPECT_EQ(objects.result, kThreedsToXTooLarge);
  EXPECT_FALSE(objects.targetWritten);

  Chunk keyframer(0xB000);
  // 5001 keyframer nodes over a single object are refused the same way, so the node table's bound
  // is checked on its own.
  for (int i = 0; i < 5001; ++i) keyframer.Add(ObjectNode({NodeHeader("n", 0xFFFF)}));
  ConversionRun nodes = ConvertBytes(Scene({Editor({EmptyObject("n")}), keyframer}));
  EXPECT_EQ(nodes.result, kThreedsToXTooLarge);
  EXPECT_FALSE(nodes.targetWritten);
}

}  // namespace
