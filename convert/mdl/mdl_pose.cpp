#include "mdl_pose.h"

#include <algorithm>

#include "mdl_blend_run.h"
#include "mdl_channels.h"
#include "mdl_reader_state.h"
#include "mdl_sampling.h"

namespace {
MdlPoseState gPose;
}  // namespace

MdlPoseState& MdlPose() { return gPose; }

MdlAnimationPlace FindMdlAnimationRecords(const MdlBytes& file, int64_t* start) {
  int32_t sequences, groups, animation, group, groupData;
  if (!file.Read(mdl::kSequenceOffset, &sequences) || !file.Read(mdl::kSequenceGroupOffset, &groups)) {
    return MdlAnimationPlace::kOutside;
  }
  if (!file.Read(int64_t{sequences} + mdl::kSequenceAnimationOffset, &animation) ||
      !file.Read(int64_t{sequences} + mdl::kSequenceGroupNumber, &group) || group < 0) {
    return MdlAnimationPlace::kOutside;
  }
  // Only group 0 keeps its animation data in the model file; the others lie
  // in files of their own beside it.
  if (group != 0) return MdlAnimationPlace::kOtherFile;
  if (!file.Read(int64_t{groups} + mdl::kSequenceGroupDataOffset, &groupData)) return MdlAnimationPlace::kOutside;
  *start = int64_t{groupData} + int64_t{animation};
  return MdlAnimationPlace::kInFile;
}

int MdlPosedBoneCount(const MdlBytes& file) {
  int32_t count = file.ReadOr<int32_t>(mdl::kBoneCount, 0);
  if (count < 0) return 0;
  return count > mdl::kMaxBones ? mdl::kMaxBones : count;
}

namespace {

// Every bone's record and span between two frames, for the samples that lie
// between them. The records and where the channels lie are read with the
// first span of a pose or sequence.
struct PoseSpans {
  int frame = -1;  // the frame the spans start at; -1: none yet
  int boneCount = 0;
  bool inFile = false;
  int64_t animationRecords = 0;
  MdlBoneRecord records[mdl::kMaxBones];
  MdlBoneSpan spans[mdl::kMaxBones];
  MdlEulerCache euler[mdl::kMaxBones];
};
PoseSpans gSequenceSpans;
PoseSpans gFrameSpans;

// The spans of the next few frames the samples reach, prepared together: a
// span's decoding, Euler turn and arc cosine are another long chain, and a
// model of few bones has little else to overlap it with.
constexpr int kAheadSpans = mdl::kMaxBones;
constexpr int kAheadFrames = kMdlMostSpansAtOnce;
struct AheadSpans {
  int frames[kAheadFrames];
  int frameCount = 0;
  MdlBoneSpan spans[kAheadSpans];  // frame slot i, bone b at i * bones + b
};
AheadSpans gAhead;

void ReadRecords(const MdlBytes& file, PoseSpans* spans) {
  const int boneCount = MdlPosedBoneCount(file);
  const int64_t boneRecords = file.ReadOr<int32_t>(mdl::kBoneOffset, 0);
  spans->animationRecords = 0;
  spans->inFile = FindMdlAnimationRecords(file, &spans->animationRecords) == MdlAnimationPlace::kInFile;
  for (int b = 0; b < boneCount; ++b) {
    MdlBoneRecord& bone = spans->records[b];
    bone = MdlBoneRecord{};
    ReadMdlBoneRecord(file, boneRecords, b, &bone);
    spans->euler[b] = MdlEulerCache{};
  }
  spans->boneCount = boneCount;
}

void FillSpans(const MdlBytes& file, int f, PoseSpans* spans) {
  if (spans->frame == -1) ReadRecords(file, spans);
  // Without animation records in this file every channel keeps its default.
  const MdlBytes none;
  const MdlBytes& channels = spans->inFile ? file : none;
  for (int b = 0; b < spans->boneCount; ++b) {
    const int64_t record = spans->animationRecords + int64_t{b} * mdl::kAnimationRecordSize;
    spans->spans[b] = PrepareBoneSpan(channels, f, spans->records[b], record, &spans->euler[b]);
  }
  spans->frame = f;
}

void SampleChannels(const MdlBytes& file, float frame, PoseSpans* spans) {
  const int f = static_cast<int>(frame);
  const float s = frame - static_cast<float>(f);
  if (spans->frame != f) FillSpans(file, f, spans);
  for (int b = 0; b < spans->boneCount; ++b) {
    gPose.rotations[b] = BoneRotationAt(spans->spans[b], s);
    BonePositionAt(spans->spans[b], s, spans->records[b], gPose.positions[b]);
  }
}

// A bone's transform relative to its parent.
inline MdlBoneTransform LocalTransform(const MdlQuaternion& turn, const float (&position)[3]) {
  MdlBoneTransform local;
  const MdlRotation3 rotation = QuaternionToBoneMatrix(turn);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) local.m[i][j] = rotation.m[i][j];
    local.m[i][3] = position[i];
  }
  return local;
}

// Only an earlier bone is posed in this frame; any other parent number (out
// of range, the bone itself, a later bone) poses the bone as a root rather
// than reading a transform left from another frame or model.
inline bool PosedUnderParent(int32_t parent, int b) { return parent >= 0 && parent < b; }

// Bone b's transform from its rotation and position and its parent's.
inline void ComposeBone(const PoseSpans& spans, int b, const MdlQuaternion& turn, const float (&position)[3]) {
  const MdlBoneTransform local = LocalTransform(turn, position);
  const int32_t parent = spans.records[b].parent;
  gPose.transforms[b] = PosedUnderParent(parent, b) ? MultiplyBoneTransforms(gPose.transforms[parent], local) : local;
}

void Compose(const PoseSpans& spans) {
  for (int b = 0; b < spans.boneCount; ++b) ComposeBone(spans, b, gPose.rotations[b], gPose.positions[b]);
}

}  // namespace

void PoseMdlBones(const MdlBytes& file, float frame) {
  gFrameSpans.frame = -1;
  SampleChannels(file, frame, &gFrameSpans);
  Compose(gFrameSpans);
}

void BeginMdlSequencePoses() {
  gSequenceSpans.frame = -1;
  gAhead.frameCount = 0;
}

namespace {

// The rotations, positions and transforms of a run of samples between the
// same two frames, bone by bone.
MdlQuaternion gRunRotations[mdl::kMaxBones][kMdlPoseRun];
float gRunPositions[mdl::kMaxBones][kMdlPoseRun][3];
MdlBoneTransform gRunTransforms[mdl::kMaxBones][kMdlPoseRun];

// Bone b's transforms over the run, from its rotations and positions and its
// parent's transforms, bone after bone: a bone's samples in one loop.
void ComposeRun(int b, int32_t parent, int count, D3DMATRIX* rows, size_t stride, bool store) {
  MdlBoneTransform* transforms = gRunTransforms[b];
  // A root's samples and a child's in loops of their own: a transform chosen
  // between the two went through memory twice before it was stored.
  if (!PosedUnderParent(parent, b)) {
    for (int j = 0; j < count; ++j) {
      const MdlBoneTransform local = LocalTransform(gRunRotations[b][j], gRunPositions[b][j]);
      transforms[j] = local;
      if (store) StoreMdlBoneMatrix(local, rows + static_cast<size_t>(j) * stride + b);
    }
    return;
  }
  for (int j = 0; j < count; ++j) {
    const MdlBoneTransform local = LocalTransform(gRunRotations[b][j], gRunPositions[b][j]);
    const MdlBoneTransform posed = MultiplyBoneTransforms(gRunTransforms[parent][j], local);
    transforms[j] = posed;
    if (store) StoreMdlBoneMatrix(posed, rows + static_cast<size_t>(j) * stride + b);
  }
}

// Samples first to last, all between the two frames of the bones' spans.
void PoseRun(const MdlBoneSpan* frameSpans, const float* fractions, int count, D3DMATRIX* rows, size_t stride,
             int stored) {
  const PoseSpans& spans = gSequenceSpans;
  if (count <= 0) return;
  // A blend is a long chain of dependent arithmetic: one sample after the
  // other, each waited for the last. The samples' blends do not depend on
  // each other, so they are made side by side and composed after.
  for (int b = 0; b < spans.boneCount; ++b) {
    const MdlBoneSpan& span = frameSpans[b];
    if (span.rotationBlends) {
      BlendRun(span.rotation, fractions, count, gRunRotations[b]);
    } else {
      for (int j = 0; j < count; ++j) gRunRotations[b][j] = span.held;
    }
    for (int j = 0; j < count; ++j) BonePositionAt(span, fractions[j], spans.records[b], gRunPositions[b][j]);
    ComposeRun(b, spans.records[b].parent, count, rows, stride, b < stored);
    // What the pose holds after the last sample, as after a single one.
    gPose.rotations[b] = gRunRotations[b][count - 1];
    for (int i = 0; i < 3; ++i) gPose.positions[b][i] = gRunPositions[b][count - 1][i];
    gPose.transforms[b] = gRunTransforms[b][count - 1];
  }
}

// The spans of frame f, whose samples start at frames[0] of the count left.
const MdlBoneSpan* SpansOfFrame(const MdlBytes& file, int f, const float* frames, int count) {
  PoseSpans& spans = gSequenceSpans;
  const int bones = spans.boneCount;
  for (int i = 0; i < gAhead.frameCount; ++i) {
    if (gAhead.frames[i] == f) return gAhead.spans + static_cast<size_t>(i) * bones;
  }
  const int slots = std::clamp(bones > 0 ? kAheadSpans / bones : kAheadFrames, 1, kAheadFrames);
  gAhead.frameCount = 0;
  int last = f - 1;
  for (int k = 0; k < count && gAhead.frameCount < slots; ++k) {
    const int frame = static_cast<int>(frames[k]);
    if (frame == last) continue;
    gAhead.frames[gAhead.frameCount++] = frame;
    last = frame;
  }
  const MdlBytes none;
  const MdlBytes& channels = spans.inFile ? file : none;
  // Bone by bone, its frames in rising order, as its Euler cache expects.
  for (int b = 0; b < bones; ++b) {
    const int64_t record = spans.animationRecords + int64_t{b} * mdl::kAnimationRecordSize;
    PrepareBoneSpans(channels, gAhead.frames, gAhead.frameCount, spans.records[b], record, &spans.euler[b],
                     gAhead.spans + b, static_cast<size_t>(bones));
  }
  return gAhead.spans;
}

}  // namespace

void PoseMdlSequenceSamples(const MdlBytes& file, const float* frames, int count, D3DMATRIX* rows, size_t stride,
                            int rowCapacity) {
  PoseSpans& spans = gSequenceSpans;
  if (spans.frame == -1) {
    ReadRecords(file, &spans);
    spans.frame = -2;  // records read; the spans are the ahead ones
  }
  const int stored = spans.boneCount < rowCapacity ? spans.boneCount : rowCapacity;
  float fractions[kMdlPoseRun];
  int k = 0;
  while (k < count) {
    const int f = static_cast<int>(frames[k]);
    const MdlBoneSpan* frameSpans = SpansOfFrame(file, f, frames + k, count - k);
    int run = 0;
    while (k + run < count && run < kMdlPoseRun && static_cast<int>(frames[k + run]) == f) {
      fractions[run] = frames[k + run] - static_cast<float>(f);
      ++run;
    }
    PoseRun(frameSpans, fractions, run, rows + static_cast<size_t>(k) * stride, stride, stored);
    k += run;
  }
}

void PoseBonesAtFrame(float frame) { PoseMdlBones(MdlFile(), frame); }
