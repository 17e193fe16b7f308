// The conversion state of one converter library: the core data block, the
// borrowed device, the setup library and the data folder.
#include <convert/converter_frame.h>

#include <cstring>

#include <host/core_data.h>
#include <host/export_address.h>

#include "converter_state_internal.h"

namespace {

using GetDirect3DDeviceFn = IDirect3DDevice9* (*)();

void* g_coreData = nullptr;
HMODULE g_setupLibrary = nullptr;
GetDirect3DDeviceFn g_deviceFunction = nullptr;
IDirect3DDevice9* g_device = nullptr;
char g_dataFolder[kDataFolderBytes] = {};
KvxObject* g_currentObject = nullptr;

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Folder names compared without regard to case, "\" and "/" alike, and a
// trailing separator ignored: the temporary path carries one, the current
// directory does not.
bool SameFolder(const char* a, const char* b) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  while (la > 1 && IsSeparator(a[la - 1])) --la;
  while (lb > 1 && IsSeparator(b[lb - 1])) --lb;
  if (la != lb) return false;
  for (size_t i = 0; i < la; ++i) {
    if (IsSeparator(a[i]) && IsSeparator(b[i])) continue;
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// Appends text when it fits with the terminator; false otherwise.
bool Append(char* buffer, size_t room, const char* text) {
  size_t used = strnlen(buffer, room);
  size_t add = std::strlen(text);
  if (used + add >= room) return false;
  std::memcpy(buffer + used, text, add + 1);
  return true;
}

// GetTempPathA and friends return the full length when the buffer is too
// small; such a result is no folder.
bool FillFrom(DWORD length, char* buffer, size_t room) {
  if (length == 0 || length >= room) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace

bool BindHostDevice(HMODULE setupLibrary) {
  if (!setupLibrary) {
    g_setupLibrary = LoadLibraryA(kSetupLibraryName);
    if (!g_setupLibrary) return false;
    setupLibrary = g_setupLibrary;
  }
  g_deviceFunction = ExportAs<GetDirect3DDeviceFn>(GetProcAddress(setupLibrary, kGetDirect3DDeviceExport));
  if (!g_deviceFunction) return false;
  g_device = g_deviceFunction();
  return true;
}

bool PrepareDataFolder() {
  g_dataFolder[0] = '\0';
  if (g_coreData) {
    // The runtime's folder is used as it stands; a path that leaves no room
    // for the separator is refused rather than cut.
    const char* path = CoreDataFolderPath(g_coreData);
    size_t length = strnlen(path, kDataFolderBytes);
    if (length + 1 >= kDataFolderBytes) return false;
    std::memcpy(g_dataFolder, path, length);
    g_dataFolder[length] = '\0';
    return Append(g_dataFolder, kDataFolderBytes, "\\");
  }

  char saved[kDataFolderBytes] = {};
  bool haveSaved = FillFrom(GetCurrentDirectoryA(kDataFolderBytes, saved), saved, kDataFolderBytes);
  if (!FillFrom(GetTempPathA(kDataFolderBytes, g_dataFolder), g_dataFolder, kDataFolderBytes)) return false;
  if (haveSaved && SameFolder(g_dataFolder, saved)) {
    // Files must not land in the program's own folder.
    if (!FillFrom(GetWindowsDirectoryA(g_dataFolder, kDataFolderBytes), g_dataFolder, kDataFolderBytes) ||
        !Append(g_dataFolder, kDataFolderBytes, "\\temp\\")) {
      g_dataFolder[0] = '\0';
      return false;
    }
    CreateDirectoryA(g_dataFolder, nullptr);  // the Windows directory's temp folder may be missing here
  }
  // Created below the folder itself, so a folder that cannot be entered never
  // puts "ovkdata" into the current directory; an existing one stays.
  char target[kDataFolderBytes];
  std::memcpy(target, g_dataFolder, sizeof target);
  if (Append(target, sizeof target, "\\ovkdata")) CreateDirectoryA(target, nullptr);
  if (!Append(g_dataFolder, kDataFolderBytes, "\\ovkdata\\")) {
    g_dataFolder[0] = '\0';
    return false;
  }
  return true;
}

const char* DataFolder() { return g_dataFolder; }
IDirect3DDevice9* HostDevice() { return g_device; }
void* FrameCoreData() { return g_coreData; }
KvxObject* CurrentObject() { return g_currentObject; }
void SetCurrentObject(KvxObject* object) { g_currentObject = object; }

// Used by the exports of the frame.
void StoreFrameCoreData(void* core) { g_coreData = core; }

void ReleaseSetupLibrary() {
  if (g_setupLibrary) {
    FreeLibrary(g_setupLibrary);
    g_setupLibrary = nullptr;
  }
}
