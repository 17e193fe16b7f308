/*
 * When condition is zero, shows the message in a blocking box and exits with code 1; std::exit
 * does not unwind the stack.
 */
#include "fatal_check.h"

#include <cstdlib>

#include <windows.h>

void FatalCheck(int condition, const char* message) {
  if (condition) return;
  MessageBoxA(nullptr, message, "Error", MB_OK);
  std::exit(1);
}
