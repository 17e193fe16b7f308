// The conversion driver: two reading passes over the 3DS file, the first for
// the keyframer hierarchy, the second for the text, which is written last.
#include "threeds_to_x.h"

#include <algorithm>
#include <cstdio>
#include <memory>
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
int RunPass(ThreedsReaderState& reader, XTextBuffer& buffer) {
  reader.textBuffer = &buffer;
  int result = Read3dsFile(reader);
  ReleaseMesh(reader.mesh);
  reader.textBuffer = nullptr;
  return result;
}

// The text whole in a file that holds nothing else, or false. An earlier
// conversion's text that cannot be deleted (read-only, held by another
// program) makes the open fail instead of being read back as this scene.
bool WriteTextFile(const char* targetPath, const XTextBuffer& text) {
  DeleteFileA(targetPath);
  // No sharing while it is written: nobody else writes into it meanwhile.
  HANDLE file = CreateFileA(targetPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  const DWORD length = static_cast<DWORD>(text.GetXTextLength());
  DWORD written = 0;
  const bool whole = WriteFile(file, text.GetXText(), length, &written, nullptr) && written == length;
  const bool closed = CloseHandle(file) != FALSE;
  if (whole && closed) return true;
  // Nothing of a text cut short stays to be read as a scene.
  DeleteFileA(targetPath);
  return false;
}

}  // namespace

int Read3dsFile(ThreedsReaderState& reader) {
  uint16_t id = Read3dsWord(reader);
  if (id != kMainChunk) return kNotMainChunk;
  std::printf("> Found Main chunk id of %0X\n", static_cast<unsigned>(id));
  ReadMainChunk(reader);
  return kMainChunkRead;
}

uint32_t ReadMainChunk(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  RunChunkLoop(reader, ChunkLoopKind::kWordScan, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x3D3D:
        std::printf(">> Found *Editor* chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadEditorChunk(reader);
      case 0xB000:
        std::printf(">> Found *Keyframer* chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadKeyframerChunk(reader);
      default:
        return kChunkNotListed;
    }
  });
  return EndChunk(reader, chunk);
}

uint32_t ReadEditorChunk(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  RunChunkLoop(reader, ChunkLoopKind::kWordScan, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x1100: case 0x1201: case 0x1300: case 0x1400: case 0x1420: case 0x1450: case 0x1500:
      case 0x2200: case 0x2201: case 0x2210: case 0x2300: case 0x2302: case 0x3000:
        return SkipChunk(reader);
      case 0x1200:
        std::printf(">>> Found Backgr chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadBackgroundColor(reader);
      case 0x2100:
        std::printf(">>> Found Ambient chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadColorChunk(reader);
      case 0x4000:
        std::printf(">>> Found Object chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadNamedObject(reader);
      case 0x7001:
        std::printf(">>> Found View main def chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadViewportLayout(reader);
      case 0xAFFF:
        std::printf(">>> Found Materials chunk id of %0X\n", static_cast<unsigned>(id));
        return ReadMaterialEntry(reader);
      default:
        return kChunkNotListed;
    }
  });
  if (!reader.HierarchyPass) {
    while (reader.FrameDepth > 0) {
      reader.Text().EndXBlock();
      reader.FrameDepth -= 1;
    }
  }
  return EndChunk(reader, chunk);
}

uint32_t ReadKeyframerChunk(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  RunChunkLoop(reader, ChunkLoopKind::kSkip, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0x7001: return ReadViewportLayout(reader);
      case 0xB001: case 0xB002: case 0xB003: case 0xB004: case 0xB005: case 0xB006: case 0xB007:
        return ReadKeyframerNode(reader, id);
      case 0xB008: return ReadKeyframerSegment(reader);
      default: return kChunkNotListed;
    }
  });
  return EndChunk(reader, chunk);
}

int32_t Convert3dsToX(const char* sourcePath, const char* targetPath) {
  // Everything the conversion holds is the state's and the two texts': a
  // failure anywhere, also running out of memory, releases it all.
  auto state = std::make_unique<ThreedsReaderState>();
  ThreedsReaderState& reader = *state;
  CarriedValues carried(reader);
  ResetTables(reader);

  if (!Open3dsFile(reader, sourcePath)) return kThreedsToXCannotOpen;
  int firstPass = 0;
  {
    XTextBuffer hierarchyText;
    reader.NodeIndex = 0;
    reader.HierarchyPass = true;
    firstPass = RunPass(reader, hierarchyText);
  }
  ResolveParentRecords(reader);
  reader.keyframerNodes = std::vector<KeyframerNode>();
  reader.recordedNodeNames = std::set<std::string>();
  // A file that is not a 3DS scene is refused here instead of becoming an
  // empty scene.
  if (firstPass != kMainChunkRead) return kThreedsToXNotAScene;
  if (reader.budget.Refused()) {
    NoteCostRefusal(reader.budget);
    return kThreedsToXTooLarge;
  }
  // The tracks alone would write more text than the X converter takes.
  if (reader.tablesExceeded || reader.leastTrackText > kXTextCapacity) return kThreedsToXTooLarge;

  Rewind3dsFile(reader);
  XTextBuffer text;
  text.WriteXHeader();
  reader.NodeIndex = -1;
  DestroyTrackList(reader.TrackList);
  reader.FrameDepth = 0;
  D3DXMatrixIdentity(&reader.ParentWorldMatrix);
  D3DXMatrixIdentity(&reader.CurrentWorldMatrix);
  reader.HierarchyPass = false;
  RunPass(reader, text);
  reader.textBuffer = &text;
  WriteXAnimationSet(reader);
  reader.textBuffer = nullptr;
  DestroyTrackList(reader.TrackList);

  if (reader.budget.Refused()) {
    NoteCostRefusal(reader.budget);
    return kThreedsToXTooLarge;
  }
  if (reader.tablesExceeded || text.Overflowed()) return kThreedsToXTooLarge;
  if (!reader.budget.ChargeWrite(text.GetXTextLength(), "the .x text")) {
    NoteCostRefusal(reader.budget);
    return kThreedsToXTooLarge;
  }
  if (!WriteTextFile(targetPath, text)) return kThreedsToXCannotWrite;
  return kThreedsToXDone;
}
