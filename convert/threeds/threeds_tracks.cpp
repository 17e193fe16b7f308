/*
 * Frees and builds the keyframer's singly linked lists. Each destructor walks its chain in a loop
 * rather than by recursion. Each appender keeps a head and a tail, so adding a node takes constant
 * time.
 */
#include "threeds_tracks.h"

KeyNode::~KeyNode() {
  KeyNode* rest = next;
  while (rest != nullptr) {
    KeyNode* following = rest->next;
    // Clearing next first means deleting rest frees only that node, not the chain behind it a
    // second time.
    rest->next = nullptr;
    delete rest;
    rest = following;
  }
}

TrackNode::~TrackNode() {
  delete positionKeys.head;
  delete rotationKeys.head;
  delete scaleKeys.head;
  TrackNode* rest = next;
  while (rest != nullptr) {
    TrackNode* following = rest->next;
    rest->next = nullptr;
    delete rest;
    rest = following;
  }
}

void AppendToList(KeyList& list, KeyNode* key) {
  if (list.tail == nullptr) {
    list.head = key;
  } else {
    list.tail->next = key;
  }
  list.tail = key;
}

void AppendToList(TrackListHead& list, TrackNode* node) {
  if (list.tail == nullptr) {
    list.head = node;
  } else {
    list.tail->next = node;
  }
  list.tail = node;
}

void DestroyTrackList(TrackListHead& list) {
  // Deleting the head frees every track and their keys through TrackNode's destructor; on an empty
  // list the head is null and nothing is deleted.
  delete list.head;
  list.head = nullptr;
  list.tail = nullptr;
}
