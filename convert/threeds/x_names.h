// Names from the 3DS file as they may stand in .x text.
#pragma once

#include <cstddef>

// A .x name keeps letters, digits, "_" and "-"; every other byte (blanks,
// braces, separators, "#" comments, quotes, bytes above 0x7E) becomes "_",
// so a name is always one token. In place.
void MakeXName(char* name);

// A texture file name keeps only its last path component, so the runtime
// looks for it in the model's folder and nowhere else; quotes and control
// bytes become "_" and a name of dots alone becomes empty. Writes at most
// capacity bytes into out, terminator included.
void MakeTextureFileName(const char* name, char* out, size_t capacity);
