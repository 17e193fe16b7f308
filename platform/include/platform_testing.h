// What tests may ask the layer about its own bookkeeping.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Number of GetProcAddress calls for this exact name (as the caller spelled
// it) since the program started or the counts were reset.
size_t ProcLookupCount(const std::string& name);
void ResetProcLookupCounts();

// Number of LoadLibraryA attempts with exactly this name, whether found or not.
size_t LoadAttemptCount(const std::string& name);

// Times LoadLibraryA searched the file system for a library file; a name
// whose module is already loaded costs none.
size_t LibrarySearchCount();

// Successful LoadLibraryA calls that returned the module with this file name
// (its base name, such as "OrvekSetupDebug.dll").
size_t ModuleOpenCount(const std::string& baseName);

// Reference count of a loaded module (0 when the handle is not loaded).
size_t ModuleLoadCount(const std::string& fileNameOrPath);

// The handle value the next new module is offered first (a multiple of
// 0x10000), so that a test reaches the end of the handle space at once.
void SetNextModuleHandle(uint32_t value);

// File names (as ModuleOpenCount takes them) of the modules whose last
// reference FreeLibrary dropped, in the order of those calls. The loader may
// run the libraries' own clean-up in another order when one unload frees
// another, so this is the order a library asked for.
std::vector<std::string> ModulesReleased();
void ClearModulesReleased();

// While hidden, LoadLibraryA fails for a module with this file name (without
// regard to case) as if the file were missing; modules already loaded stay.
void SetLibraryHidden(const std::string& baseName, bool hidden);

// Bytes of the whole pages holding [start, start + bytes) that are in memory
// now (mapped pages only).
size_t ResidentBytes(const void* start, size_t bytes);

// Bytes reserved by VirtualAlloc and not released, and of those the bytes
// in memory now.
size_t VirtualReservedBytes();
size_t VirtualResidentBytes();

// A disk with room for this many bytes of new text: a file replacement that
// needs more fails as on a full disk (SIZE_MAX, the default, for no limit).
void SetDiskRoomForReplacements(size_t bytes);

}  // namespace platform
