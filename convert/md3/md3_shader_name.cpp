#include "md3_shader_name.h"

#include <cstring>

void ShaderBaseName(const unsigned char* nameField, char (&slot)[kMd3ShaderSlotBytes]) {
  size_t length = 0;
  while (length < kMd3NameBytes && nameField[length] != 0) ++length;
  std::memset(slot, 0, sizeof slot);
  // The first character is not examined: a name that starts with its only
  // separator has no base name.
  for (size_t p = length; p-- > 1;) {
    if (nameField[p] == '/' || nameField[p] == '\\') {
      std::memcpy(slot, nameField + p + 1, length - p - 1);
      return;
    }
  }
}
