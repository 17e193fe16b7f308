// Keyframer tracks gathered in the writing pass, one TrackNode per object
// node of the keyframer, each with its key lists in file order.
#pragma once

#include <cstdint>

struct KeyNode {
  KeyNode* next = nullptr;
  int16_t frame = 0;  // low 16 bits of the key's frame number
  float w = 0;        // rotation keys only
  float x = 0, y = 0, z = 0;

  KeyNode() = default;
  // Deletes the rest of the chain behind it, without recursion.
  ~KeyNode();
  KeyNode(const KeyNode&) = delete;
  KeyNode& operator=(const KeyNode&) = delete;
};

// One track's keys; tail keeps appending cheap for long tracks.
struct KeyList {
  KeyNode* head = nullptr;
  KeyNode* tail = nullptr;
};

struct TrackNode {
  TrackNode* next = nullptr;
  char name[256] = {};
  int32_t positionKeyCount = 0;
  int32_t rotationKeyCount = 0;
  int32_t scaleKeyCount = 0;
  KeyList positionKeys;
  KeyList rotationKeys;
  KeyList scaleKeys;

  TrackNode() = default;
  // Deletes its key lists and the rest of the list behind it, without recursion.
  ~TrackNode();
  TrackNode(const TrackNode&) = delete;
  TrackNode& operator=(const TrackNode&) = delete;
};

struct TrackListHead {
  TrackNode* head = nullptr;
  TrackNode* tail = nullptr;
};

void AppendToList(KeyList& list, KeyNode* key);
void AppendToList(TrackListHead& list, TrackNode* node);
void DestroyTrackList(TrackListHead& list);
