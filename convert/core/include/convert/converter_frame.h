// The frame around a converter's reader: the exports PassCoreData, Convert
// and Free (defined by the frame), the borrowed device and the data folder.
// Each converter library links the frame and has its own copy of this state.
#pragma once

#include <cstdint>

#include <convert/kvx_records.h>
#include <d3d9.h>
#include <windows.h>

// The reader hook, supplied once by each converter library.
struct ConverterReaderHook {
  // True only when it has left a model in the current object.
  bool (*load)(const char* path);
  // Frees whatever load made (the current object included); safe when load
  // failed early or never ran.
  void (*release)();
};
ConverterReaderHook GetReaderHook();

inline constexpr char kSetupLibraryName[] = "OrvekSetupDebug.dll";
inline constexpr char kGetDirect3DDeviceExport[] = "?GetDirect3DDevice@@YAPAUIDirect3DDevice9@@XZ";
inline constexpr size_t kDataFolderBytes = MAX_PATH;

// Loads the setup library when setupLibrary is null and borrows its device.
bool BindHostDevice(HMODULE setupLibrary);
// Fills DataFolder: the core data's DataFolderPath and "\", or "\ovkdata\"
// below the temporary path (created when missing). False when the folder
// does not fit the buffer; DataFolder is then empty.
bool PrepareDataFolder();

// The folder for files a conversion writes, ending in a backslash.
const char* DataFolder();
// The borrowed device, or null.
IDirect3DDevice9* HostDevice();
// The core data block PassCoreData received, or null.
void* FrameCoreData();

// The model Convert serialises; the reader hook sets and releases it.
KvxObject* CurrentObject();
void SetCurrentObject(KvxObject* object);
