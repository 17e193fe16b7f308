// The MDL reader's load and release functions, which the converter frame
// calls as its reader hook.
#pragma once

bool LoadMdl(const char* path);
bool FreeMdl();

bool ReadWholeFile(const char* path);
bool BuildObjectFromMdl();
