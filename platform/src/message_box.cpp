/*
 * Prints caption and text to stderr and always answers IDOK.
 */
#include <cstdio>

#include <windows.h>

extern "C" int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  return IDOK;
}
