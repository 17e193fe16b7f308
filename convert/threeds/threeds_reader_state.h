// The reader state of one 3DS conversion, shared by the chunk handlers of
// both passes. One conversion at a time: the state is global to the library.
#pragma once

#include <cstdint>

#include <d3dx9.h>

#include "threeds_tracks.h"
#include "x_text_buffer.h"

inline constexpr int32_t kThreedsTableEntries = 5000;
inline constexpr size_t kThreedsNameBytes = 256;

struct ThreedsReaderState {
  XTextBuffer* textBuffer = nullptr;  // the current pass's text, owned by Convert3dsToX
  bool HierarchyPass = true;
  int32_t NodeIndex = 0;
  int32_t FrameDepth = 0;
  int16_t ParentIds[kThreedsTableEntries] = {};
  int32_t FrameDepths[kThreedsTableEntries] = {};
  D3DVECTOR Pivots[kThreedsTableEntries] = {};
  D3DXMATRIX FrameMatrixStack[kThreedsTableEntries];
  D3DXMATRIX CurrentWorldMatrix;
  D3DXMATRIX ParentWorldMatrix;
  TrackListHead TrackList;
  char CurrentName[kThreedsNameBytes] = {};
  float LastColor[3] = {};
  float LastPercent = 0;
  uint8_t ViewportCount = 0;  // never reset while the library is loaded

  // The node of the object-node chunk being read: its track (writing pass,
  // until an instance-name chunk drops it) and whether its header recorded
  // it (hierarchy pass).
  TrackNode* currentTrack = nullptr;
  bool currentNodeRecorded = false;
  // The scene holds more nodes or objects than the tables do.
  bool tablesExceeded = false;
};

ThreedsReaderState& Reader();
XTextBuffer& Text();

// Table lookups that stay inside the tables: a parent id or an object index
// outside them reads as an entry that no node filled.
int16_t ParentIdAt(int32_t index);
int32_t FrameDepthAt(int32_t index);
D3DVECTOR PivotAt(int32_t index);
