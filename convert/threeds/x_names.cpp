/*
 * Rewrites names from the file into forms the .x text can hold: MakeXName replaces bytes in place,
 * and MakeTextureFileName copies the last path component with quotes and control bytes replaced.
 */
#include "x_names.h"

#include <cstring>

namespace {
bool IsXNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
}  // namespace

void MakeXName(char* name) {
  for (char* c = name; *c != '\0'; ++c) {
    if (!IsXNameByte(static_cast<unsigned char>(*c))) *c = '_';
  }
}

void MakeTextureFileName(const char* name, char* out, size_t capacity) {
  if (capacity == 0) return;
  const char* base = name;
  for (const char* c = name; *c != '\0'; ++c) {
    // A trailing separator leaves base at the terminator, so the name comes out empty.
    if (*c == '\\' || *c == '/' || *c == ':') base = c + 1;
  }
  size_t length = 0;
  bool onlyDots = true;
  // Copying stops one byte short of capacity to leave room for the terminator, so longer names are
  // cut.
  for (const char* c = base; *c != '\0' && length + 1 < capacity; ++c) {
    unsigned char byte = static_cast<unsigned char>(*c);
    if (byte != '.') onlyDots = false;
    out[length++] = (byte < 0x20 || byte == 0x7F || byte == '"') ? '_' : *c;
  }
  // Only the copied bytes are judged, so a name such as ".." becomes empty.
  if (onlyDots) length = 0;
  out[length] = '\0';
}
