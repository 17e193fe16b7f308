#include "whole_file_replace.h"

#include <host/final_path.h>

namespace {

constexpr int kTemporaryNameAttempts = 100;
constexpr DWORD kChunkBytes = 1u << 20;
// SetFilePointer's low word alone places a text this long.
constexpr size_t kMaxInPlaceBytes = 0x7FFFFFFF;

bool WriteAll(HANDLE file, const std::string& bytes, const FileSaveCalls& calls) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t left = bytes.size() - done;
    DWORD chunk = left < kChunkBytes ? static_cast<DWORD>(left) : kChunkBytes;
    DWORD written = 0;
    if (!calls.write(file, bytes.data() + done, chunk, &written, nullptr) || written != chunk) return false;
    done += chunk;
  }
  return true;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new file named base + tag + a number, never one that exists already.
HANDLE CreateUnique(const std::string& base, const char* tag, std::string* name) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    *name = base + tag + std::to_string(attempt);
    HANDLE file = CreateFileA(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// A name beside base that no file has, for ReplaceFileA's backup.
std::string FreeName(const std::string& base, const char* tag) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string name = base + tag + std::to_string(attempt);
    if (!Exists(name)) return name;
  }
  return {};
}

struct Existing {
  bool exists = false;
  std::string target;  // the file itself, past any link
  DWORD links = 1;
};

// Only a plain file on disk that may be written is saved over.
bool Inspect(const char* path, Existing* found) {
  // Full paths: Wine's ReplaceFileA refuses relative ones.
  found->target = FullPathOf(path);
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  found->exists = true;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;  // not readable: saved by its name
  // A device or a pipe under the name is no file to put text in.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(file, &information)) found->links = information.nNumberOfLinks;
  std::string final = FinalPathOf(file);
  CloseHandle(file);
  if (!final.empty()) found->target = final;
  return true;
}

// The file keeps its identity, owner and every name. Room for the new text
// is taken before the first old byte is overwritten, so a full disk refuses
// the save instead of cutting the file.
bool RewriteInPlace(const std::string& target, const std::string& bytes, const FileSaveCalls& calls) {
  if (bytes.size() > kMaxInPlaceBytes) return false;
  HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LONG size = static_cast<LONG>(bytes.size());
  DWORD oldSize = GetFileSize(file, nullptr);
  bool ok = oldSize != INVALID_FILE_SIZE;
  if (ok && bytes.size() > oldSize)
    ok = SetFilePointer(file, size, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER && SetEndOfFile(file);
  ok = ok && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteAll(file, bytes, calls) && SetEndOfFile(file) &&
       FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

// After ReplaceFileA failed: the name must hold a text again, the new one
// where it can be moved in.
bool Settle(DWORD error, const std::string& target, const std::string& staged, const std::string& backup,
            const FileSaveCalls& calls) {
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    if (calls.move(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DeleteFileA(backup.c_str());
      return true;
    }
  }
  if (!Exists(target) && Exists(backup)) calls.move(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
  // The staged text goes only once the name holds a text whole.
  if (Exists(target)) DeleteFileA(staged.c_str());
  return false;
}

}  // namespace

bool ReplaceFileWhole(const char* path, const std::string& bytes, const FileSaveCalls& calls) {
  if (!path || !*path) return false;
  Existing file;
  if (!Inspect(path, &file)) return false;
  const std::string& target = file.target;
  if (file.exists && file.links > 1) return RewriteInPlace(target, bytes, calls);

  std::string staged;
  HANDLE stage = CreateUnique(target, ".~", &staged);
  if (stage == INVALID_HANDLE_VALUE) {
    // A folder that lets nobody add files may still hold a file that can be written.
    return file.exists && GetLastError() == ERROR_ACCESS_DENIED && RewriteInPlace(target, bytes, calls);
  }
  // On disk before it takes the file's place, so a crash leaves one text or the other.
  bool written = WriteAll(stage, bytes, calls) && FlushFileBuffers(stage);
  if (!CloseHandle(stage)) written = false;
  if (!written) {
    DeleteFileA(staged.c_str());
    return false;
  }
  if (!file.exists) {
    if (calls.move(staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileA(staged.c_str());
    return false;
  }
  // With a backup name every failure leaves the old text under some name.
  std::string backup = FreeName(target, ".~old");
  if (backup.empty()) {
    DeleteFileA(staged.c_str());
    return false;
  }
  if (calls.replace(target.c_str(), staged.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                    nullptr)) {
    DeleteFileA(backup.c_str());
    return true;
  }
  return Settle(GetLastError(), target, staged, backup, calls);
}
