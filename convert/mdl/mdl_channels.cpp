#include "mdl_channels.h"

#include <cstring>

#include "mdl_format.h"

bool ReadMdlBoneRecord(const MdlBytes& file, int64_t boneRecords, int b, MdlBoneRecord* bone) {
  int64_t at = boneRecords + static_cast<int64_t>(b) * mdl::kBoneRecordSize;
  if (!file.Holds(at, mdl::kBoneRecordSize)) return false;
  file.Read(at + mdl::kBoneParent, &bone->parent);
  for (int i = 0; i < 6; ++i) {
    file.Read(at + mdl::kBoneValues + 4 * i, &bone->value[i]);
    file.Read(at + mdl::kBoneScales + 4 * i, &bone->scale[i]);
  }
  return true;
}

namespace {

// The run that holds frame k of a channel, and k within that run.
struct MdlRun {
  int64_t start = 0;  // file offset of the run's header slot
  int k = 0;
  int valid = 0;
  int total = 0;
};

// Walks the runs from the channel's first one to the one covering frame f.
// False when the stream cannot reach it: a run of total 0 (which covers no
// frame) or a run header outside the file. Inline in the span preparation,
// which decodes six channels per frame and bone: as calls they cost more
// than the decoding.
[[gnu::always_inline]] inline bool FindRun(const MdlBytes& file, int64_t channelStart, int f, MdlRun* run) {
  int64_t at = channelStart;
  int k = f;
  for (;;) {
    uint8_t header[2];
    if (!file.Read(at, &header)) return false;
    int valid = header[0];
    int total = header[1];
    if (total == 0) return false;
    if (total > k) {
      *run = MdlRun{at, k, valid, total};
      return true;
    }
    k -= total;
    at += 2 * (static_cast<int64_t>(valid) + 1);
  }
}

bool Slot(const MdlBytes& file, const MdlRun& run, int i, float* value) {
  int16_t raw;
  if (!file.Read(run.start + 2 * static_cast<int64_t>(i), &raw)) return false;
  *value = raw;
  return true;
}

[[gnu::always_inline]] inline bool DecodeChannel(const MdlBytes& file, int64_t animationRecord, int channel, int f,
                                                MdlChannelValues* values) {
  uint16_t offset;
  if (!file.Read(animationRecord + 2 * channel, &offset) || offset == 0) return false;
  MdlRun run;
  if (!FindRun(file, animationRecord + offset, f, &run)) return false;

  const int k = run.k;
  int secondSlot;  // 0: hold the first value
  int firstSlot;
  if (run.valid > k) {
    firstSlot = k + 1;
    if (run.valid > k + 1) {
      secondSlot = k + 2;
    } else {
      secondSlot = run.total > k + 1 ? 0 : run.valid + 2;
    }
    values->positionBlends = run.valid > k + 1;
  } else {
    firstSlot = run.valid;
    secondSlot = run.total > k + 1 ? 0 : run.valid + 2;
    values->positionBlends = run.total <= k + 1;
  }
  if (!Slot(file, run, firstSlot, &values->first)) return false;
  // A next value past the end of the file holds the frame's own value.
  if (secondSlot == 0 || !Slot(file, run, secondSlot, &values->second)) {
    values->second = values->first;
  }
  return true;
}

}  // namespace

MdlBoneSpan PrepareBoneSpan(const MdlBytes& file, int f, const MdlBoneRecord& bone, int64_t animationRecord,
                            MdlEulerCache* cache) {
  MdlBoneSpan span;
  PrepareBoneSpans(file, &f, 1, bone, animationRecord, cache, &span, 1);
  return span;
}

void PrepareBoneSpans(const MdlBytes& file, const int* frames, int count, const MdlBoneRecord& bone,
                      int64_t animationRecord, MdlEulerCache* cache, MdlBoneSpan* spans, size_t stride) {
  // Step by step over all the frames, each step's frames independent of one
  // another: a span's decoding, Euler turn, arc cosine and sine are one long
  // chain, and the next frame's chain can then run beside it.
  constexpr int kMost = kMdlMostSpansAtOnce;
  float a1[kMost][3], a2[kMost][3];
  bool blends[kMost];
  MdlQuaternion start[kMost], end[kMost];
  for (int i = 0; i < count; ++i) {
    MdlBoneSpan& span = spans[static_cast<size_t>(i) * stride];
    span = MdlBoneSpan{};
    for (int j = 0; j < 3; ++j) {
      MdlChannelValues raw;
      if (DecodeChannel(file, animationRecord, 3 + j, frames[i], &raw)) {
        a1[i][j] = bone.value[3 + j] + raw.first * bone.scale[3 + j];
        a2[i][j] = bone.value[3 + j] + raw.second * bone.scale[3 + j];
      } else {
        a1[i][j] = a2[i][j] = bone.value[3 + j];
      }
    }
    for (int j = 0; j < 3; ++j) {
      span.positionDecoded[j] = DecodeChannel(file, animationRecord, j, frames[i], &span.position[j]);
    }
    blends[i] = !AnglesNearlyEqual(a1[i], a2[i]);
  }
  // The cache sees each frame's first angles, then its last ones, frame by
  // frame.
  for (int i = 0; i < count; ++i) {
    start[i] = CachedEulerToQuaternion(a1[i], cache);
    if (blends[i]) end[i] = CachedEulerToQuaternion(a2[i], cache);
  }
  for (int i = 0; i < count; ++i) {
    MdlBoneSpan& span = spans[static_cast<size_t>(i) * stride];
    span.rotationBlends = blends[i];
    if (blends[i]) {
      span.rotation = PrepareBlend(start[i], end[i]);
    } else {
      span.held = start[i];
    }
  }
}
