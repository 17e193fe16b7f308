// Object nodes of the keyframer: the hierarchy in the first pass, the
// tracks in the second.
#include <cstdio>
#include <cstring>
#include <vector>

#include "threeds_chunk_loop.h"
#include "threeds_handlers.h"
#include "threeds_reader_state.h"

namespace {

constexpr char kDummyNodeName[] = "$$$DUMMY";
constexpr uint16_t kObjectNodeChunk = 0xB002;
constexpr uint16_t kCameraNodeChunk = 0xB003;
constexpr uint16_t kOmniLightNodeChunk = 0xB005;
constexpr uint16_t kSpotLightNodeChunk = 0xB007;
constexpr size_t kVectorKeyBytes = 2 + 4 + 12;
constexpr size_t kRotationKeyBytes = 2 + 4 + 16;
// The least text a track of the animation set writes: "Animation
// x3ds_anim_N {", its Frame's name in braces and the closing brace, each on
// its own line.
constexpr uint64_t kLeastTrackTextBytes = 24 + 3 + 2;

bool IsDummyName(const char* name) {
  for (const char* dummy = kDummyNodeName; *dummy != '\0'; ++dummy, ++name) {
    const char c = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 'a' + 'A') : *name;
    if (c != *dummy) return false;
  }
  return *name == '\0';
}

// The common track header; the key count, or 0 when the track has none or
// the node keeps no track.
int32_t ReadTrackHeader(ThreedsReaderState& reader, size_t keyBytes) {
  if (reader.currentTrack == nullptr) return 0;
  uint16_t words[7];
  for (uint16_t& word : words) word = Read3dsWord(reader);
  int32_t count = static_cast<int16_t>(words[5]);
  if (count <= 0) return 0;
  uint64_t fits = BytesLeftInChunk(reader) / keyBytes;
  count = count < static_cast<int64_t>(fits) ? count : static_cast<int32_t>(fits);
  // Past the file's bound no key is kept, and the conversion is refused.
  if (!reader.budget.Charge(static_cast<uint64_t>(count), sizeof(KeyNode), "keyframer keys")) return 0;
  return count;
}

// The key's frame: the low half of its frame number; the high half and the
// key's flags are not read as spline values.
int16_t ReadKeyFrame(ThreedsReaderState& reader) {
  int16_t frame = static_cast<int16_t>(Read3dsWord(reader));
  Read3dsDword(reader);
  return frame;
}

uint32_t ReadVectorTrack(ThreedsReaderState& reader, KeyList TrackNode::*keys, int32_t TrackNode::*keyCount) {
  ChunkSpan chunk = BeginChunk(reader);
  int32_t count = ReadTrackHeader(reader, kVectorKeyBytes);
  TrackNode* track = reader.currentTrack;
  for (int32_t i = 0; i < count; ++i) {
    KeyNode* key = new KeyNode;
    key->frame = ReadKeyFrame(reader);
    float x = Read3dsFloat(reader);
    float y = Read3dsFloat(reader);
    float z = Read3dsFloat(reader);
    key->x = x;
    key->y = z;
    key->z = y;
    AppendToList(track->*keys, key);
  }
  // The count always matches the keys listed, also after a second chunk of
  // the same track.
  if (count > 0) track->*keyCount += count;
  return EndChunk(reader, chunk);
}

// The header recorded the node before its instance name came: the entry
// goes back to what no node filled.
void UndoNodeRecord(ThreedsReaderState& reader) {
  reader.NodeIndex -= 1;
  reader.ParentIds[reader.NodeIndex] = 0;
  reader.Pivots[reader.NodeIndex] = D3DVECTOR{0, 0, 0};
  reader.currentNode.record = kNoRecord;
  reader.currentNodeRecorded = false;
}

}  // namespace

uint32_t ReadKeyframerNode(ThreedsReaderState& reader, uint16_t nodeChunk) {
  ChunkSpan chunk = BeginChunk(reader);
  // Cameras and lights stand for editor objects as object nodes do; their
  // targets and the ambient light do not. Only object nodes carry tracks.
  bool objectNode = nodeChunk == kObjectNodeChunk;
  reader.currentNodeRecordable = objectNode || nodeChunk == kCameraNodeChunk || nodeChunk == kOmniLightNodeChunk ||
                                 nodeChunk == kSpotLightNodeChunk;
  reader.currentNodeRecorded = false;
  reader.currentNodeInstance = false;
  reader.currentNodeNameTaken = false;
  reader.currentNode = KeyframerNode{};
  reader.currentNode.id = static_cast<uint16_t>(reader.keyframerNodes.size());
  reader.currentNodeDummyName = false;
  // Every node is charged: a file of nodes with nothing in them still makes
  // the reader hold a record, and a track, for each.
  const bool charged =
      reader.HierarchyPass
          ? reader.budget.Charge(1, sizeof(KeyframerNode), "keyframer nodes")
          : !objectNode || reader.budget.Charge(1, sizeof(TrackNode), "keyframer tracks");
  reader.currentTrack = reader.HierarchyPass || !objectNode || !charged ? nullptr : new TrackNode;
  RunChunkLoop(reader, ChunkLoopKind::kSkip, chunk, [&](uint16_t id) -> int64_t {
    switch (id) {
      case 0xB010:
        return ReadNodeHeader(reader);
      case 0xB011: {
        uint32_t length = SkipChunk(reader);
        // An instance has no track of its own.
        delete reader.currentTrack;
        reader.currentTrack = nullptr;
        reader.currentNodeInstance = true;
        if (reader.HierarchyPass && reader.currentNodeRecorded && reader.currentNodeNameTaken) UndoNodeRecord(reader);
        return length;
      }
      case 0xB013:
        return ReadPivot(reader);
      case 0xB020:
        return ReadPositionTrack(reader);
      case 0xB021:
        return ReadRotationTrack(reader);
      case 0xB022:
        return ReadScaleTrack(reader);
      case 0xB030:
        return ReadNodeId(reader);
      default:
        return kChunkNotListed;
    }
  });
  if (reader.currentTrack != nullptr) AppendToList(reader.TrackList, reader.currentTrack);
  if (reader.HierarchyPass && charged) {
    reader.keyframerNodes.push_back(reader.currentNode);
    // The writing pass will keep a track for this node and write it.
    if (objectNode && !reader.currentNodeInstance && !reader.currentNodeDummyName) {
      reader.leastTrackText += kLeastTrackTextBytes;
    }
  }
  reader.currentTrack = nullptr;
  reader.currentNodeRecorded = false;
  reader.currentNodeRecordable = false;
  return EndChunk(reader, chunk);
}

uint32_t ReadNodeHeader(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  ReadChunkName(reader);
  // A node without a name refers to the Frame of an object without one.
  if (!reader.HierarchyPass && reader.currentTrack != nullptr) {
    std::memcpy(reader.currentTrack->name, reader.CurrentName, sizeof reader.currentTrack->name);
  }
  // Dummies carry a parent too: their children are placed through it.
  Read3dsWord(reader);
  Read3dsWord(reader);
  int16_t parent = static_cast<int16_t>(Read3dsWord(reader));
  reader.currentNode.parentId = parent;
  bool dummy = std::strcmp(reader.CurrentName, kDummyNodeName) == 0;
  reader.currentNodeDummyName = IsDummyName(reader.CurrentName);
  if (reader.HierarchyPass && reader.currentNodeRecordable && !dummy && !reader.currentNodeRecorded) {
    reader.currentNodeNameTaken = reader.recordedNodeNames.count(reader.CurrentName) != 0;
    if (reader.currentNodeInstance && reader.currentNodeNameTaken) {
      // One more instance of an object already matched.
    } else if (reader.NodeIndex < kThreedsTableEntries) {
      reader.recordedNodeNames.insert(reader.CurrentName);
      reader.ParentIds[reader.NodeIndex] = parent;
      reader.Pivots[reader.NodeIndex] = D3DVECTOR{0, 0, 0};
      reader.currentNode.record = reader.NodeIndex;
      reader.NodeIndex += 1;
      reader.currentNodeRecorded = true;
    } else {
      reader.tablesExceeded = true;
    }
  }
  return EndChunk(reader, chunk);
}

uint32_t ReadNodeId(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  if (BytesLeftInChunk(reader) >= 2) reader.currentNode.id = Read3dsWord(reader);
  return EndChunk(reader, chunk);
}

void ResolveParentRecords(ThreedsReaderState& reader) {
  const std::vector<KeyframerNode>& nodes = reader.keyframerNodes;
  if (nodes.empty()) return;
  // The first node of each id; node ids are 16-bit words.
  std::vector<int32_t> nodeById(0x10000, -1);
  for (size_t i = nodes.size(); i-- > 0;) nodeById[nodes[i].id] = static_cast<int32_t>(i);
  auto parentNode = [&](int16_t parent) { return parent == -1 ? -1 : nodeById[static_cast<uint16_t>(parent)]; };
  // The record each node leads to: its own, else the nearest up through its
  // parents (dummies and targets have none); kNoRecord where the parents end
  // or go round a loop that holds no record. Each node is walked once: a
  // walk stops at a node already known, and a node met twice in one walk
  // closes a loop.
  constexpr int32_t kNotWalked = -2;
  constexpr int32_t kOnThisWalk = -3;
  std::vector<int32_t> leadsTo(nodes.size(), kNotWalked);
  std::vector<int32_t> walk;
  auto recordFrom = [&](int32_t start) {
    int32_t found = kNoRecord;
    walk.clear();
    for (int32_t node = start; node >= 0;) {
      const int32_t known = leadsTo[static_cast<size_t>(node)];
      if (known == kOnThisWalk) break;
      if (known != kNotWalked) {
        found = known;
        break;
      }
      if (nodes[static_cast<size_t>(node)].record != kNoRecord) {
        found = nodes[static_cast<size_t>(node)].record;
        leadsTo[static_cast<size_t>(node)] = found;
        break;
      }
      leadsTo[static_cast<size_t>(node)] = kOnThisWalk;
      walk.push_back(node);
      node = parentNode(nodes[static_cast<size_t>(node)].parentId);
    }
    for (int32_t node : walk) leadsTo[static_cast<size_t>(node)] = found;
    return found;
  };
  int32_t records = reader.NodeIndex < kThreedsTableEntries ? reader.NodeIndex : kThreedsTableEntries;
  for (int32_t r = 0; r < records; ++r) {
    const int32_t parentRecord = recordFrom(parentNode(reader.ParentIds[r]));
    // A node that is its own parent has none.
    reader.ParentRecords[r] = parentRecord == r ? kNoRecord : parentRecord;
  }
}

uint32_t ReadPivot(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  float x = Read3dsFloat(reader);
  float y = Read3dsFloat(reader);
  float z = Read3dsFloat(reader);
  if (reader.HierarchyPass && reader.currentNodeRecorded) reader.Pivots[reader.NodeIndex - 1] = D3DVECTOR{x, z, y};
  return EndChunk(reader, chunk);
}

uint32_t ReadPositionTrack(ThreedsReaderState& reader) { return ReadVectorTrack(reader, &TrackNode::positionKeys, &TrackNode::positionKeyCount); }

uint32_t ReadScaleTrack(ThreedsReaderState& reader) { return ReadVectorTrack(reader, &TrackNode::scaleKeys, &TrackNode::scaleKeyCount); }

uint32_t ReadRotationTrack(ThreedsReaderState& reader) {
  ChunkSpan chunk = BeginChunk(reader);
  int32_t count = ReadTrackHeader(reader, kRotationKeyBytes);
  TrackNode* track = reader.currentTrack;
  for (int32_t i = 0; i < count; ++i) {
    int16_t frame = ReadKeyFrame(reader);
    float angle = Read3dsFloat(reader);
    float ax = Read3dsFloat(reader);
    float ay = Read3dsFloat(reader);
    float az = Read3dsFloat(reader);
    D3DXVECTOR3 axis(-ax, -az, -ay);
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationAxis(&rotation, &axis, angle);
    // Each key holds the running product of the rotations up to it; a second
    // chunk of the track goes on from the last key stored.
    const KeyNode* previous = track->rotationKeys.tail;
    if (previous != nullptr) {
      D3DXQUATERNION accumulated{previous->x, previous->y, previous->z, previous->w};
      D3DXQUATERNION product;
      D3DXQuaternionMultiply(&product, &accumulated, &rotation);
      rotation = product;
    }
    KeyNode* key = new KeyNode;
    key->frame = frame;
    key->w = rotation.w;
    key->x = rotation.x;
    key->y = rotation.y;
    key->z = rotation.z;
    AppendToList(track->rotationKeys, key);
  }
  if (count > 0) track->rotationKeyCount += count;
  return EndChunk(reader, chunk);
}
