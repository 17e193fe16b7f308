#include "whole_file_replace.h"

#include <host/final_path.h>

namespace {

// The names beside a file that its saves use: ".~0" to ".~99" for the staged
// text, ".~old0" to ".~old99" for ReplaceFileA's backup.
constexpr int kSaveNames = 100;
constexpr char kStagedTag[] = ".~";
constexpr char kBackupTag[] = ".~old";
constexpr DWORD kChunkBytes = 1u << 20;
// SetFilePointer's low word alone places a text this long.
constexpr size_t kMaxInPlaceBytes = 0x7FFFFFFF;

std::string SaveName(const std::string& target, const char* tag, int n) { return target + tag + std::to_string(n); }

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

// The first backup name that holds a file, or "".
std::string FoundBackup(const std::string& target) {
  for (int n = 0; n < kSaveNames; ++n) {
    std::string name = SaveName(target, kBackupTag, n);
    if (Exists(name)) return name;
  }
  return {};
}

// What an earlier save that ended midway left beside the file goes: a staged
// text always (it never became the file's text), a backup only while the
// file itself holds a text. A name that a save in progress elsewhere holds
// refuses (the save shares nothing) and stays.
void RemoveLeftovers(const std::string& target, bool exists) {
  for (int n = 0; n < kSaveNames; ++n) {
    std::string staged = SaveName(target, kStagedTag, n);
    if (Exists(staged)) DeleteFileA(staged.c_str());
    std::string backup = SaveName(target, kBackupTag, n);
    if (exists && Exists(backup)) DeleteFileA(backup.c_str());
  }
}

// A new file for the staged text, under the first free staged name.
HANDLE CreateStaged(const std::string& target, const FileSaveCalls& calls, std::string* name) {
  for (int n = 0; n < kSaveNames; ++n) {
    *name = SaveName(target, kStagedTag, n);
    HANDLE file =
        calls.create(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

std::string FreeBackupName(const std::string& target) {
  for (int n = 0; n < kSaveNames; ++n) {
    std::string name = SaveName(target, kBackupTag, n);
    if (!Exists(name)) return name;
  }
  return {};
}

struct Existing {
  bool exists = false;
  std::string target;  // the file itself, past any link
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
  std::string final = FinalPathOf(file);
  CloseHandle(file);
  if (!final.empty()) found->target = final;
  return true;
}

bool ReadWhole(HANDLE file, std::string* bytes) {
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE || high != 0 || size > kMaxInPlaceBytes) return false;
  bytes->assign(size, '\0');
  DWORD got = 0;
  return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && (size == 0 || ReadFile(file, bytes->data(), size, &got, nullptr)) &&
         got == size;
}

// The file holds text and nothing after it.
bool PutText(HANDLE file, const std::string& text, const FileSaveCalls& calls) {
  LONG size = static_cast<LONG>(text.size());
  return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteAll(file, text, calls) &&
         SetFilePointer(file, size, nullptr, FILE_BEGIN) == static_cast<DWORD>(size) && SetEndOfFile(file) &&
         FlushFileBuffers(file);
}

// Only where no file can be added beside it. The file keeps its identity,
// owner and every name. Room for a longer text is taken before the first old
// byte is overwritten, so a full disk refuses the save untouched; a write
// that fails after that puts the old bytes back, the old length too.
bool RewriteInPlace(const std::string& target, const std::string& bytes, const FileSaveCalls& calls) {
  if (bytes.size() > kMaxInPlaceBytes) return false;
  HANDLE file = CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string old;
  bool ok = ReadWhole(file, &old);
  if (ok && bytes.size() > old.size()) {
    ok = SetFilePointer(file, static_cast<LONG>(bytes.size()), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
         SetEndOfFile(file);
    if (!ok) {
      SetFilePointer(file, static_cast<LONG>(old.size()), nullptr, FILE_BEGIN);
      SetEndOfFile(file);
      CloseHandle(file);
      return false;
    }
  }
  bool saved = ok && PutText(file, bytes, calls);
  if (ok && !saved) PutText(file, old, calls);
  return CloseHandle(file) && saved;
}

// After ReplaceFileA failed: the name must hold a text whole again, the new
// one where it can be moved in. What lies where is looked at, not taken
// from the error, which the files do not always match.
bool Settle(DWORD error, const std::string& target, const std::string& staged, const std::string& backup,
            const FileSaveCalls& calls) {
  const DWORD kThrough = MOVEFILE_WRITE_THROUGH;
  if (Exists(target)) {
    // Either text may lie under the name now, both whole: the save is not
    // counted, and the store saves again later.
    if (!Exists(staged)) {
      DeleteFileA(backup.c_str());
      return false;
    }
    // The old text under the name: the replacement may still be moved over it.
    bool saved = (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) &&
                 calls.move(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | kThrough);
    if (!saved) DeleteFileA(staged.c_str());
    DeleteFileA(backup.c_str());
    return saved;
  }
  // Nothing under the name: the new text, else the old one, back under it.
  if (calls.move(staged.c_str(), target.c_str(), kThrough)) {
    DeleteFileA(backup.c_str());
    return true;
  }
  if (Exists(backup)) {
    // A second name for the old text, where the folder refuses the rename.
    bool back = calls.move(backup.c_str(), target.c_str(), kThrough) ||
                CreateHardLinkA(target.c_str(), backup.c_str(), nullptr);
    if (back) {
      DeleteFileA(backup.c_str());
      DeleteFileA(staged.c_str());
      return false;
    }
  }
  // Every way failed: the old text waits under the backup name, where the
  // store's next open takes it back; the staged one stays while it may be the
  // only text.
  if (Exists(target)) DeleteFileA(staged.c_str());
  return false;
}

bool Refuse(DWORD error) {
  SetLastError(error);
  return false;
}

// Removes a staged text that did not become the file's, keeping the error
// that stopped it.
bool Abandon(const std::string& staged, DWORD error) {
  DeleteFileA(staged.c_str());
  return Refuse(error);
}

}  // namespace

BackupRecovery RecoverSaveBackup(const char* path) {
  if (!path || !*path) return BackupRecovery::kNone;
  std::string target = FullPathOf(path);
  std::string backup = FoundBackup(target);
  if (backup.empty()) return BackupRecovery::kNone;
  if (MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return BackupRecovery::kRecovered;
  // A second name, where the folder refuses the rename.
  if (CreateHardLinkA(target.c_str(), backup.c_str(), nullptr)) {
    DeleteFileA(backup.c_str());
    return BackupRecovery::kRecovered;
  }
  return BackupRecovery::kFailed;
}

bool ReplaceFileWhole(const char* path, const std::string& bytes, const FileSaveCalls& calls) {
  if (!path || !*path) return Refuse(ERROR_INVALID_PARAMETER);
  Existing file;
  if (!Inspect(path, &file)) return Refuse(ERROR_ACCESS_DENIED);
  const std::string& target = file.target;
  // A missing file whose old text waits under a backup name is taken back
  // when a store opens it, never saved over.
  if (!file.exists && !FoundBackup(target).empty()) return Refuse(ERROR_ACCESS_DENIED);
  RemoveLeftovers(target, file.exists);

  std::string staged;
  HANDLE stage = CreateStaged(target, calls, &staged);
  if (stage == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A folder that lets nobody add files may still hold a file that can be written.
    if (!file.exists || error != ERROR_ACCESS_DENIED) return Refuse(error);
    if (RewriteInPlace(target, bytes, calls)) return true;
    return Refuse(GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
  }
  // On disk before it takes the file's place, so a crash leaves one text or the other.
  bool written = WriteAll(stage, bytes, calls) && FlushFileBuffers(stage);
  DWORD writeError = GetLastError();
  if (!CloseHandle(stage)) written = false;
  if (!written) return Abandon(staged, writeError);
  if (!file.exists) {
    if (calls.move(staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    return Abandon(staged, GetLastError());
  }
  // With a backup name every failure leaves the old text under some name.
  std::string backup = FreeBackupName(target);
  if (backup.empty()) return Abandon(staged, ERROR_FILE_EXISTS);
  if (calls.replace(target.c_str(), staged.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                    nullptr)) {
    DeleteFileA(backup.c_str());
    return true;
  }
  DWORD error = GetLastError();
  if (Settle(error, target, staged, backup, calls)) return true;
  SetLastError(error);
  return false;
}
