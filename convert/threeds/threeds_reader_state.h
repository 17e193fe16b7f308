// The reader state of one 3DS conversion, handed to every chunk handler of
// both passes. Convert3dsToX owns it for the conversion; everything the
// conversion holds is the state's, so it all goes with it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <convert/input_cost_budget.h>
#include <d3dx9.h>

#include "threeds_mesh_state.h"
#include "threeds_source.h"
#include "threeds_tracks.h"
#include "x_text_buffer.h"

inline constexpr int32_t kThreedsTableEntries = 5000;
inline constexpr size_t kThreedsNameBytes = 256;
inline constexpr int32_t kNoRecord = -1;
// Frames of the .x text nest at most 1024 deep (the X converter refuses
// deeper text); an object's Frame may hold one more level, the Frames of its
// face material groups.
inline constexpr int32_t kThreedsMaxObjectDepth = 1023;

// A node of the keyframer as the hierarchy pass met it. Parent numbers name
// node ids, and every kind of node takes an id: cameras, targets, lights and
// dummies as well as the nodes that stand for editor objects.
struct KeyframerNode {
  uint16_t id = 0;           // its 0xB030 chunk, else its place among the nodes
  int16_t parentId = -1;     // the node id of its parent; -1 for none
  int32_t record = kNoRecord;  // the record matched to an editor object, if any
};

// What the reader keeps from one conversion to the next while the library
// is loaded: the last name, colour and percentage read, and the viewport
// data chunks read in the library's life.
struct ThreedsCarriedValues {
  char CurrentName[kThreedsNameBytes] = {};
  float LastColor[3] = {};
  float LastPercent = 0;
  uint8_t ViewportCount = 0;
};

struct ThreedsReaderState {
  ThreedsReaderState() = default;
  // The node being read keeps its track apart until the node ends.
  ~ThreedsReaderState() {
    delete currentTrack;
    DestroyTrackList(TrackList);
  }
  ThreedsReaderState(const ThreedsReaderState&) = delete;
  ThreedsReaderState& operator=(const ThreedsReaderState&) = delete;

  // What the file may make the conversion hold: its bytes, nodes, tracks,
  // keys and mesh arrays are charged before they are taken. Sized when the
  // file is opened.
  InputCostBudget budget{0};
  SourceFile source;
  MeshArrays meshArrays;
  MeshArrays partArrays;
  MeshState mesh = MeshOver(meshArrays);
  D3DXMATRIX meshMatrix;
  XTextBuffer* textBuffer = nullptr;  // the current pass's text, owned by Convert3dsToX
  XTextBuffer& Text() { return *textBuffer; }
  bool HierarchyPass = true;
  int32_t NodeIndex = 0;
  int32_t FrameDepth = 0;
  int16_t ParentIds[kThreedsTableEntries] = {};
  // The record of each record's nearest parent that stands for an editor
  // object (dummies and targets are passed over); kNoRecord for none.
  int32_t ParentRecords[kThreedsTableEntries] = {};
  // The editor object whose Frame is open at each depth.
  int32_t OpenObjects[kThreedsTableEntries] = {};
  D3DVECTOR Pivots[kThreedsTableEntries] = {};
  D3DXMATRIX FrameMatrixStack[kThreedsTableEntries];
  D3DXMATRIX CurrentWorldMatrix;
  D3DXMATRIX ParentWorldMatrix;
  TrackListHead TrackList;
  // Taken from the carried values at the start, given back at the end
  // (CarriedValues).
  char CurrentName[kThreedsNameBytes] = {};
  float LastColor[3] = {};
  float LastPercent = 0;
  uint8_t ViewportCount = 0;

  // The node of the object-node chunk being read: its track (writing pass,
  // until an instance-name chunk drops it) and whether its header recorded
  // it (hierarchy pass).
  TrackNode* currentTrack = nullptr;
  bool currentNodeRecorded = false;
  bool currentNodeRecordable = false;  // a node kind that stands for an editor object
  KeyframerNode currentNode;
  // The node carries an instance name, and an earlier recorded node has its
  // name: it is one more use of an object already matched, and takes no
  // record, so that the objects after it keep their own nodes.
  bool currentNodeInstance = false;
  bool currentNodeNameTaken = false;
  // Its header names it "$$$DUMMY" in any case: the animation set skips it.
  bool currentNodeDummyName = false;
  std::vector<KeyframerNode> keyframerNodes;  // hierarchy pass, file order
  std::set<std::string> recordedNodeNames;  // hierarchy pass; ordered: the file names them
  // The named object being read has written its mesh: a Frame holds one.
  bool objectMeshWritten = false;
  // The scene holds more nodes or objects than the tables do.
  bool tablesExceeded = false;
  // The tracks of the writing pass will write this many bytes at least.
  uint64_t leastTrackText = 0;
};

// Gives a state the carried values for its lifetime, and takes them back
// when it ends.
class CarriedValues {
 public:
  explicit CarriedValues(ThreedsReaderState& state);
  ~CarriedValues();
  CarriedValues(const CarriedValues&) = delete;
  CarriedValues& operator=(const CarriedValues&) = delete;

 private:
  ThreedsReaderState& state_;
};

// Table lookups that stay inside the tables: a parent id or an object index
// outside them reads as an entry that no node filled.
int32_t ParentRecordAt(const ThreedsReaderState& reader, int32_t index);
D3DVECTOR PivotAt(const ThreedsReaderState& reader, int32_t index);
