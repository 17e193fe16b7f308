#include "save_outcomes.h"

#include <vector>

#include <host/core_string.h>
#include <platform_files.h>

#include "cached_ini_file.h"
#include "ini_file.h"
#include "whole_file_replace.h"

namespace {

using outcome::Exists;
using outcome::Holds;
using outcome::Join;
using outcome::Read;
using outcome::Same;
using outcome::Write;

// ReplaceFileA failing with the error a case names, leaving the files as
// Windows documents for it; 0 is the real call.
DWORD g_replaceError = 0;
// The replaced file set aside under the backup name before the failure, as
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 documents and as the other errors have
// been seen to leave it too.
bool g_setAside = false;

// Which moves a case lets through.
enum class Moves { kAll, kBackupOnly, kNone };
Moves g_moves = Moves::kAll;

BOOL WINAPI DocumentedReplace(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                              LPVOID reserved) {
  if (g_replaceError == 0) return ReplaceFileA(replaced, replacement, backup, flags, exclude, reserved);
  if (g_setAside) {
    MoveFileExA(replaced, backup ? backup : (std::string(replaced) + ".aside").c_str(), 0);
  } else if (g_replaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT && !backup) {
    DeleteFileA(replaced);  // with a backup name both keep theirs; without one replaced is gone
  }
  SetLastError(g_replaceError);
  return FALSE;
}

BOOL WINAPI MovesAsTheCaseLets(LPCSTR from, LPCSTR to, DWORD flags) {
  bool backup = std::string(from).find(".~old") != std::string::npos;
  if (g_moves == Moves::kNone || (g_moves == Moves::kBackupOnly && !backup)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return MoveFileExA(from, to, flags);
}

// The write call at which a case's disk fails, once, part way through the
// chunk; -1 for none. Counted from the save's first write.
int g_failingWrite = -1;
int g_writes = 0;

BOOL WINAPI FailingOnce(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (g_writes++ != g_failingWrite) return WriteFile(file, buffer, toWrite, written, overlapped);
  WriteFile(file, buffer, toWrite / 2, written, overlapped);
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

BOOL WINAPI ShortWrite(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  return WriteFile(file, buffer, toWrite > 1 ? toWrite - 1 : 0, written, overlapped);
}

// A folder that lets nobody add files: the staged text cannot be made.
HANDLE WINAPI NoNewFiles(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  SetLastError(ERROR_ACCESS_DENIED);
  return INVALID_HANDLE_VALUE;
}

constexpr int kSaveNames = 100;

// The names a save may leave beside the file: none must remain.
bool NothingBeside(const std::string& file) {
  for (int n = 0; n < kSaveNames; ++n) {
    if (Exists(file + ".~" + std::to_string(n)) || Exists(file + ".~old" + std::to_string(n))) return false;
  }
  return true;
}

// A handle of another program on the file, closed when the holder goes.
class Holder {
 public:
  Holder(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { Release(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (Holds()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// How the C runtime's fopen holds a file it opened: reading, writing, sharing both, not deletion.
constexpr DWORD kFopenAccess = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kFopenShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

std::string Folder(const std::string& base, const char* name) {
  std::string folder = Join(base, name);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The line end a cached store writes, as bytes: text mode's on each system.
constexpr char kWrittenLineEnd[] =
#if defined(_WIN32)
    "\r\n";
#else
    "\n";
#endif

// A cached store's text of one entry, with this system's text-mode line ends.
std::string OneEntry(const std::string& entry) {
  return std::string("[s]") + kWrittenLineEnd + entry + kWrittenLineEnd + kWrittenLineEnd;
}

std::string StoredText(CachedINIFile& store, const char* section, const char* key) {
  char* value = store.GetStr(section, key, "(none)");
  std::string text = value ? value : "(null)";
  FreeCoreString(value);
  return text;
}

// A text of about size bytes, each line telling which text it is.
std::string Long(const char* line, size_t size) {
  std::string text;
  while (text.size() < size) text += line;
  return text;
}

// The reports of stores whose changes were lost, by file name.
std::vector<std::string> g_unsaved;
void NoteUnsaved(const char* fileName) { g_unsaved.push_back(fileName); }

void DocumentedFailures(const std::string& folder, OutcomeChecks& checks) {
  std::string file = Join(folder, "save.ini");
  const std::string oldText = "old\n", newText = "new text\n";
  struct Case {
    const char* name;
    DWORD replaceError;
    bool setAside;
    Moves moves;
    bool saved;
  };
  const DWORD kMove = ERROR_UNABLE_TO_MOVE_REPLACEMENT, kMove2 = ERROR_UNABLE_TO_MOVE_REPLACEMENT_2;
  const Case cases[] = {
      {"replaced", 0, false, Moves::kAll, true},
      {"replaced file not removed", ERROR_UNABLE_TO_REMOVE_REPLACED, false, Moves::kAll, false},
      {"replacement not moved: moved in", kMove, false, Moves::kAll, true},
      {"replacement not moved, nor moved in", kMove, false, Moves::kBackupOnly, false},
      {"replacement not moved, replaced set aside, no move succeeds: old text linked back", kMove, true,
       Moves::kNone, false},
      {"replaced set aside, replacement not moved: moved in", kMove2, true, Moves::kAll, true},
      {"replaced set aside, replacement not moved, nor moved in: old text back", kMove2, true, Moves::kBackupOnly,
       false},
      {"replaced set aside, no move succeeds: old text linked back", kMove2, true, Moves::kNone, false},
      {"another error", ERROR_SHARING_VIOLATION, false, Moves::kAll, false},
  };
  FileSaveCalls calls;
  calls.replace = DocumentedReplace;
  calls.move = MovesAsTheCaseLets;
  for (const Case& c : cases) {
    Write(file, oldText);
    g_replaceError = c.replaceError;
    g_setAside = c.setAside;
    g_moves = c.moves;
    bool saved = ReplaceFileWhole(file.c_str(), newText, calls);
    std::string name = std::string("save, ") + c.name;
    checks.push_back(Holds(name + ": reported", saved == c.saved));
    checks.push_back(Same(name + ": text under the name", Read(file), c.saved ? newText : oldText));
    checks.push_back(Holds(name + ": nothing left beside", NothingBeside(file)));
  }
  g_replaceError = 0;
  g_setAside = false;
  g_moves = Moves::kAll;
}

void FailedWrites(const std::string& folder, OutcomeChecks& checks) {
  std::string file = Join(folder, "save.ini");
  const std::string oldText = "old\n", newText = "new text\n";
  FileSaveCalls shortWrites;
  shortWrites.write = ShortWrite;
  Write(file, oldText);
  checks.push_back(Holds("save, a short write: reported", !ReplaceFileWhole(file.c_str(), newText, shortWrites)));
  checks.push_back(Same("save, a short write: old text", Read(file), oldText));
  checks.push_back(Holds("save, a short write: nothing left beside", NothingBeside(file)));

  std::string fresh = Join(folder, "fresh.ini");
  checks.push_back(Holds("save, a new file: reported", ReplaceFileWhole(fresh.c_str(), newText)));
  checks.push_back(Same("save, a new file: text", Read(fresh), newText));

  // A file with hard links gets a new file under its name; the other names keep the old text whole.
  const std::string longOld = Long("old line\n", 1600000), longNew = Long("new line\n", 2600000);
  std::string second = Join(folder, "second.ini");
  Write(file, longOld);
  checks.push_back(Holds("save, hard links: made", CreateHardLinkA(second.c_str(), file.c_str(), nullptr) != FALSE));
  FileSaveCalls failing;
  failing.write = FailingOnce;
  g_writes = 0;
  g_failingWrite = 1;  // after the first chunk
  checks.push_back(Holds("save, hard links, a write fails part way: reported",
                         !ReplaceFileWhole(file.c_str(), longNew, failing)));
  checks.push_back(Holds("save, hard links, a write fails part way: both names old",
                         Read(file) == longOld && Read(second) == longOld));
  checks.push_back(Holds("save, hard links: reported", ReplaceFileWhole(file.c_str(), newText)));
  checks.push_back(Same("save, hard links: the name", Read(file), newText));
  checks.push_back(Holds("save, hard links: the other name keeps the old text", Read(second) == longOld));
  checks.push_back(Holds("save, hard links: nothing left beside", NothingBeside(file)));
  g_failingWrite = -1;

  checks.push_back(Holds("save, a folder is refused", !ReplaceFileWhole(folder.c_str(), newText)));
}

// Where no file can be added beside it, the file is rewritten in place; a
// write that fails puts the old bytes back, and the old length.
void InPlaceRewrites(const std::string& folder, OutcomeChecks& checks) {
  std::string file = Join(folder, "in place.ini");
  const std::string shortText = "short\n", longText = "a text longer than the short one\n";
  const std::string bigOld = Long("old line\n", 1600000), bigNew = Long("new line\n", 2600000);
  struct Case {
    const char* name;
    const std::string& before;
    const std::string& after;
    int failingWrite;
  };
  const Case cases[] = {
      {"a shorter text is cut to its length", longText, shortText, -1},
      {"a longer text", shortText, longText, -1},
      {"the first write of a longer text fails: old text, old length", shortText, longText, 0},
      {"the first write of a shorter text fails: old text", longText, shortText, 0},
      {"a write fails part way: old bytes back", bigOld, bigNew, 1},
  };
  FileSaveCalls calls;
  calls.create = NoNewFiles;
  calls.write = FailingOnce;
  for (const Case& c : cases) {
    Write(file, c.before);
    g_writes = 0;
    g_failingWrite = c.failingWrite;
    bool saved = ReplaceFileWhole(file.c_str(), c.after, calls);
    std::string name = std::string("save in place, ") + c.name;
    bool expectSaved = c.failingWrite < 0;
    checks.push_back(Holds(name + ": reported", saved == expectSaved));
    const std::string& expected = expectSaved ? c.after : c.before;
    std::string seen = Read(file);
    checks.push_back(Holds(name + ": text", seen == expected));
    if (seen != expected && seen.size() < 200) checks.back().detail = Same("", seen, expected).detail;
  }
  g_failingWrite = -1;
}

// A file another program holds as fopen does (no sharing of deletion) cannot
// be replaced: the save fails, says so, and the file keeps its text.
void HeldFiles(const std::string& folder, OutcomeChecks& checks) {
  std::string file = Join(folder, "held.ini");
  const std::string oldText = "old\n", newText = "new text\n";
  Write(file, oldText);
  {
    Holder holder(file, kFopenAccess, kFopenShare);
    checks.push_back(Holds("save, held as fopen holds it: held", holder.Holds()));
    bool saved = ReplaceFileWhole(file.c_str(), newText);
    DWORD error = GetLastError();
    checks.push_back(Holds("save, held as fopen holds it: refused", !saved));
    checks.push_back(Holds("save, held as fopen holds it: sharing violation", error == ERROR_SHARING_VIOLATION));
    checks.push_back(Same("save, held as fopen holds it: old text", Read(file), oldText));
    checks.push_back(Holds("save, held as fopen holds it: nothing left beside", NothingBeside(file)));
  }
  checks.push_back(Holds("save, once released: saved", ReplaceFileWhole(file.c_str(), newText)));
  checks.push_back(Same("save, once released: new text", Read(file), newText));
}

// What an earlier save that ended midway left beside the file never stops a
// save; a backup that may hold the only copy of the old text is taken back.
void Leftovers(const std::string& folder, OutcomeChecks& checks) {
  std::string file = Join(folder, "left.ini");
  const std::string oldText = "old\n", newText = "new text\n";
  Write(file, oldText);
  Write(file + ".~0", "new te");
  Write(file + ".~old0", "older\n");
  checks.push_back(Holds("save, leftovers: saved", ReplaceFileWhole(file.c_str(), newText)));
  checks.push_back(Same("save, leftovers: text", Read(file), newText));
  checks.push_back(Holds("save, leftovers: removed", NothingBeside(file)));

  for (int n = 0; n < kSaveNames; ++n) {
    Write(file + ".~" + std::to_string(n), "staged");
    Write(file + ".~old" + std::to_string(n), "backup");
  }
  checks.push_back(Holds("save, every save name taken: saved", ReplaceFileWhole(file.c_str(), oldText)));
  checks.push_back(Same("save, every save name taken: text", Read(file), oldText));
  checks.push_back(Holds("save, every save name taken: removed", NothingBeside(file)));

  // The file missing, its old text under a backup name: an interrupted ReplaceFileA.
  MoveFileExA(file.c_str(), (file + ".~old0").c_str(), 0);
  Write(file + ".~0", newText);
  checks.push_back(Holds("save, the file under its backup name: not saved over",
                         !ReplaceFileWhole(file.c_str(), newText) && Read(file + ".~old0") == oldText));
  checks.push_back(Holds("save, the file under its backup name: taken back",
                         RecoverSaveBackup(file.c_str()) == BackupRecovery::kRecovered));
  checks.push_back(Same("save, the file under its backup name: text", Read(file), oldText));
  checks.push_back(Holds("save, the file under its backup name: no backup", !Exists(file + ".~old0")));
  checks.push_back(Holds("save, no backup: nothing to take back", RecoverSaveBackup(file.c_str()) == BackupRecovery::kNone));
  checks.push_back(Holds("save, after taking back: saved", ReplaceFileWhole(file.c_str(), newText)));
  checks.push_back(Holds("save, after taking back: removed", NothingBeside(file)));
}

}  // namespace

OutcomeChecks CheckSaveOutcomes(const std::string& base) {
  OutcomeChecks checks;
  std::string folder = Folder(base, "save");
  DocumentedFailures(folder, checks);
  FailedWrites(folder, checks);
  InPlaceRewrites(folder, checks);
  HeldFiles(folder, checks);
  Leftovers(folder, checks);
  return checks;
}

OutcomeChecks CheckCachedStoreOutcomes(const std::string& base) {
  OutcomeChecks checks;
  std::string folder = Folder(base, "cached");
  std::string file = Join(folder, "store.ini");
  {
    CachedINIFile store(file.c_str(), true);
    store.SetStr("s", "k", "a\x1A" "b");
  }
  checks.push_back(Same("cached store, CHR$(26) in a value: the file", Read(file), OneEntry("k=a\x1A" "b")));
  {
    CachedINIFile store(file.c_str(), false);
    checks.push_back(Same("cached store, CHR$(26) in a value: read back", StoredText(store, "s", "k"), "a\x1A" "b"));
  }
  // Both line ends read as one; what is written is this system's.
  for (const char* lineEnd : {"\r\n", "\n"}) {
    Write(file, std::string("[s]") + lineEnd + "k=v" + lineEnd + "j=w");
    std::string name = std::string("cached store, lines ending in ") + (lineEnd[0] == '\r' ? "CR LF" : "LF");
    {
      CachedINIFile store(file.c_str(), true);
      checks.push_back(Same(name + ": a value", StoredText(store, "s", "k"), "v"));
      checks.push_back(Same(name + ": the last line", StoredText(store, "s", "j"), "w"));
    }
    checks.push_back(Same(name + ": written back", Read(file),
                          std::string("[s]") + kWrittenLineEnd + "j=w" + kWrittenLineEnd + "k=v" + kWrittenLineEnd +
                              kWrittenLineEnd));
  }
  // The store's name gets a new file; a hard link elsewhere keeps the old text.
  std::string second = Join(folder, "second.ini");
  Write(file, "[s]\nk=old\n");
  CreateHardLinkA(second.c_str(), file.c_str(), nullptr);
  { CachedINIFile(file.c_str(), true).SetStr("s", "k", "new"); }
  checks.push_back(Same("cached store, hard links: the name", Read(file), OneEntry("k=new")));
  checks.push_back(Same("cached store, hard links: the other name", Read(second), "[s]\nk=old\n"));

  UnsavedStoreReport before = SetUnsavedStoreReport(NoteUnsaved);
  g_unsaved.clear();
  // Another program writing the file as fopen does: the store reads it, and
  // the close, while it still holds it, is refused and says so.
  std::string held = Join(folder, "held.ini");
  Write(held, "[s]\nk=v\n");
  {
    Holder writer(held, GENERIC_WRITE, kFopenShare);
    CachedINIFile store(held.c_str(), true);
    checks.push_back(Same("cached store, held for writing: read", StoredText(store, "s", "k"), "v"));
    store.SetStr("s", "k", "changed");
  }
  checks.push_back(Same("cached store, held through the close: the file", Read(held), "[s]\nk=v\n"));
  checks.push_back(Holds("cached store, held through the close: said so",
                         g_unsaved.size() == 1 && g_unsaved[0] == held));
  g_unsaved.clear();
  // Held at a flush only: the store keeps its changes and the close writes them.
  {
    CachedINIFile store(held.c_str(), true);
    store.SetStr("s", "k", "changed");
    Holder holder(held, kFopenAccess, kFopenShare);
    store.Flush();
    checks.push_back(Same("cached store, held at a flush: the file", Read(held), "[s]\nk=v\n"));
    holder.Release();
  }
  checks.push_back(Same("cached store, held at a flush: written at the close", Read(held), OneEntry("k=changed")));
  checks.push_back(Holds("cached store, held at a flush: nothing said", g_unsaved.empty()));

  // Held without sharing when the store opens (a backup tool, a scanner): the
  // store did not read it and never replaces it.
  std::string locked = Join(folder, "locked.ini");
  Write(locked, "[s]\nk=kept\n");
  {
    Holder exclusive(locked, GENERIC_READ, 0);
    CachedINIFile store(locked.c_str(), true);
    exclusive.Release();
    checks.push_back(Same("cached store, unread at the open: empty", StoredText(store, "s", "k"), "(none)"));
    store.SetStr("s", "j", "new");
    store.Flush();
  }
  checks.push_back(Same("cached store, unread at the open: the file keeps every key", Read(locked), "[s]\nk=kept\n"));
  checks.push_back(Holds("cached store, unread at the open: said so", g_unsaved.size() == 1 && g_unsaved[0] == locked));
  g_unsaved.clear();

  // The file under a backup name only, as a save that ended midway leaves it.
  std::string aside = Join(folder, "aside.ini");
  Write(aside + ".~old0", "[s]\nk=old\n");
  Write(aside + ".~0", "[s]\nk=ne");
  {
    CachedINIFile store(aside.c_str(), true);
    checks.push_back(Same("cached store, a backup left by a save: read", StoredText(store, "s", "k"), "old"));
  }
  checks.push_back(Same("cached store, a backup left by a save: written back", Read(aside), OneEntry("k=old")));
  checks.push_back(Holds("cached store, a backup left by a save: nothing beside", NothingBeside(aside)));
  checks.push_back(Holds("cached store: nothing else said", g_unsaved.empty()));
  SetUnsavedStoreReport(before);
  return checks;
}

OutcomeChecks CheckIniStoreOutcomes(const std::string& base) {
  OutcomeChecks checks;
  std::string folder = Folder(base, "ini");
  std::string file = Join(folder, "store.ini");
  INIFile store(file.c_str());
  store.SetStr("game", "level", "3");
  store.SetInt("game", "score", -7);
  char* level = store.GetStr("game", "level", "");
  checks.push_back(Same("INI store: a text read back", level ? level : "(null)", "3"));
  FreeCoreString(level);
  checks.push_back(Holds("INI store: an integer read back", store.GetInt("game", "score", 0) == -7));
  // Texts that would read back as something else never reach the file.
  std::string before = Read(file);
  store.SetStr("game", "level", "1\r\n[evil]");
  store.SetStr("game", "a=b", "1");
  store.SetStr("ga]me", "level", "1");
  checks.push_back(Same("INI store: texts that would not read back are not written", Read(file), before));

  // Values the profile functions give back changed, as Windows does: written
  // as they are, read back without surrounding blanks or one pair of
  // surrounding quotes, and cut to the store's 16,383 bytes.
  const std::string longest(16383, 'x');
  struct Changed {
    const char* name;
    std::string set, readBack;
  } changed[] = {
      {"surrounding blanks", " padded\t", "padded"},
      {"double quotes", "\"quoted\"", "quoted"},
      {"single quotes", "'quoted'", "quoted"},
      {"quotes inside", "a \"b\" c", "a \"b\" c"},
      {"one quote", "\"open", "\"open"},
      {"over 16,383 bytes", longest + "yz", longest},
  };
  for (const Changed& c : changed) {
    store.SetStr("read back", "value", c.set.c_str());
    char* seen = store.GetStr("read back", "value", "(none)");
    checks.push_back(Same(std::string("INI store, ") + c.name + ": read back", seen ? seen : "(null)", c.readBack));
    FreeCoreString(seen);
  }
  return checks;
}
