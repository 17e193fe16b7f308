// The runtime's resource libraries as the stand-in ships them: the modules
// whose handles the core data block holds, and the light, matrix and camera
// libraries. Each answers from tables that a test or a script fills, and
// every question any of them is asked is recorded here, in the one runtime
// state that all of them share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace runtime {

// The kinds of numbered resources that have an exists function.
enum class ResourceKind : uint8_t {
  Animation,
  Bitmap,
  DLL,
  File,
  Image,
  Light,
  Matrix,
  Memblock,
  Mesh,
  Music,
  Object,
  Particles,
  Sound,
  Sprite,
  Terrain,
};
inline constexpr size_t kResourceKindCount = 15;

// Every function of those libraries that records what it was asked. The
// first fifteen are the exists functions, in the order of ResourceKind.
enum class RuntimeFunction : uint8_t {
  AnimationExist,
  BitmapExist,
  DLLExist,
  FileOpen,
  ImageExist,
  LightExist,
  MatrixExist,
  MemblockExist,
  MeshExist,
  MusicExist,
  ObjectExist,
  ParticlesExist,
  SoundExist,
  SpriteExist,
  TerrainExist,
  ImageWidth,
  ImageHeight,
  MatrixWidth,
  MatrixDepth,
  MatrixXSegments,
  MatrixZSegments,
  MoveLeft,
  MoveRight,
  MoveUp,
  MoveDown,
};
inline constexpr size_t kRuntimeFunctionCount = 25;

RuntimeFunction ExistsFunction(ResourceKind kind);
// "OBJECT", "PARTICLES", ... as a script writes them; false for a word that
// names no kind.
bool ParseResourceKind(const std::string& word, ResourceKind* kind);
// The decorated export name and the file of the library that exports it.
const char* DecoratedName(RuntimeFunction function);
const char* LibraryFileName(RuntimeFunction function);

// One question put to a runtime function: the resource number (the camera
// number for a move) and, for a move, the bits of the float distance.
struct RuntimeAsk {
  RuntimeFunction function;
  int32_t number;
  uint32_t distanceBits;
};

// Numbers in use, per kind.
void SetResourceInUse(ResourceKind kind, int32_t number, bool inUse);
bool ResourceInUse(ResourceKind kind, int32_t number);

// Sizes that the image and matrix libraries report; 0 for unknown numbers.
void SetImageSize(int32_t image, int32_t width, int32_t height);
void SetMatrixSize(int32_t matrix, int32_t width, int32_t depth, int32_t xSegments, int32_t zSegments);

// What the libraries' exports do: record the question, then answer it.
int32_t AnswerExists(ResourceKind kind, int32_t number);
int32_t AnswerSize(RuntimeFunction query, int32_t number);
void RecordCameraMove(RuntimeFunction move, int32_t camera, float distance);

// Every question since the last clear, in call order.
const std::vector<RuntimeAsk>& RuntimeAsks();
std::vector<int32_t> NumbersAsked(RuntimeFunction function);
void ClearRuntimeAsks();

// Forgets numbers in use, sizes and questions.
void ResetResourceRecords();

// The twelve module libraries whose handles the core data block holds.
struct ResourceModuleFile {
  size_t offset;         // byte offset of the handle word in the core data block
  const char* fileName;  // as LoadLibraryA finds it
};
const std::vector<ResourceModuleFile>& ResourceModuleFiles();
// Loads every module and stores its handle in the core block's field;
// modules already loaded stay as they are. False with *error names the first
// library that did not load.
bool LoadResourceModules(std::string* error);
// Frees what LoadResourceModules loaded and clears those fields.
void UnloadResourceModules();

}  // namespace runtime
