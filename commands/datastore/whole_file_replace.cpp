#include "whole_file_replace.h"

namespace {

constexpr int kTemporaryNameAttempts = 100;
constexpr DWORD kChunkBytes = 1u << 20;

bool WriteAll(HANDLE file, const std::string& bytes, FileChunkWriter write) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t left = bytes.size() - done;
    DWORD chunk = left < kChunkBytes ? static_cast<DWORD>(left) : kChunkBytes;
    DWORD written = 0;
    if (!write(file, bytes.data() + done, chunk, &written, nullptr) || written != chunk) return false;
    done += chunk;
  }
  return true;
}

// A new file named base + ".~" + a number, never one that exists already.
HANDLE CreateUnique(const std::string& base, std::string* name) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    *name = base + ".~" + std::to_string(attempt);
    HANDLE file = CreateFileA(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    // Windows reports a taken name as ERROR_FILE_EXISTS, the layer as
    // ERROR_ALREADY_EXISTS; either means try the next name.
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// Beside the file as a rule. A folder that lets nobody add files may still
// hold a file that can be written: the new text then waits in the temporary
// folder and ReplaceFileA rewrites the file in place.
HANDLE CreateStaged(const char* path, bool exists, std::string* name) {
  HANDLE file = CreateUnique(path, name);
  if (file != INVALID_HANDLE_VALUE || !exists || GetLastError() != ERROR_ACCESS_DENIED) return file;
  char folder[MAX_PATH];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return INVALID_HANDLE_VALUE;
  return CreateUnique(std::string(folder) + "cached-ini", name);
}

}  // namespace

bool ReplaceFileWhole(const char* path, const std::string& bytes, FileChunkWriter write) {
  if (!path || !*path) return false;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;

  std::string staged;
  HANDLE file = CreateStaged(path, exists, &staged);
  if (file == INVALID_HANDLE_VALUE) return false;
  // On disk before it takes the file's place, so a crash leaves one text or the other.
  bool written = WriteAll(file, bytes, write) && FlushFileBuffers(file) != FALSE;
  bool closed = CloseHandle(file) != FALSE;
  // An existing file keeps its owner, permissions and hard links, and a link
  // to it stays a link.
  if (written && closed &&
      (exists ? ReplaceFileA(path, staged.c_str(), nullptr, 0, nullptr, nullptr) != FALSE
              : MoveFileExA(staged.c_str(), path, 0) != FALSE))
    return true;
  DeleteFileA(staged.c_str());
  return false;
}
