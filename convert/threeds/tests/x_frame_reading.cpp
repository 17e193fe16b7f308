/*
 * Reads .x text back into Frames and Meshes by matching each line against the exact shapes the
 * writer produces, then carries the data into the scene's space for tests to judge. ReadXScene
 * walks the lines once through a Lines cursor and keeps a stack of open Frame indices, so each
 * Frame and Mesh records the innermost Frame around it. Blocks it does not read are skipped by
 * brace depth, and any line out of shape makes it return an empty scene. WorldOf, TransformPoint
 * and NormalToScene move points and normals into scene space, where NormalAngleDegrees and Mirrors
 * compare and classify them.
 */
#include "x_frame_reading.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

Matrix4 Identity() {
  Matrix4 m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 out{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 4; ++k) out[i][j] += a[i][k] * b[k][j];
    }
  }
  return out;
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// "NAME {" after the given keyword.
std::string BlockName(const std::string& line, size_t keywordLength) {
  // For "Frame one {" and keyword length 6 the rest is "one {", and dropping the trailing " {"
  // leaves "one"; a rest shorter than two characters gives an empty name.
  std::string rest = line.substr(keywordLength);
  return rest.size() >= 2 ? rest.substr(0, rest.size() - 2) : "";
}

// One forward cursor over the text, shared by all the readers below: each call consumes the lines
// it reads, so calls must follow the order in which the writer emits the blocks.
class Lines {
 public:
  explicit Lines(const std::string& text) : in_(text) {}
  bool Next(std::string* line) { return static_cast<bool>(std::getline(in_, *line)); }
  int Count() {
    std::string line;
    int n = -1;
    // A line such as "3;" yields 3; a missing line or one without a leading number leaves -1,
    // which callers treat as failure.
    if (Next(&line)) std::sscanf(line.c_str(), "%d;", &n);
    return n;
  }
  bool Vectors(std::vector<Vector3>* out) {
    int n = Count();
    std::string line;
    for (int i = 0; i < n && Next(&line); ++i) {
      Vector3 v{};
      if (std::sscanf(line.c_str(), "%lf;%lf;%lf;", &v[0], &v[1], &v[2]) != 3) return false;
      out->push_back(v);
    }
    // The check is on the total size, so out must be empty on entry; a short text or a negative
    // count both fail, and a count of 0 succeeds with nothing added.
    return n >= 0 && static_cast<int>(out->size()) == n;
  }
  bool Faces(std::vector<std::array<int, 3>>* out) {
    std::string line;
    if (!Next(&line) || !line.empty()) return false;  // the face list opens with a blank line
    int n = Count();
    for (int i = 0; i < n && Next(&line); ++i) {
      std::array<int, 3> f{};
      if (std::sscanf(line.c_str(), "3;%d,%d,%d;", &f[0], &f[1], &f[2]) != 3) return false;
      out->push_back(f);
    }
    return n >= 0 && static_cast<int>(out->size()) == n;
  }

 private:
  std::istringstream in_;
};

}  // namespace

int XSceneRead::FrameNamed(const std::string& name) const {
  for (size_t i = 0; i < frames.size(); ++i) {
    // The first Frame of that name wins; a later duplicate is never found.
    if (frames[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

Matrix4 XSceneRead::WorldOf(int frame) const {
  Matrix4 world = Identity();
  // A Frame's parent is taken from the stack before the Frame itself is pushed, so a parent always
  // has a smaller index and the walk ends; frame -1 yields the identity.
  for (int f = frame; f >= 0; f = frames[static_cast<size_t>(f)].parent) {
    world = Multiply(world, frames[static_cast<size_t>(f)].transform);
  }
  return world;
}

XSceneRead ReadXScene(const std::string& text) {
  XSceneRead scene;
  Lines lines(text);
  std::vector<int> openFrames;
  int otherBlocks = 0;  // Materials, the Header, the AnimationSet: not read
  std::string line;
  while (lines.Next(&line)) {
    // Inside a skipped block only braces are tracked: a line ending in '{' opens one more level
    // and an exact "}" closes one, until the depth is back to zero.
    if (otherBlocks > 0) {
      if (!line.empty() && line.back() == '{') ++otherBlocks;
      if (line == "}") --otherBlocks;
      continue;
    }
    if (StartsWith(line, "Frame ")) {
      XFrameRead frame{BlockName(line, 6), openFrames.empty() ? -1 : openFrames.back(), Identity()};
      openFrames.push_back(static_cast<int>(scene.frames.size()));
      scene.frames.push_back(frame);
    } else if (line == "FrameTransformMatrix {") {
      if (openFrames.empty()) return {};
      Matrix4& m = scene.frames[static_cast<size_t>(openFrames.back())].transform;
      for (int row = 0; row < 4; ++row) {
        if (!lines.Next(&line) ||
            std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &m[row][0], &m[row][1], &m[row][2], &m[row][3]) != 4) {
          return {};
        }
      }
      // Consumes the matrix block's closing line without checking it.
      lines.Next(&line);
    } else if (StartsWith(line, "Mesh ")) {
      XMeshRead mesh;
      mesh.name = BlockName(line, 5);
      mesh.frame = openFrames.empty() ? -1 : openFrames.back();
      // The vertex count line must follow the Mesh line directly.
      if (!lines.Vectors(&mesh.vertices)) return {};
      // The Mesh's own "}" is consumed here, so it never reaches the Frame-closing branch below.
      while (lines.Next(&line) && line != "}") {
        // A blank line opens the face list, read as Lines::Faces does but with the blank line
        // already taken.
        if (line.empty()) {
          int n = lines.Count();
          for (int i = 0; i < n && lines.Next(&line); ++i) {
            std::array<int, 3> f{};
            if (std::sscanf(line.c_str(), "3;%d,%d,%d;", &f[0], &f[1], &f[2]) != 3) return {};
            mesh.faces.push_back(f);
          }
        } else if (line == "MeshNormals  {") {
          // The final Next takes the normals block's closing line.
          if (!lines.Vectors(&mesh.normals) || !lines.Faces(&mesh.normalFaces) || !lines.Next(&line)) return {};
        } else if (line == "MeshMaterialList {") {
          while (lines.Next(&line) && line != "}") {
            // A line "{Mat#1}" gives "Mat#1"; "{}" is too short to be taken, and the closing "}"
            // ends the loop.
            if (line.size() > 2 && line.front() == '{') mesh.materials.push_back(line.substr(1, line.size() - 2));
          }
        } else if (line == "MeshTextureCoords {") {
          while (lines.Next(&line) && line != "}") {
          }
        }
      }
      scene.meshes.push_back(mesh);
    } else if (line == "}") {
      if (openFrames.empty()) return {};
      openFrames.pop_back();
    } else if (!line.empty() && line.back() == '{') {
      otherBlocks = 1;
    }
  }
  return scene;
}

Vector3 TransformPoint(const Vector3& v, const Matrix4& m) {
  Vector3 out{};
  // A row vector with an implied w of 1, so row 3 supplies the translation.
  for (int j = 0; j < 3; ++j) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + m[3][j];
  return out;
}

namespace {

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A normal of the mesh's space carried into the scene's: by the inverse
// transpose of the upper 3 x 3, that is its cofactor matrix over the
// determinant (row vectors).
Vector3 NormalToScene(const Vector3& n, const Matrix4& m) {
  const Vector3 rows[3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}};
  // The division by the determinant matters for its sign: under a mirroring transform it is
  // negative and turns the carried normal back outward; without it every mirrored face would
  // measure about 180 degrees.
  const Vector3 cofactor[3] = {Cross(rows[1], rows[2]), Cross(rows[2], rows[0]), Cross(rows[0], rows[1])};
  const double determinant = rows[0][0] * cofactor[0][0] + rows[0][1] * cofactor[0][1] + rows[0][2] * cofactor[0][2];
  Vector3 out{};
  for (int j = 0; j < 3; ++j) {
    out[static_cast<size_t>(j)] = (n[0] * cofactor[0][static_cast<size_t>(j)] + n[1] * cofactor[1][static_cast<size_t>(j)] +
                                   n[2] * cofactor[2][static_cast<size_t>(j)]) / determinant;
  }
  return out;
}

}  // namespace

double NormalAngleDegrees(const XSceneRead& scene, const XMeshRead& mesh, size_t face, int corner) {
  const Matrix4 toScene = scene.WorldOf(mesh.frame);
  const std::array<int, 3>& f = mesh.faces[face];
  const Vector3 r = TransformPoint(mesh.vertices[static_cast<size_t>(f[0])], toScene);
  const Vector3 s = TransformPoint(mesh.vertices[static_cast<size_t>(f[1])], toScene);
  const Vector3 t = TransformPoint(mesh.vertices[static_cast<size_t>(f[2])], toScene);
  // The face normal follows the written corner order, so a reversed winding shows as an angle near
  // 180.
  const Vector3 n = Cross({s[0] - r[0], s[1] - r[1], s[2] - r[2]}, {t[0] - r[0], t[1] - r[1], t[2] - r[2]});
  const Vector3 stored = NormalToScene(
      mesh.normals[static_cast<size_t>(mesh.normalFaces[face][static_cast<size_t>(corner)])], toScene);
  double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  double storedLength = std::sqrt(stored[0] * stored[0] + stored[1] * stored[1] + stored[2] * stored[2]);
  if (length == 0 || storedLength == 0) return 0;  // a face without area has no direction to miss
  double cosine = (n[0] * stored[0] + n[1] * stored[1] + n[2] * stored[2]) / (length * storedLength);
  // Rounding can push the cosine just past 1 or -1, outside the domain of acos.
  cosine = cosine > 1 ? 1 : cosine < -1 ? -1 : cosine;
  return std::acos(cosine) * 180.0 / 3.14159265358979323846;
}

bool Mirrors(const Matrix4& m) {
  const Vector3 x{m[0][0], m[0][1], m[0][2]}, y{m[1][0], m[1][1], m[1][2]}, z{m[2][0], m[2][1], m[2][2]};
  const Vector3 c = Cross(y, z);
  // The sign of x · (y × z) is that of the determinant: a scale of (-1, 1, 1) gives x = (-1, 0, 0)
  // and y × z = (1, 0, 0), so -1, which mirrors.
  return x[0] * c[0] + x[1] * c[1] + x[2] * c[2] < 0;
}
