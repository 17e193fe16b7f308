// The Windows calls the system makes, written for this platform by this
// project (see platform/README.md). Only what the libraries use is here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef void* HANDLE;
typedef void* HWND;
typedef void* HGLOBAL;
typedef void* LPSECURITY_ATTRIBUTES;
typedef void* LPOVERLAPPED;
// A module handle is a 32-bit value handed out by this layer, so that it
// fits the runtime's 32-bit words; it never is a raw loader pointer.
typedef struct HINSTANCE__* HMODULE;
typedef HMODULE HINSTANCE;
// A generic function address; callers cast it to the export's real type.
typedef void (*FARPROC)();

#define WINAPI
#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u
#define DELETE 0x00010000u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_NORMAL 0x80u

#define MB_OK 0x0u
#define MB_ICONERROR 0x10u
#define IDOK 1

#define GMEM_FIXED 0x0u
#define GMEM_ZEROINIT 0x40u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_INVALID_NAME 123u
#define ERROR_NOT_SAME_DEVICE 17u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_UNABLE_TO_REMOVE_REPLACED 1175u
#define ERROR_UNABLE_TO_MOVE_REPLACEMENT 1176u
#define ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 1177u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_INVALID_ADDRESS 487u

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

extern "C" {

// Modules. ".dll" is added to a name without an extension; a name without a
// folder is searched in the program's folder, the current folder, then PATH.
HMODULE WINAPI LoadLibraryA(LPCSTR name);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD code);

// Folders and paths. "\" is a separator as well as "/".
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR path);
BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer);
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
// Absolute by the text alone: the current folder in front of a relative path,
// "." and ".." taken out, no link followed.
DWORD WINAPI GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart);

// Files. Open handles share a file as their share modes allow: an open that
// asks for reading, writing or deleting (DELETE) fails with
// ERROR_SHARING_VIOLATION while another handle of the file does not share
// that, or holds what the new one does not share; an open asking for none of
// the three meets no other. A file without any write permission bit has the
// read-only attribute: opening it for writing, CREATE_ALWAYS over it,
// deleting it, and moving or replacing another file over it fail with
// ERROR_ACCESS_DENIED.
HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD high);
BOOL WINAPI FlushFileBuffers(HANDLE file);
DWORD WINAPI GetFileType(HANDLE file);
// Growing a file allocates its room, as NTFS does: a full disk refuses it.
BOOL WINAPI SetEndOfFile(HANDLE file);
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
BOOL WINAPI GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
#define FILE_TYPE_UNKNOWN 0x0u
#define FILE_TYPE_DISK 0x1u
#define FILE_TYPE_CHAR 0x2u
#define FILE_TYPE_PIPE 0x3u
// Where the open file lies, links followed: on Windows in the long form
// (\\?\C:\...), here an absolute path.
DWORD WINAPI GetFinalPathNameByHandleA(HANDLE file, LPSTR buffer, DWORD size, DWORD flags);
#define FILE_NAME_NORMALIZED 0x0u
#define VOLUME_NAME_DOS 0x0u
BOOL WINAPI CloseHandle(HANDLE object);
// Fails with ERROR_SHARING_VIOLATION while a handle of the file does not
// share deleting.
BOOL WINAPI DeleteFileA(LPCSTR path);
// A rename: the file keeps its identity; a handle of either file that does
// not share deleting refuses it (ERROR_SHARING_VIOLATION). Another volume is refused
// (ERROR_NOT_SAME_DEVICE: no copy is made), so is an existing target without
// MOVEFILE_REPLACE_EXISTING (ERROR_ALREADY_EXISTS).
BOOL WINAPI MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
#define MOVEFILE_REPLACE_EXISTING 0x1u
#define MOVEFILE_WRITE_THROUGH 0x8u
// Another name for an existing file (a hard link).
BOOL WINAPI CreateHardLinkA(LPCSTR newName, LPCSTR existing, LPSECURITY_ATTRIBUTES security);
// ReplaceFileA as Windows documents it: replacement takes replaced's name and
// permissions (the DACL), but keeps its own identity and owner, so other hard
// links of replaced keep the old text; a symbolic link named replaced is
// replaced itself. With a backup name, replaced is first renamed to it. On
// failure: ERROR_UNABLE_TO_REMOVE_REPLACED, both keep their names;
// ERROR_UNABLE_TO_MOVE_REPLACEMENT (here: another volume, or the rename
// failed), with a backup both keep their names, without one replaced is gone;
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, replaced lies under the backup name and
// replacement under its own. A handle of either file that does not share
// reading and deleting refuses the call before anything moves
// (ERROR_SHARING_VIOLATION).
BOOL WINAPI ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                         LPVOID reserved);
#define REPLACEFILE_WRITE_THROUGH 0x1u
#define REPLACEFILE_IGNORE_MERGE_ERRORS 0x2u
// FILE_ATTRIBUTE_READONLY for a file without any write permission bit (the
// attribute, not the caller's rights); INVALID_FILE_ATTRIBUTES when missing.
DWORD WINAPI GetFileAttributesA(LPCSTR path);
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u

// Fixed global memory.
HGLOBAL WINAPI GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL WINAPI GlobalFree(HGLOBAL memory);

// Virtual memory in pages. A reservation is made with a null address (the
// layer does not place one at a given address); its pages are committed and
// decommitted in ranges inside it and read as zero when committed anew.
// Protections: PAGE_NOACCESS and PAGE_READWRITE.
LPVOID WINAPI VirtualAlloc(LPVOID address, size_t bytes, DWORD type, DWORD protection);
BOOL WINAPI VirtualFree(LPVOID address, size_t bytes, DWORD type);
#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_DECOMMIT 0x4000u
#define MEM_RELEASE 0x8000u
#define PAGE_NOACCESS 0x01u
#define PAGE_READWRITE 0x04u

// Profile (INI) functions.
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                      DWORD size, LPCSTR fileName);
BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// Writes caption and text to standard error; returns IDOK.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Read-only file mappings. A mapping of the whole file (maximum size 0) or of
// its first bytes; an empty file has none (ERROR_FILE_INVALID). A view's
// offset is a multiple of the allocation granularity, 64 KiB as on Windows;
// 0 bytes maps from the offset to the mapping's end. The view stays valid
// after the file's and the mapping's handles are closed, until it is unmapped.
typedef size_t SIZE_T;
#define PAGE_READONLY 0x02u
#define FILE_MAP_READ 0x0004u
#define ERROR_FILE_INVALID 1006u
#define ERROR_MAPPED_ALIGNMENT 1132u
HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                                 DWORD maximumSizeLow, LPCSTR name);
LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL WINAPI UnmapViewOfFile(LPCVOID view);

}  // extern "C"

#include <platform_files.h>
