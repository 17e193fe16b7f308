// The base name of a shader record's name: what follows its last folder
// separator.
#pragma once

#include "md3_format.h"

// Fills slot with the base name of the 64-byte name field, zero-terminated.
// A name without a separator at its second or later character gives an empty
// base name; nothing after the field's first zero byte is looked at.
void ShaderBaseName(const unsigned char* nameField, char (&slot)[kMd3ShaderSlotBytes]);
