// Mirrowen.dll: the converter frame with the MD3 player-model reader as its
// hook.
#include <convert/converter_frame.h>

#include "md3_player_model.h"

namespace {
void ReleasePlayerModel() { FreePlayerModel(); }
}  // namespace

ConverterReaderHook GetReaderHook() { return ConverterReaderHook{LoadPlayerModel, ReleasePlayerModel}; }
