// Decoding the run-coded position and rotation channels of one bone at a
// frame of the first sequence.
#pragma once

#include <cstdint>
#include <cstring>

#include "mdl_bone_math.h"
#include "mdl_bytes.h"

// The parts of a bone record that posing reads.
struct MdlBoneRecord {
  int32_t parent = -1;
  float value[6] = {};  // position x, y, z, rotation x, y, z
  float scale[6] = {};
};

// Reads bone b's record; false when it lies outside the file.
bool ReadMdlBoneRecord(const MdlBytes& file, int64_t boneRecords, int b, MdlBoneRecord* bone);

// The raw values of frames f and f + 1 of one channel, as a bone span holds
// them for its positions.
struct MdlChannelValues {
  float first = 0;
  float second = 0;
  bool positionBlends = false;  // whether a position moves between the two
};

// What a bone's pose between frames f and f + 1 depends on apart from the
// fraction s: decoded once for all the samples between the two frames. A
// channel that is not animated, or whose runs cannot reach frame f (a run
// of total 0, a run header or value outside the file), keeps its default.
struct MdlBoneSpan {
  bool rotationBlends = false;  // false: `held` is the rotation
  MdlQuaternion held;
  MdlBlend rotation;
  bool positionDecoded[3] = {};
  MdlChannelValues position[3];
};

// The last rotation angles of a bone turned into a quaternion: a frame's end
// angles are usually the next frame's start angles, bit for bit.
struct MdlEulerCache {
  bool held = false;
  float angles[3] = {};
  MdlQuaternion quaternion;
};
inline MdlQuaternion CachedEulerToQuaternion(const float angles[3], MdlEulerCache* cache) {
  if (cache->held && std::memcmp(cache->angles, angles, sizeof cache->angles) == 0) return cache->quaternion;
  std::memcpy(cache->angles, angles, sizeof cache->angles);
  cache->quaternion = EulerToQuaternion(angles);
  cache->held = true;
  return cache->quaternion;
}
// Bone span at frame f, with the cache of the same bone's previous frame.
MdlBoneSpan PrepareBoneSpan(const MdlBytes& file, int f, const MdlBoneRecord& bone, int64_t animationRecord,
                            MdlEulerCache* cache);
// PrepareBoneSpan for count frames (at most kMdlMostSpansAtOnce) of one bone
// in rising order, span i at spans[i * stride]; PrepareBoneSpan is it for one.
inline constexpr int kMdlMostSpansAtOnce = 16;
void PrepareBoneSpans(const MdlBytes& file, const int* frames, int count, const MdlBoneRecord& bone,
                      int64_t animationRecord, MdlEulerCache* cache, MdlBoneSpan* spans, size_t stride);
inline MdlQuaternion BoneRotationAt(const MdlBoneSpan& span, float s) {
  return span.rotationBlends ? BlendAt(span.rotation, s) : span.held;
}

inline void BonePositionAt(const MdlBoneSpan& span, float s, const MdlBoneRecord& bone, float position[3]) {
  for (int j = 0; j < 3; ++j) {
    position[j] = bone.value[j];
    if (!span.positionDecoded[j]) continue;
    const MdlChannelValues& raw = span.position[j];
    if (raw.positionBlends) {
      position[j] += (raw.first * (1.0f - s) + raw.second * s) * bone.scale[j];
    } else {
      position[j] += raw.first * bone.scale[j];
    }
  }
}
