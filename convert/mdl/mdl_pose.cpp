#include "mdl_pose.h"

#include "mdl_channels.h"
#include "mdl_reader_state.h"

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

bool SampleBoneChannels(const MdlBytes& file, float frame) {
  const int boneCount = MdlPosedBoneCount(file);
  const int64_t boneRecords = file.ReadOr<int32_t>(mdl::kBoneOffset, 0);
  int64_t animationRecords = 0;
  // Without animation records in this file every channel keeps its default.
  const MdlBytes none;
  const bool inFile = FindMdlAnimationRecords(file, &animationRecords) == MdlAnimationPlace::kInFile;
  const MdlBytes& channels = inFile ? file : none;

  const int f = static_cast<int>(frame);
  const float s = frame - static_cast<float>(f);
  for (int b = 0; b < boneCount; ++b) {
    MdlBoneRecord bone;
    ReadMdlBoneRecord(file, boneRecords, b, &bone);
    const int64_t record = animationRecords + int64_t{b} * mdl::kAnimationRecordSize;
    gPose.rotations[b] = SampleBoneRotation(channels, f, s, bone, record);
    SampleBonePosition(channels, f, s, bone, record, gPose.positions[b]);
  }
  return true;
}

bool PoseMdlBones(const MdlBytes& file, float frame) {
  SampleBoneChannels(file, frame);
  const int boneCount = MdlPosedBoneCount(file);
  const int64_t boneRecords = file.ReadOr<int32_t>(mdl::kBoneOffset, 0);
  for (int b = 0; b < boneCount; ++b) {
    MdlBoneTransform local;
    MdlRotation3 rotation = QuaternionToBoneMatrix(gPose.rotations[b]);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) local.m[i][j] = rotation.m[i][j];
      local.m[i][3] = gPose.positions[b][i];
    }
    // Only an earlier bone is posed in this frame; any other parent number
    // (out of range, the bone itself, a later bone) poses the bone as a root
    // rather than reading a transform left from another frame or model.
    MdlBoneRecord bone;
    ReadMdlBoneRecord(file, boneRecords, b, &bone);
    const int32_t parent = bone.parent;
    if (parent >= 0 && parent < b) {
      gPose.transforms[b] = MultiplyBoneTransforms(gPose.transforms[parent], local);
    } else {
      gPose.transforms[b] = local;
    }
  }
  return true;
}

bool PoseBonesAtFrame(float frame) { return PoseMdlBones(MdlFile(), frame); }
