// Turning the generic address GetProcAddress gives into the function type of
// the export it names.
#pragma once

#include <windows.h>

// On Windows FARPROC is a stdcall type while the exports are cdecl ("YA" in
// their decorated names), so the cast goes through the plain function type,
// which stands for any function.
template <class Fn>
Fn ExportAs(FARPROC address) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(address));
}
