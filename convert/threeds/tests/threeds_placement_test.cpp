// Where the written objects land: their normals against their faces, their
// static pose against the scene's, and meshes of several materials.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "threeds_conversion.h"
#include <threeds_chunk_builder.h>
#include "x_frame_reading.h"

namespace {

using namespace fixture;

// A tetrahedron in the file's axes, placed around (10, 20, 30).
Chunk Tetrahedron() {
  // Edges from (10, 20, 30) of 2 along x, 3 along y and 4 along z, so every face has its own
  // nonzero normal.
  return Vertices({{10, 20, 30}, {12, 20, 30}, {10, 23, 30}, {10, 20, 34}});
}
// Four triangles that close the tetrahedron, each in the file's winding.
Chunk TetrahedronFaces() { return Faces({{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}); }

// The file's (x, y, z) in the output's axes.
Vector3 Output(const Vertex& v) { return Vector3{v.x, v.z, v.y}; }

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
  // Each axis is compared on its own within 1e-4.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << what << " axis " << i;
}

// The twelve floats of a local axes chunk: three axis vectors of three floats each, then the
// origin, as the scene test's translation of (10, 20, 30) shows.
struct Axes {
  const char* what;
  std::initializer_list<float> twelve;
};

// The mirrored case has determinant −1, turning the space inside out, which checks that normals
// still agree with faces when the axes do that.
const Axes kRotatedAxes[] = {
    {"90 degrees about z, moved", {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0}},
    {"45 degrees about x, moved", {1, 0, 0, 0, 0.70710678f, 0.70710678f, 0, -0.70710678f, 0.70710678f, 0, 2, 3}},
    {"mirrored in x", {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
};

TEST(ThreedsPlacement, RotatedObjectsStoreNormalsThatFitTheirFaces) {
  for (const Axes& axes : kRotatedAxes) {
    SCOPED_TRACE(axes.what);
    // No keyframer here, so the object's pose comes from its mesh and local axes alone.
    XSceneRead scene = ReadXScene(
        Body(ConvertBytes(Scene({Editor({Object("o", {TriMesh({Tetrahedron(), TetrahedronFaces(), LocalAxes(axes.twelve)})})})}))));
    ASSERT_EQ(scene.meshes.size(), 1u);
    const XMeshRead& mesh = scene.meshes[0];
    ASSERT_EQ(mesh.faces.size(), 4u);
    ASSERT_EQ(mesh.normalFaces.size(), 4u);
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
      // The stored normal at each corner must agree with its face within 0.01 degrees, as
      // NormalAngleDegrees measures it.
      for (int corner = 0; corner < 3; ++corner) EXPECT_LT(NormalAngleDegrees(scene, mesh, f, corner), 0.01) << "face " << f;
    }
  }
}

TEST(ThreedsPlacement, PivotLeavesTheStaticPoseWhereTheSceneHasIt) {
  // The tetrahedron's points as the file has them: every case expects them back once the written
  // vertices pass through their Frame's transform.
  const Vertex world[] = {{10, 20, 30}, {12, 20, 30}, {10, 23, 30}, {10, 20, 34}};
  struct Case {
    const char* what;
    bool withAxes;
    std::initializer_list<float> axes;
    Vertex pivot;
  };
  // Axes absent, only moved, rotated and moved, and rotated with a zero pivot, so the pivot's
  // effect is checked with and without a rotation in the Frame.
  const Case cases[] = {
      {"no local axes", false, {}, {1, 1, 0}},
      {"moved axes", true, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, {1, 1, 0}},
      {"rotated axes", true, {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0}, {1, 2, 3}},
      {"zero pivot", true, {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chunk mesh = TriMesh({Tetrahedron(), TetrahedronFaces()});
    if (c.withAxes) mesh.Add(LocalAxes(c.axes));
    XSceneRead scene = ReadXScene(Body(ConvertBytes(Scene({
        Editor({Object("o", {mesh})}),
        Keyframer({ObjectNode({NodeHeader("o", 0xFFFF), Pivot(c.pivot.x, c.pivot.y, c.pivot.z)})}),
    }))));
    ASSERT_EQ(scene.meshes.size(), 1u);
    const XMeshRead& written = scene.meshes[0];
    ASSERT_EQ(written.vertices.size(), 4u);
    // WorldOf composes the frame's transform with its parents', so the check holds however the
    // converter splits the pose between matrix and vertices.
    Matrix4 toWorld = scene.WorldOf(written.frame);
    // Output swaps y and z, so the expected world points are the file's points in the output's
    // axes.
    for (size_t v = 0; v < 4; ++v) ExpectNear(TransformPoint(written.vertices[v], toWorld), Output(world[v]), "vertex");
  }
}

TEST(ThreedsPlacement, ChildOfAPivotedParentStaysWhereTheSceneHasIt) {
  // The child's axes turn y into z and it has pivot (−1, 0, 2), under a parent with its own pivot
  // and rotated axes; its points must still land where the file has them.
  XSceneRead scene = ReadXScene(Body(ConvertBytes(Scene({
      Editor({
          Object("parent", {TriMesh({Tetrahedron(), TetrahedronFaces(), LocalAxes({0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0})})}),
          Object("child", {TriMesh({Vertices({{1, 2, 3}, {2, 2, 3}, {1, 3, 3}}), Faces({{0, 1, 2}}),
                                    LocalAxes({1, 0, 0, 0, 0, 1, 0, -1, 0, 1, 2, 3})})}),
      }),
      Keyframer({ObjectNode({NodeHeader("parent", 0xFFFF), Pivot(4, 5, 6)}),
                 ObjectNode({NodeHeader("child", 0), Pivot(-1, 0, 2)})}),
  }))));
  ASSERT_EQ(scene.meshes.size(), 2u);
  const XMeshRead& child = scene.meshes[1];
  // The child's Frame opens inside the parent's, so WorldOf includes the parent's transform as
  // well.
  ASSERT_EQ(scene.frames[static_cast<size_t>(child.frame)].parent, scene.FrameNamed("parent"));
  const Vertex world[] = {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}};
  Matrix4 toWorld = scene.WorldOf(child.frame);
  for (size_t v = 0; v < 3; ++v) ExpectNear(TransformPoint(child.vertices[v], toWorld), Output(world[v]), "child vertex");
}

TEST(ThreedsPlacement, SeveralFaceMaterialsGiveOneChildFramePerMaterial) {
  // Four faces and three material chunks: one A lists faces 0 and 3, B lists face 1, and the last
  // A claims 60000 faces but lists only face 9, which the mesh lacks.
  ConversionRun run = ConvertBytes(Scene({
      Editor({Object("o", {TriMesh({
                              Tetrahedron(),
                              TetrahedronFaces()
                                  .Add(Chunk(0x4130).Text("A").Word(2).Word(0).Word(3))
                                  .Add(Chunk(0x4130).Text("B").Word(1).Word(1))
                                  // Claims more faces than it lists, and one the mesh lacks.
                                  .Add(Chunk(0x4130).Text("A").Word(60000).Word(9)),
                              Mapping({{0.5f, 0.5f}, {1, 0}}),
                              LocalAxes({0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 0, 0}),
                          })})}),
      Keyframer({ObjectNode({NodeHeader("o", 0xFFFF), VectorTrack(0xB020, {{0, 1, 2, 3}})})}),
  }));
  std::string body = Body(run);
  XSceneRead scene = ReadXScene(body);
  // Three meshes: both A chunks fold into one part, B gives another, and face 2, listed by no
  // chunk, a third.
  ASSERT_EQ(scene.meshes.size(), 3u) << body;
  int object = scene.FrameNamed("o");
  ASSERT_GE(object, 0);
  // Group A (faces 0 and 3), group B (face 1), then face 2 that no group lists.
  struct Part {
    const char* name;
    size_t faces;
    size_t vertices;
    std::vector<std::string> materials;
  };
  // o_0 holds faces (0, 2, 1) and (0, 3, 2), which touch all four points; o_1 and o_2 hold one
  // face each, three points each; only the unlisted part has no material.
  const Part parts[] = {{"o_0", 2, 4, {"A"}}, {"o_1", 1, 3, {"B"}}, {"o_2", 1, 3, {}}};
  const Vertex world[] = {{10, 20, 30}, {12, 20, 30}, {10, 23, 30}, {10, 20, 34}};
  for (size_t i = 0; i < 3; ++i) {
    const XMeshRead& mesh = scene.meshes[i];
    SCOPED_TRACE(parts[i].name);
    EXPECT_EQ(mesh.name, parts[i].name);
    EXPECT_EQ(scene.frames[static_cast<size_t>(mesh.frame)].name, parts[i].name);
    // Each part's Frame is a child of the object's Frame o.
    EXPECT_EQ(scene.frames[static_cast<size_t>(mesh.frame)].parent, object);
    EXPECT_EQ(mesh.faces.size(), parts[i].faces);
    EXPECT_EQ(mesh.vertices.size(), parts[i].vertices);
    EXPECT_EQ(mesh.materials, parts[i].materials);
    ASSERT_EQ(mesh.normalFaces.size(), mesh.faces.size());
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
      for (int corner = 0; corner < 3; ++corner) EXPECT_LT(NormalAngleDegrees(scene, mesh, f, corner), 0.01);
    }
    // Every corner is one of the object's points, where the scene has it.
    Matrix4 toWorld = scene.WorldOf(mesh.frame);
    for (const Vector3& v : mesh.vertices) {
      Vector3 at = TransformPoint(v, toWorld);
      bool found = false;
      for (const Vertex& w : world) {
        Vector3 expected = Output(w);
        // A point counts as found when it lies within 1e-4 on all three axes of any of the four
        // file points.
        found = found || (std::abs(at[0] - expected[0]) < 1e-4 && std::abs(at[1] - expected[1]) < 1e-4 &&
                          std::abs(at[2] - expected[2]) < 1e-4);
      }
      EXPECT_TRUE(found) << at[0] << " " << at[1] << " " << at[2];
    }
  }
  // Texture pairs follow their vertices: group A's first vertex is vertex 0.
  EXPECT_TRUE(Contains(body, "Mesh o_0 {")) << body;
  // Vertex 0's pair (0.5, 0.5) is written with v negated, −0.5, and the block counts four pairs,
  // one per point of o_0.
  EXPECT_TRUE(Contains(body, "MeshTextureCoords {\n4;\n0.500000;-0.500000;,\n")) << body;
  // The object's own Frame holds the transform and keeps the animation.
  EXPECT_TRUE(Contains(body, "Frame o {\nFrameTransformMatrix {\n")) << body;
  EXPECT_TRUE(Contains(body, "Animation x3ds_anim_0 {\n{o}\n")) << body;
}

TEST(ThreedsPlacement, OneFaceMaterialKeepsOneMesh) {
  // Both face material chunks name A, so the faces form one group and the object writes a single
  // Mesh named o with no part Frames.
  std::string body = Body(ConvertBytes(Scene({Editor({Object(
      "o", {TriMesh({Tetrahedron(), TetrahedronFaces().Add(FaceMaterial("A", 2)).Add(FaceMaterial("A", 4))})})})})));
  EXPECT_TRUE(Contains(body, "Frame o {\nMesh o {\n")) << body;
  // All four faces take material index 0, and A is listed once.
  EXPECT_TRUE(Contains(body, "MeshMaterialList {\n1;\n4;\n0,\n0,\n0,\n0;;\n{A}\n}\n")) << body;
  EXPECT_FALSE(Contains(body, "o_0"));
}

}  // namespace
