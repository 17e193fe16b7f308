// orvek-host dump FILE.kvx: reads a block with the KVX reader and prints its
// tree: frames, meshes, the animation set.
#include <cstdio>
#include <string>
#include <vector>

#include <convert/kvx_reader.h>
#include <runtime/host_commands.h>
#include <windows.h>

namespace {

// Reads a whole file into memory, hands it to ParseKvxBlock, then prints the parsed object as an
// indented tree with two spaces per depth level. PrintFrame and PrintMesh recurse into each other,
// since frames carry meshes and meshes carry vertex frames. The animation set is printed
// afterwards by walking its linked list. The caller owns the parsed object and deletes it once
// everything has printed. The exit status is 2 for a wrong argument count, 1 when the file cannot
// be read or parsed, and 0 otherwise.
void Indent(int depth) { std::printf("%*s", depth * 2, ""); }

// Only type codes 4, 5 and 6 get a name; any other value prints as "other" beside its number.
const char* PrimitiveName(uint32_t type) {
  switch (type) {
    case 4: return "triangle list";
    case 5: return "triangle strip";
    case 6: return "triangle fan";
    default: return "other";
  }
}

void PrintVector(const char* label, const D3DVECTOR& v) { std::printf("%s (%g, %g, %g)", label, v.x, v.y, v.z); }

void PrintMatrix(int depth, const char* label, const D3DMATRIX& m) {
  Indent(depth);
  std::printf("%s", label);
  for (int r = 0; r < 4; ++r) std::printf(" [%g %g %g %g]", m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]);
  std::printf("\n");
}

void PrintColor(const char* label, const D3DCOLORVALUE& c) { std::printf(" %s (%g, %g, %g, %g)", label, c.r, c.g, c.b, c.a); }

// Declared ahead because PrintMesh prints a mesh's vertex frames through it.
void PrintFrame(const KvxFrame& frame, int depth);

void PrintMesh(const KvxMesh& mesh, int depth) {
  Indent(depth);
  std::printf("mesh fvf 0x%X, %u bytes per vertex, %d vertices%s, %u indices%s, %s (%u), draw %d vertices %d primitives\n",
              mesh.fvf, mesh.vertexSize, mesh.vertexCount, mesh.vertices ? "" : " (no buffer)", mesh.indexCount,
              mesh.indexCount && !mesh.indices ? " (no buffer)" : "", PrimitiveName(mesh.primitiveType),
              mesh.primitiveType, mesh.drawVertexCount, mesh.drawPrimitiveCount);
  // A declaration is counted only when fvf is 0. Counting stops at the first element whose Stream
  // is 0xFF or at kKvxDeclarationElements, whichever comes first.
  if (mesh.fvf == 0) {
    size_t elements = 0;
    while (elements < kKvxDeclarationElements && mesh.declaration[elements].Stream != 0xFF) ++elements;
    Indent(depth + 1);
    std::printf("declaration, %zu elements\n", elements);
  }
  Indent(depth + 1);
  std::printf("material");
  PrintColor("diffuse", mesh.material.Diffuse);
  PrintColor("ambient", mesh.material.Ambient);
  PrintColor("specular", mesh.material.Specular);
  PrintColor("emissive", mesh.material.Emissive);
  std::printf(" power %g\n", mesh.material.Power);
  Indent(depth + 1);
  std::printf("bones %u\n", mesh.boneCount);
  // Each list is walked only when its pointer is set, so a count without a buffer prints the count
  // alone.
  for (uint32_t i = 0; mesh.bones && i < mesh.boneCount; ++i) {
    Indent(depth + 2);
    std::printf("bone \"%s\", %u influences\n", mesh.bones[i].name, mesh.bones[i].influenceCount);
  }
  Indent(depth + 1);
  std::printf("textures %u\n", mesh.textureCount);
  for (uint32_t i = 0; mesh.textures && i < mesh.textureCount; ++i) {
    Indent(depth + 2);
    std::printf("texture \"%s\"\n", mesh.textures[i].name);
  }
  Indent(depth + 1);
  std::printf("multi-materials %u\n", mesh.multiMaterialCount);
  for (uint32_t i = 0; mesh.multiMaterials && i < mesh.multiMaterialCount; ++i) {
    Indent(depth + 2);
    std::printf("multi-material \"%s\"", mesh.multiMaterials[i].name);
    PrintColor("diffuse", mesh.multiMaterials[i].material.Diffuse);
    std::printf("\n");
  }
  Indent(depth + 1);
  std::printf("vertex frames %u\n", mesh.vertexFrameCount);
  for (uint32_t i = 0; mesh.vertexFrames && i < mesh.vertexFrameCount; ++i) PrintFrame(mesh.vertexFrames[i], depth + 2);
}

void PrintFrame(const KvxFrame& frame, int depth) {
  Indent(depth);
  std::printf("frame \"%s\"", frame.name);
  PrintVector(" position", frame.position);
  PrintVector(" rotation", frame.rotation);
  PrintVector(" scale", frame.scale);
  std::printf("\n");
  PrintMatrix(depth + 1, "matrix", frame.baseMatrix);
  if (frame.mesh) PrintMesh(*frame.mesh, depth + 1);
  // Children one level deeper, siblings at the same level; the reader bounds
  // the nesting.
  if (frame.child) PrintFrame(*frame.child, depth + 1);
  // Siblings recurse as well, so call depth grows with the length of a sibling chain as well as
  // with nesting.
  if (frame.sibling) PrintFrame(*frame.sibling, depth);
}

void PrintAnimationSet(const KvxAnimationSet& set) {
  std::printf("animation set \"%s\", length %u\n", set.name, set.length);
  // Animations form a singly linked list that ends at a null next.
  for (const KvxAnimation* a = set.firstAnimation; a; a = a->next) {
    Indent(1);
    std::printf("animation \"%s\": %u position, %u rotation, %u scale, %u matrix keys", a->name, a->positionKeyCount,
                a->rotationKeyCount, a->scaleKeyCount, a->matrixKeyCount);
    // Bone-matrix details print only when noBoneMatrices is exactly 0.
    if (a->noBoneMatrices == 0) {
      std::printf(", bone matrices %d frames x %d, %u vertex bone indices", a->frameCount, a->matricesPerFrame,
                  a->vertexBoneIndexCount);
    }
    std::printf("\n");
  }
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
  FILE* file = PathFopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

int DumpBlock(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: orvek-host dump FILE.kvx\n");
    return 2;
  }
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(args[0], &bytes)) {
    std::fprintf(stderr, "orvek-host: cannot read '%s'\n", args[0].c_str());
    return 1;
  }
  KvxObject* object = nullptr;
  if (!ParseKvxBlock(bytes.data(), bytes.size(), &object)) {
    std::fprintf(stderr, "orvek-host: '%s' is no readable KVX block\n", args[0].c_str());
    return 1;
  }
  std::printf("KVX block, %zu bytes\n", bytes.size());
  // A block without frames or without an animation set still dumps, and each missing part gets its
  // own line.
  if (object->rootFrame) {
    PrintFrame(*object->rootFrame, 0);
  } else {
    std::printf("no frames\n");
  }
  if (object->animationSet) {
    PrintAnimationSet(*object->animationSet);
  } else {
    std::printf("no animation set\n");
  }
  delete object;
  return 0;
}

runtime::HostCommandRegistrar registrar("dump", "dump FILE.kvx", DumpBlock);

}  // namespace
