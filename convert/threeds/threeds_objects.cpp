// Named objects of the editor chunk: one .x Frame per object, nested as the
// keyframer hierarchy says, with the object's transform and mesh inside.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_matrix.h"
#include "threeds_mesh_state.h"
#include "threeds_reader_state.h"

namespace {

constexpr size_t kVertexBytes = 12;
constexpr size_t kFaceBytes = 8;
constexpr size_t kMappingBytes = 8;
constexpr size_t kMeshNameBytes = kThreedsNameBytes + 1;  // room for the "x" prefix

// A count from the file, cut to the records the chunk still holds.
int32_t CountWithin(ThreedsReaderState& reader, uint16_t count, size_t recordBytes) {
  uint64_t fits = BytesLeftInChunk(reader) / recordBytes;
  return static_cast<int32_t>(count < fits ? count : fits);
}

// A face material group: its name, then the numbers of its faces. A face
// listed by several groups belongs to the last.
uint32_t ReadFaceMaterial(ThreedsReaderState& reader, std::map<std::string, int32_t>& groupByName) {
  MeshState& mesh = reader.mesh;
  ChunkSpan chunk = BeginChunk(reader);
  ReadChunkName(reader);
  auto [entry, added] = groupByName.try_emplace(reader.CurrentName, static_cast<int32_t>(groupByName.size()));
  if (added) mesh.faceGroupNames.push_back(entry->first);
  uint16_t count = Read3dsWord(reader);
  for (uint16_t i = 0; i < count && BytesLeftInChunk(reader) >= 2; ++i) {
    uint16_t face = Read3dsWord(reader);
    if (mesh.faceGroups != nullptr && face < mesh.faceCount) mesh.faceGroups[face] = entry->second;
  }
  return EndChunk(reader, chunk);
}

// Whether each open Frame's object is an ancestor of the next object: its
// parents' chain, followed at most as far as there are records.
void MarkAncestors(ThreedsReaderState& reader, int32_t parent, std::vector<bool>& marked) {
  for (int32_t steps = 0; parent != kNoRecord && steps < kThreedsTableEntries; ++steps) {
    if (marked[static_cast<size_t>(parent)]) break;
    marked[static_cast<size_t>(parent)] = true;
    parent = ParentRecordAt(reader, parent);
  }
}

// Closes the Frames down to the nearest open ancestor of the next object, so
// that it opens inside its parent's Frame.
void CloseFramesAfterObject(ThreedsReaderState& reader) {
  reader.FrameDepth += 1;
  reader.NodeIndex += 1;
  int32_t k = reader.NodeIndex;
  int32_t parent = ParentRecordAt(reader, k + 1);
  if (parent == k) return;  // the next object is this one's child: this Frame stays open
  int32_t target = 0;
  if (parent != kNoRecord) {
    std::vector<bool> ancestors(kThreedsTableEntries, false);
    MarkAncestors(reader, parent, ancestors);
    for (int32_t depth = reader.FrameDepth; depth-- > 0;) {
      if (ancestors[static_cast<size_t>(reader.OpenObjects[depth])]) {
        target = depth + 1;
        break;
      }
    }
  }
  while (reader.FrameDepth > target) {
    reader.Text().EndXBlock();
    reader.FrameDepth -= 1;
  }
  reader.CurrentWorldMatrix = reader.FrameMatrixStack[reader.FrameDepth];
}

// An object whose Frame would nest deeper than the text may opens beside
// the deepest Frame instead, inside that one's parent: its transform is then
// taken relative to the parent it opens in, so it keeps its place in the
// world.
void KeepFrameDepthWithinLimit(ThreedsReaderState& reader) {
  while (reader.FrameDepth >= kThreedsMaxObjectDepth) {
    reader.Text().EndXBlock();
    reader.FrameDepth -= 1;
    reader.CurrentWorldMatrix = reader.FrameMatrixStack[reader.FrameDepth];
  }
}

// Whether a transform only moves points: their flat normals stay as they are.
bool OnlyTranslates(const D3DXMATRIX& m) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// The object's transform: vertices into the object's own space relative to
// its pivot, with their normals in that space, and the mesh matrix relative
// to the parent Frame. The Frame moves the pivot back, so that without its
// animation the object stands where the scene puts it. True when the pivot
// moved the Frame.
bool PlaceMeshInFrame(ThreedsReaderState& reader) {
  D3DXMATRIX& meshMatrix = reader.meshMatrix;
  D3DXMATRIX inverse;
  D3DXMatrixIdentity(&inverse);
  InverseAffineMatrix(&inverse, &meshMatrix);
  D3DVECTOR pivot = PivotAt(reader, reader.NodeIndex + 1);
  inverse.m[3][0] -= pivot.x;
  inverse.m[3][1] -= pivot.y;
  inverse.m[3][2] -= pivot.z;
  // Normals from the vertices as they come when only a shift lies between,
  // so that they do not take on its rounding.
  bool shiftOnly = OnlyTranslates(inverse);
  if (shiftOnly) ComputeFaceNormals(reader.budget, reader.mesh, false);
  TransformVertices(reader.mesh, inverse);
  if (!shiftOnly) ComputeFaceNormals(reader.budget, reader.mesh, Determinant3(inverse) < 0);
  D3DXMATRIX parentInverse;
  D3DXMatrixIdentity(&parentInverse);
  InverseAffineMatrix(&parentInverse, &reader.ParentWorldMatrix);
  D3DXMATRIX world = meshMatrix;
  bool pivotMoved = pivot.x != 0 || pivot.y != 0 || pivot.z != 0;
  if (pivotMoved) {
    D3DXMATRIX toPivot;
    D3DXMatrixIdentity(&toPivot);
    toPivot.m[3][0] = pivot.x;
    toPivot.m[3][1] = pivot.y;
    toPivot.m[3][2] = pivot.z;
    MultiplyMatrix4(&world, &toPivot, &meshMatrix);
  }
  D3DXMATRIX local;
  MultiplyMatrix4(&local, &world, &parentInverse);
  reader.CurrentWorldMatrix = world;
  meshMatrix = local;
  return pivotMoved;
}

void WriteMeshBody(ThreedsReaderState& reader, MeshState& mesh, const char* meshName, const char* materialName) {
  XTextBuffer& text = reader.Text();
  text.BeginXMesh(meshName);
  text.WriteVectorList(mesh.vertexCount, mesh.vertices);
  if (mesh.faceCount > 0) text.WriteFaceList(mesh.faceCount, mesh.faces);
  if (materialName[0] != '\0') {
    char listName[kThreedsNameBytes];
    std::snprintf(listName, sizeof listName, "%s", materialName);
    text.WriteMeshMaterialList(1, mesh.faceCount, mesh.materialIndex, listName);
  }
  if (mesh.normalCount > 0) {
    text.BeginMeshNormals();
    text.WriteVectorList(mesh.normalCount, mesh.normals);
    text.WriteFaceList(mesh.faceCount, mesh.normalIndices);
    text.EndXBlock();
  }
  if (mesh.mappingCount > 0 && mesh.vertexCount > 0) {
    // One pair per vertex: pairs the chunk lacks are (0, 0), extra pairs are
    // not written. The pairs are written from the mesh's own array, which
    // nothing reads after this.
    if (mesh.mappingCount < mesh.vertexCount) {
      const size_t had = static_cast<size_t>(mesh.mappingCount) * sizeof(MappingCoord);
      mesh.mapping = static_cast<MappingCoord*>(
          mesh.arrays->mapping.Grow(static_cast<size_t>(mesh.vertexCount) * sizeof(MappingCoord), had));
      if (mesh.mapping != nullptr) {
        std::memset(static_cast<void*>(mesh.mapping + mesh.mappingCount), 0,
                    static_cast<size_t>(mesh.vertexCount - mesh.mappingCount) * sizeof(MappingCoord));
      }
      mesh.mappingCount = mesh.mapping != nullptr ? mesh.vertexCount : 0;
    }
    if (mesh.mapping != nullptr) {
      text.BeginMeshTextureCoords();
      text.WriteTextureCoords(mesh.vertexCount, mesh.mapping);
      text.EndXBlock();
    }
  }
  text.EndXBlock();
}

// The faces of one material group with the vertices they use, numbered
// anew in the order the faces first use them.
bool ExtractFaceGroup(ThreedsReaderState& reader, const MeshState& mesh, const std::vector<int32_t>& faces, std::vector<int32_t>& newIndex,
                      MeshState& part) {
  part.faceCount = static_cast<int32_t>(faces.size());
  part.faces = TakeMeshArray<MeshFace>(reader.budget, part.arrays->faces, part.faceCount);
  std::vector<int32_t> used;
  for (size_t f = 0; f < faces.size(); ++f) {
    const MeshFace& face = mesh.faces[faces[f]];
    for (int j = 0; j < 3; ++j) {
      int32_t& slot = newIndex[static_cast<size_t>(face.index[j])];
      if (slot < 0) {
        slot = static_cast<int32_t>(used.size());
        used.push_back(face.index[j]);
      }
      if (part.faces != nullptr) part.faces[f].index[j] = slot;
    }
  }
  // The next group starts from no numbers.
  for (int32_t vertex : used) newIndex[static_cast<size_t>(vertex)] = -1;
  part.vertexCount = static_cast<int32_t>(used.size());
  part.vertices = TakeMeshArray<D3DVECTOR>(reader.budget, part.arrays->vertices, part.vertexCount);
  if (part.faces == nullptr || part.vertices == nullptr) return false;
  for (size_t v = 0; v < used.size(); ++v) part.vertices[v] = mesh.vertices[used[v]];
  if (mesh.normalCount > 0) {
    part.normalCount = part.faceCount * 3;
    part.normals = TakeMeshArray<D3DVECTOR>(reader.budget, part.arrays->normals, part.normalCount);
    part.normalIndices = TakeMeshArray<MeshFace>(reader.budget, part.arrays->normalIndices, part.faceCount);
    if (part.normals == nullptr || part.normalIndices == nullptr) return false;
    for (size_t f = 0; f < faces.size(); ++f) {
      for (int j = 0; j < 3; ++j) {
        int32_t at = static_cast<int32_t>(f) * 3 + j;
        part.normals[at] = mesh.normals[mesh.normalIndices[faces[f]].index[j]];
        part.normalIndices[f].index[j] = at;
      }
    }
  }
  if (mesh.mappingCount > 0) {
    part.mappingCount = part.vertexCount;
    part.mapping = TakeMeshArray<MappingCoord>(reader.budget, part.arrays->mapping, part.mappingCount);
    if (part.mapping == nullptr) return false;
    for (size_t v = 0; v < used.size(); ++v) {
      part.mapping[v] = used[v] < mesh.mappingCount ? mesh.mapping[used[v]] : MappingCoord{0, 0};
    }
  }
  return true;
}

// A mesh whose faces use several materials: one child Frame per material
// group, each with a Mesh of that group's faces, so that the object's own
// Frame keeps its transform and its animation for all of them. Faces that
// no group lists come last, without a material.
void WriteMeshPerFaceGroup(ThreedsReaderState& reader, MeshState& mesh, const char* meshName) {
  const size_t groups = mesh.faceGroupNames.size();
  std::vector<std::vector<int32_t>> facesOfGroup(groups + 1);
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    int32_t group = mesh.faceGroups[f];
    facesOfGroup[group == kNoFaceGroup ? groups : static_cast<size_t>(group)].push_back(f);
  }
  std::vector<int32_t> newIndex(static_cast<size_t>(mesh.vertexCount), -1);
  int32_t partNumber = 0;
  for (size_t group = 0; group <= groups; ++group) {
    if (facesOfGroup[group].empty()) continue;
    MeshState part = MeshOver(reader.partArrays);
    if (ExtractFaceGroup(reader, mesh, facesOfGroup[group], newIndex, part)) {
      char partName[kMeshNameBytes + 16];
      std::snprintf(partName, sizeof partName, "%s_%d", meshName, static_cast<int>(partNumber));
      reader.Text().BeginXFrame(partName);
      WriteMeshBody(reader, part, partName, group < groups ? mesh.faceGroupNames[group].c_str() : "");
      reader.Text().EndXBlock();
    }
    ReleaseMesh(part);
    ++partNumber;
  }
}

// Whether the faces lie in groups of at least two materials.
bool FacesUseSeveralMaterials(const MeshState& mesh) {
  if (mesh.faceGroups == nullptr) return false;
  int32_t first = kNoFaceGroup;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    int32_t group = mesh.faceGroups[f];
    if (group == kNoFaceGroup) continue;
    if (first == kNoFaceGroup) first = group;
    if (group != first) return true;
  }
  return false;
}

void WriteMesh(ThreedsReaderState& reader, const char* objectName, const char* materialName, bool writeTransform) {
  MeshState& mesh = reader.mesh;
  if (writeTransform) reader.Text().WriteFrameTransformMatrix(reader.meshMatrix);
  // A .x name must not start with a digit.
  char meshName[kMeshNameBytes];
  if (std::strtol(objectName, nullptr, 10) > 0) {
    std::snprintf(meshName, sizeof meshName, "x%s", objectName);
  } else {
    std::snprintf(meshName, sizeof meshName, "%s", objectName);
  }
  if (FacesUseSeveralMaterials(mesh)) {
    WriteMeshPerFaceGroup(reader, mesh, meshName);
    return;
  }
  WriteMeshBody(reader, mesh, meshName, materialName);
}

}  // namespace

uint32_t ReadNamedObject(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  if (ReadObjectName(reader) == -1) std::printf(">>>>* Dummy Object found\n");
  if (!reader.HierarchyPass) KeepFrameDepthWithinLimit(reader);
  reader.Text().BeginXFrame(reader.CurrentName);
  if (!reader.HierarchyPass) {
    reader.ParentWorldMatrix = reader.CurrentWorldMatrix;
    int32_t slot = reader.NodeIndex + 1;
    if (slot >= kThreedsTableEntries) {
      reader.tablesExceeded = true;
    } else {
      reader.OpenObjects[reader.FrameDepth] = slot;
      reader.FrameMatrixStack[reader.FrameDepth] = reader.CurrentWorldMatrix;
    }
  }
  reader.objectMeshWritten = false;
  RunChunkLoop(reader, ChunkLoopKind::kSkip, chunk, [&reader](uint16_t id) -> int64_t {
    switch (id) {
      case 0x4100:
        // A Frame holds one Mesh: a further mesh chunk of the object would
        // give text the X converter refuses.
        if (reader.objectMeshWritten) return kChunkNotListed;
        return ReadTriMesh(reader);
      case 0x4600:
        std::printf(">>>> Found Light chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadLight(reader);
      case 0x4700:
        std::printf(">>>> Found Camera chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadCamera(reader);
      case 0xB000:
        std::printf(">>>> Found Obj/Frame chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadNestedKeyframer(reader);
      default:
        return kChunkNotListed;
    }
  });
  if (!reader.HierarchyPass && !reader.tablesExceeded) CloseFramesAfterObject(reader);
  return EndChunk(reader, chunk);
}

uint32_t ReadTriMesh(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  char objectName[kThreedsNameBytes];
  std::snprintf(objectName, sizeof objectName, "%s", reader.CurrentName);
  char materialName[kThreedsNameBytes] = "";
  ReleaseMesh(reader.mesh);
  D3DXMatrixIdentity(&reader.meshMatrix);
  bool localAxesRead = false;
  RunChunkLoop(reader, ChunkLoopKind::kSkip, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x4110:
        return ReadVertexList(reader);
      case 0x4120: {
        char saved[kThreedsNameBytes];
        std::memcpy(saved, reader.CurrentName, sizeof saved);
        reader.CurrentName[0] = '\0';
        uint32_t length = ReadFaceList(reader);
        std::memcpy(materialName, reader.CurrentName, sizeof materialName);
        std::memcpy(reader.CurrentName, saved, sizeof saved);
        return length;
      }
      case 0x4140:
        return ReadMappingCoords(reader);
      case 0x4160:
        localAxesRead = true;
        return ReadMeshMatrix(reader);
      default:
        return kChunkNotListed;
    }
  });
  // Faces are checked and their normals made once the whole mesh is read, so
  // the order of the vertex and face chunks does not matter.
  DropFacesOutsideVertices(reader.mesh);
  // The hierarchy pass writes no text: its meshes need no normals.
  if (!reader.HierarchyPass) {
    bool pivotMoved = PlaceMeshInFrame(reader);
    if (reader.mesh.vertexCount > 0) {
      WriteMesh(reader, objectName, materialName, localAxesRead || pivotMoved);
      reader.objectMeshWritten = true;
    }
  }
  ReleaseMesh(reader.mesh);
  return EndChunk(reader, chunk);
}

uint32_t ReadVertexList(ThreedsReaderState& reader) {
  MeshState& mesh = reader.mesh;
  ChunkSpan chunk = BeginChunk(reader);
  uint16_t count = Read3dsWord(reader);
  std::printf("      Found (%d) number of vertices\n", static_cast<int>(count));
  // The hierarchy pass writes no mesh: it passes over the records.
  if (reader.HierarchyPass) return EndChunk(reader, chunk);
  mesh.vertexCount = CountWithin(reader, count, kVertexBytes);
  mesh.vertices = TakeMeshArray<D3DVECTOR>(reader.budget, mesh.arrays->vertices, mesh.vertexCount);
  if (mesh.vertices == nullptr) mesh.vertexCount = 0;
  for (int32_t i = 0; i < mesh.vertexCount; ++i) {
    float x = Read3dsFloat(reader);
    float y = Read3dsFloat(reader);
    float z = Read3dsFloat(reader);
    mesh.vertices[i] = D3DVECTOR{x, z, y};
  }
  return EndChunk(reader, chunk);
}

uint32_t ReadFaceList(ThreedsReaderState& reader) {
  MeshState& mesh = reader.mesh;
  ChunkSpan chunk = BeginChunk(reader);
  uint16_t count = Read3dsWord(reader);
  const int32_t records = CountWithin(reader, count, kFaceBytes);
  if (reader.HierarchyPass) {
    // Only the face material groups' chunks behind the records are read, for
    // their trace.
    Seek3dsFile(reader, static_cast<uint32_t>(Position3dsFile(reader) + static_cast<uint64_t>(records) * kFaceBytes));
  } else {
    mesh.faceCount = records;
    mesh.faces = TakeMeshArray<MeshFace>(reader.budget, mesh.arrays->faces, mesh.faceCount);
  }
  if (mesh.faces == nullptr) mesh.faceCount = 0;
  for (int32_t i = 0; i < mesh.faceCount; ++i) {
    int32_t a = Read3dsWord(reader);
    int32_t b = Read3dsWord(reader);
    int32_t c = Read3dsWord(reader);
    Read3dsWord(reader);  // edge flags
    mesh.faces[i] = MeshFace{{a, c, b}};
  }
  mesh.faceGroupNames.clear();
  mesh.faceGroups = TakeMeshArray<int32_t>(reader.budget, mesh.arrays->faceGroups, mesh.faceCount);
  for (int32_t i = 0; mesh.faceGroups != nullptr && i < mesh.faceCount; ++i) mesh.faceGroups[i] = kNoFaceGroup;
  std::map<std::string, int32_t> groupByName;
  RunChunkLoop(reader, ChunkLoopKind::kSkip, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x4130: return ReadFaceMaterial(reader, groupByName);
      case 0x4150: return ReadSmoothingGroups(reader);
      default: return kChunkNotListed;
    }
  });
  return EndChunk(reader, chunk);
}

uint32_t ReadSmoothingGroups(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  for (int32_t i = 0; i < reader.mesh.faceCount && BytesLeftInChunk(reader) >= 4; ++i) Read3dsDword(reader);
  return EndChunk(reader, chunk);
}

uint32_t ReadMappingCoords(ThreedsReaderState& reader) {
  MeshState& mesh = reader.mesh;
  ChunkSpan chunk = BeginChunk(reader);
  uint16_t count = Read3dsWord(reader);
  if (reader.HierarchyPass) return EndChunk(reader, chunk);
  mesh.mappingCount = CountWithin(reader, count, kMappingBytes);
  mesh.mapping = TakeMeshArray<MappingCoord>(reader.budget, mesh.arrays->mapping, mesh.mappingCount);
  if (mesh.mapping == nullptr) mesh.mappingCount = 0;
  for (int32_t i = 0; i < mesh.mappingCount; ++i) {
    float u = Read3dsFloat(reader);
    float v = Read3dsFloat(reader);
    mesh.mapping[i] = MappingCoord{u, v};
  }
  return EndChunk(reader, chunk);
}

uint32_t ReadMeshMatrix(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  D3DXMATRIX& matrix = reader.meshMatrix;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) matrix.m[row][column] = Read3dsFloat(reader);
  }
  // File axes (x, y, z) to output axes (x, z, y).
  for (int row = 0; row < 4; ++row) std::swap(matrix.m[row][1], matrix.m[row][2]);
  for (int column = 0; column < 3; ++column) std::swap(matrix.m[1][column], matrix.m[2][column]);
  matrix.m[0][3] = 0;
  matrix.m[1][3] = 0;
  matrix.m[2][3] = 0;
  matrix.m[3][3] = 1;
  return EndChunk(reader, chunk);
}
