// What the frame's exports change in the conversion state.
#pragma once

void StoreFrameCoreData(void* core);
// Unloads the setup library if a conversion holds it.
void ReleaseSetupLibrary();
