// The conversion driver: two reading passes over the 3DS file, the first for
// the keyframer hierarchy, the second for the text, which is written last.
#include "threeds_to_x.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <windows.h>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_mesh_state.h"
#include "threeds_reader_state.h"

namespace {

constexpr uint16_t kMainChunk = 0x4D4D;
constexpr int kNotMainChunk = 1;
constexpr int kMainChunkRead = 3;

// Every entry as the system's identity call leaves it, the matrix made once
// and copied: one library call instead of one per entry.
void ResetTables(ThreedsReaderState& reader) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  std::fill_n(reader.ParentIds, kThreedsTableEntries, int16_t{0});
  std::fill_n(reader.ParentRecords, kThreedsTableEntries, kNoRecord);
  std::fill_n(reader.OpenObjects, kThreedsTableEntries, 0);
  std::fill_n(reader.Pivots, kThreedsTableEntries, D3DVECTOR{0, 0, 0});
  std::fill_n(reader.FrameMatrixStack, kThreedsTableEntries, identity);
  reader.keyframerNodes.clear();
  reader.recordedNodeNames.clear();
  reader.tablesExceeded = false;
}

// One pass over the file with the given buffer; the result of Read3dsFile.
int RunPass(XTextBuffer* buffer) {
  ThreedsReaderState& reader = Reader();
  reader.textBuffer = buffer;
  int result = Read3dsFile();
  ReleaseMeshState();
  reader.textBuffer = nullptr;
  return result;
}

void WriteTextFile(const char* targetPath, const XTextBuffer& text) {
  DeleteFileA(targetPath);
  HANDLE file = CreateFileA(targetPath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return;
  DWORD written = 0;
  WriteFile(file, text.GetXText(), static_cast<DWORD>(text.GetXTextLength()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int Read3dsFile() {
  uint16_t id = Read3dsWord();
  if (id != kMainChunk) return kNotMainChunk;
  std::printf("> Found Main chunk id of %0X\n", static_cast<unsigned>(id));
  ReadMainChunk();
  return kMainChunkRead;
}

uint32_t ReadMainChunk() {
  ChunkSpan chunk = BeginChunk();
  RunChunkLoop(ChunkLoopKind::kWordScan, chunk, [](uint16_t id) -> int64_t {
    switch (id) {
      case 0x3D3D:
        std::printf(">> Found *Editor* chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadEditorChunk();
      case 0xB000:
        std::printf(">> Found *Keyframer* chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadKeyframerChunk();
      default:
        return kChunkNotListed;
    }
  });
  return EndChunk(chunk);
}

uint32_t ReadEditorChunk() {
  ThreedsReaderState& reader = Reader();
  ChunkSpan chunk = BeginChunk();
  RunChunkLoop(ChunkLoopKind::kWordScan, chunk, [](uint16_t id) -> int64_t {
    switch (id) {
      case 0x1100: case 0x1201: case 0x1300: case 0x1400: case 0x1420: case 0x1450: case 0x1500:
      case 0x2200: case 0x2201: case 0x2210: case 0x2300: case 0x2302: case 0x3000:
        return SkipChunk();
      case 0x1200:
        std::printf(">>> Found Backgr chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadBackgroundColor();
      case 0x2100:
        std::printf(">>> Found Ambient chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadColorChunk();
      case 0x4000:
        std::printf(">>> Found Object chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadNamedObject();
      case 0x7001:
        std::printf(">>> Found View main def chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadViewportLayout();
      case 0xAFFF:
        std::printf(">>> Found Materials chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadMaterialEntry();
      default:
        return kChunkNotListed;
    }
  });
  if (!reader.HierarchyPass) {
    while (reader.FrameDepth > 0) {
      Text().EndXBlock();
      reader.FrameDepth -= 1;
    }
  }
  return EndChunk(chunk);
}

uint32_t ReadKeyframerChunk() {
  ChunkSpan chunk = BeginChunk();
  RunChunkLoop(ChunkLoopKind::kSkip, chunk, [](uint16_t id) -> int64_t {
    switch (id) {
      case 0x7001: return ReadViewportLayout();
      case 0xB001: case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
        return ReadKeyframerNode(id);
      case 0xB008: return ReadKeyframerSegment();
      default: return kChunkNotListed;
    }
  });
  return EndChunk(chunk);
}

int32_t Convert3dsToX(const char* sourcePath, const char* targetPath) {
  ThreedsReaderState& reader = Reader();
  ResetTables(reader);

  if (!Open3dsFile(sourcePath)) return kThreedsToXCannotOpen;
  XTextBuffer* hierarchyText = new XTextBuffer;
  reader.NodeIndex = 0;
  reader.HierarchyPass = true;
  int firstPass = RunPass(hierarchyText);
  delete hierarchyText;
  Close3dsFile();
  ResolveParentRecords();
  reader.keyframerNodes = std::vector<KeyframerNode>();
  reader.recordedNodeNames = std::unordered_set<std::string>();
  // A file that is not a 3DS scene is refused here instead of becoming an
  // empty scene.
  if (firstPass != kMainChunkRead) return kThreedsToXNotAScene;
  if (reader.tablesExceeded) return kThreedsToXTooLarge;

  if (!Open3dsFile(sourcePath)) return kThreedsToXCannotOpen;
  XTextBuffer* text = new XTextBuffer;
  text->WriteXHeader();
  reader.NodeIndex = -1;
  DestroyTrackList(reader.TrackList);
  reader.FrameDepth = 0;
  D3DXMatrixIdentity(&reader.ParentWorldMatrix);
  D3DXMatrixIdentity(&reader.CurrentWorldMatrix);
  reader.HierarchyPass = false;
  RunPass(text);
  reader.textBuffer = text;
  WriteXAnimationSet();
  reader.textBuffer = nullptr;
  DestroyTrackList(reader.TrackList);
  Close3dsFile();

  int32_t result = kThreedsToXDone;
  if (reader.tablesExceeded || text->Overflowed()) {
    result = kThreedsToXTooLarge;
  } else {
    WriteTextFile(targetPath, *text);
  }
  delete text;
  return result;
}
