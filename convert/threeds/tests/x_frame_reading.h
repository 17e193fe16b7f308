// Reads back the Frames and Meshes of .x text as the 3DS reader writes it,
// so that tests can check where things land, not only how they are spelt.
#pragma once

#include <array>
#include <string>
#include <vector>

using Vector3 = std::array<double, 3>;
using Matrix4 = std::array<std::array<double, 4>, 4>;  // row vectors, as written

struct XMeshRead {
  std::string name;
  int frame = -1;  // the Frame that holds it
  std::vector<Vector3> vertices;
  std::vector<std::array<int, 3>> faces;
  std::vector<Vector3> normals;
  std::vector<std::array<int, 3>> normalFaces;
  std::vector<std::string> materials;
};

struct XFrameRead {
  std::string name;
  int parent = -1;
  Matrix4 transform{};  // the identity when the Frame has no FrameTransformMatrix
};

struct XSceneRead {
  std::vector<XFrameRead> frames;
  std::vector<XMeshRead> meshes;
  int FrameNamed(const std::string& name) const;
  // The Frame's transform followed by those of all its parents.
  Matrix4 WorldOf(int frame) const;
};

// Empty when the text does not have the writer's shape.
XSceneRead ReadXScene(const std::string& text);

Vector3 TransformPoint(const Vector3& v, const Matrix4& m);
// The angle in degrees, in the scene's space (the mesh's Frame and all its
// parents applied), between the stored normal of a face's corner and the
// normal of the face's corners as written, in their written order: the
// file's winding, which a mirroring Frame turns in the mesh's own space.
double NormalAngleDegrees(const XSceneRead& scene, const XMeshRead& mesh, size_t face, int corner);
// Whether the transform mirrors (its upper 3 x 3 has a negative determinant).
bool Mirrors(const Matrix4& m);
