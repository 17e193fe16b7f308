/*
 * Keeps one process-wide last-error code shared by every Set and Get.
 */
#include <windows.h>

namespace {
DWORD g_lastError = ERROR_SUCCESS;
}

extern "C" DWORD WINAPI GetLastError() { return g_lastError; }
extern "C" void WINAPI SetLastError(DWORD code) { g_lastError = code; }
