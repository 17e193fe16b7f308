// Posing every bone of the model at a fractional frame of its first
// sequence. The results live in fixed arrays that each pose overwrites.
#pragma once

#include <d3d9.h>

#include "mdl_bone_math.h"
#include "mdl_bytes.h"
#include "mdl_format.h"

struct MdlPoseState {
  float positions[mdl::kMaxBones][3];
  MdlQuaternion rotations[mdl::kMaxBones];
  MdlBoneTransform transforms[mdl::kMaxBones];
};

// The pose of the last PoseBonesAtFrame.
MdlPoseState& MdlPose();

// Poses the bones of the model held by the reader state.
void PoseBonesAtFrame(float frame);

// The same over any file's bytes (the reader state's, or a test's).
void PoseMdlBones(const MdlBytes& file, float frame);

// Posing count samples of one sequence at rising frames: the channels
// between two frames are decoded once for all the samples between them.
// Sample k's first rowCapacity bone matrices (MdlBoneMatrix) go to rows +
// k * stride; each pose is bit for bit PoseMdlBones's at its frame. Begin
// before the first samples of a file.
inline constexpr int kMdlPoseRun = 16;
void BeginMdlSequencePoses();
void PoseMdlSequenceSamples(const MdlBytes& file, const float* frames, int count, D3DMATRIX* rows, size_t stride,
                            int rowCapacity);

// Where the first sequence's animation records are: in this file (start
// set), in the separate file of a sequence group other than 0 (not read:
// the bones keep their default pose), or nowhere the file's bytes reach.
enum class MdlAnimationPlace { kInFile, kOtherFile, kOutside };
MdlAnimationPlace FindMdlAnimationRecords(const MdlBytes& file, int64_t* start);

// The header's bone count, cut to what the fixed arrays hold.
int MdlPosedBoneCount(const MdlBytes& file);
