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

}  // namespace

bool ReplaceFileWhole(const char* path, const std::string& bytes, FileChunkWriter write) {
  if (!path || !*path) return false;
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;

  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = std::string(path) + ".~" + std::to_string(attempt);
    file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = WriteAll(file, bytes, write);
  bool closed = CloseHandle(file) != FALSE;
  // An existing file is replaced in place of itself, keeping its permissions
  // (a save file readable only by its owner stays so).
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (written && closed &&
      (exists ? ReplaceFileA(path, temporary.c_str(), nullptr, 0, nullptr, nullptr) != FALSE
              : MoveFileExA(temporary.c_str(), path, 0) != FALSE))
    return true;
  DeleteFileA(temporary.c_str());
  return false;
}
