// The keyframer tracks as one .x AnimationSet, written after the file.
#include <cstdio>
#include <initializer_list>

#include "threeds_handlers.h"
#include "threeds_reader_state.h"
#include "x_names.h"

namespace {

constexpr char kDummyNodeName[] = "$$$DUMMY";
// Key types as the AnimationKey's first number: 0 rotation, 1 scale, 2 position.
constexpr int kRotationKeyType = 0;
constexpr int kScaleKeyType = 1;
constexpr int kPositionKeyType = 2;

// Equal ignoring the case of the letters A to Z.
bool SameNameIgnoringCase(const char* a, const char* b) {
  // Only A to Z are lowered, so "$$$dummy" matches but no other byte is folded.
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  // Equal only if both ended together; "abc" against "ab" stops with 'c' against '\0'.
  return *a == *b;
}

void WriteKeyHeader(XTextBuffer& text, int keyType, int32_t count) {
  // The header lines are "AnimationKey {", the type followed by ";", then the count followed by
  // ";".
  text.WriteXLine("AnimationKey {");
  text.AppendXInteger(keyType);
  text.WriteXLine(";");
  text.AppendXInteger(count);
  text.WriteXLine(";");
}

// "frame; values; v0, v1, ...;;" and "," or ";" for the last key.
void WriteKeyLine(XTextBuffer& text, const KeyNode* key, std::initializer_list<float> values) {
  text.AppendXInteger(key->frame);
  text.AppendXText("; ");
  text.AppendXInteger(static_cast<int32_t>(values.size()));
  text.AppendXText("; ");
  bool first = true;
  for (float value : values) {
    if (!first) text.AppendXText(", ");
    first = false;
    text.AppendXKeyFloat(value);
  }
  // Frame 10 with (1, 2, 3), not the last key, gives "10; 3; 1.000000, 2.000000, 3.000000;;," and
  // the last key ends ";;;".
  text.AppendXText(key->next != nullptr ? ";;,\n" : ";;;\n");
}

void WriteRotationKeys(XTextBuffer& text, const TrackNode& track) {
  WriteKeyHeader(text, kRotationKeyType, track.rotationKeyCount);
  for (const KeyNode* key = track.rotationKeys.head; key != nullptr; key = key->next) {
    // Rotation keys carry four values, w first.
    WriteKeyLine(text, key, {key->w, key->x, key->y, key->z});
  }
  text.WriteXLine("}");
}

void WriteVectorKeys(XTextBuffer& text, int keyType, int32_t count, const KeyList& keys) {
  WriteKeyHeader(text, keyType, count);
  for (const KeyNode* key = keys.head; key != nullptr; key = key->next) {
    WriteKeyLine(text, key, {key->x, key->y, key->z});
  }
  text.WriteXLine("}");
}

// One key of exactly (1, 1, 1) scales nothing.
bool ScaleTrackIsIdentity(const TrackNode& track) {
  const KeyNode* key = track.scaleKeys.head;
  // Compared exactly; a single key of (1, 1.0001, 1) still writes the track.
  return track.scaleKeyCount == 1 && key != nullptr && key->x == 1.0f && key->y == 1.0f && key->z == 1.0f;
}

}  // namespace

void WriteXAnimationSet(ThreedsReaderState& reader) {
  // With no tracks not even an empty AnimationSet is written.
  if (reader.TrackList.head == nullptr) return;
  XTextBuffer& text = reader.Text();
  text.WriteXLine("AnimationSet x3ds_animset_0 {");
  int animation = 0;
  char line[300];
  for (const TrackNode* track = reader.TrackList.head; track != nullptr; track = track->next) {
    // Skipped tracks take no number, so the Animation names count up without gaps over the tracks
    // written.
    if (SameNameIgnoringCase(track->name, kDummyNodeName)) continue;
    std::snprintf(line, sizeof line, "Animation x3ds_anim_%d {", animation);
    text.WriteXLine(line);
    ++animation;
    // The reference names the Frame written for the node's object.
    char frameName[kThreedsNameBytes];
    // Copied first because MakeXName rewrites its argument in place; snprintf cuts an overlong
    // name to fit the array with its NUL.
    std::snprintf(frameName, sizeof frameName, "%s", track->name);
    MakeXName(frameName);
    std::snprintf(line, sizeof line, "{%s}", frameName);
    text.WriteXLine(line);
    if (track->rotationKeyCount > 0) WriteRotationKeys(text, *track);
    // An identity scale track is left out; rotation and position tracks are written whenever they
    // hold keys.
    if (track->scaleKeyCount > 0 && !ScaleTrackIsIdentity(*track)) {
      WriteVectorKeys(text, kScaleKeyType, track->scaleKeyCount, track->scaleKeys);
    }
    if (track->positionKeyCount > 0) {
      WriteVectorKeys(text, kPositionKeyType, track->positionKeyCount, track->positionKeys);
    }
    text.WriteXLine("}");
  }
  text.WriteXLine("}");
}
