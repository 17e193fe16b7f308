#include "save_outcomes.h"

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
// MoveFileExA refusing to move the staged text (any name but a backup).
bool g_stagedMoveFails = false;

BOOL WINAPI DocumentedReplace(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude,
                              LPVOID reserved) {
  switch (g_replaceError) {
    case 0:
      return ReplaceFileA(replaced, replacement, backup, flags, exclude, reserved);
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
      // With a backup name both keep theirs; without one replaced is gone.
      if (!backup) DeleteFileA(replaced);
      break;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // Replaced lies under the backup name, replacement under its own.
      MoveFileExA(replaced, backup ? backup : (std::string(replaced) + ".aside").c_str(), 0);
      break;
    default:
      break;  // both keep their names
  }
  SetLastError(g_replaceError);
  return FALSE;
}

BOOL WINAPI StagedMoveMayFail(LPCSTR from, LPCSTR to, DWORD flags) {
  if (g_stagedMoveFails && std::string(from).find(".~old") == std::string::npos) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return MoveFileExA(from, to, flags);
}

BOOL WINAPI ShortWrite(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  return WriteFile(file, buffer, toWrite > 1 ? toWrite - 1 : 0, written, overlapped);
}

// The names a save may leave beside the file: none must remain.
bool NothingBeside(const std::string& file) { return !Exists(file + ".~0") && !Exists(file + ".~old0"); }

std::string Folder(const std::string& base, const char* name) {
  std::string folder = Join(base, name);
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// A cached store's text of one entry, with this system's text-mode line ends.
std::string OneEntry(const std::string& entry) {
  return std::string("[s]") + kTextLineEnd + entry + kTextLineEnd + kTextLineEnd;
}

std::string StoredText(CachedINIFile& store, const char* section, const char* key) {
  char* value = store.GetStr(section, key, "(none)");
  std::string text = value ? value : "(null)";
  FreeCoreString(value);
  return text;
}

}  // namespace

OutcomeChecks CheckSaveOutcomes(const std::string& base) {
  OutcomeChecks checks;
  std::string folder = Folder(base, "save");
  std::string file = Join(folder, "save.ini");
  const std::string oldText = "old\n", newText = "new text\n";

  struct Case {
    const char* name;
    DWORD replaceError;
    bool stagedMoveFails;
    bool saved;
  };
  const Case cases[] = {
      {"replaced", 0, false, true},
      {"replaced file not removed", ERROR_UNABLE_TO_REMOVE_REPLACED, false, false},
      {"replacement not moved: moved in", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, true},
      {"replacement not moved, nor moved in", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false},
      {"replaced set aside, replacement not moved: moved in", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, false, true},
      {"replaced set aside, replacement not moved, nor moved in: old text back", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
       true, false},
      {"another error", ERROR_SHARING_VIOLATION, false, false},
  };
  FileSaveCalls calls;
  calls.replace = DocumentedReplace;
  calls.move = StagedMoveMayFail;
  for (const Case& c : cases) {
    Write(file, oldText);
    g_replaceError = c.replaceError;
    g_stagedMoveFails = c.stagedMoveFails;
    bool saved = ReplaceFileWhole(file.c_str(), newText, calls);
    std::string name = std::string("save, ") + c.name;
    checks.push_back(Holds(name + ": reported", saved == c.saved));
    checks.push_back(Same(name + ": text under the name", Read(file), c.saved ? newText : oldText));
    checks.push_back(Holds(name + ": nothing left beside", NothingBeside(file)));
  }
  g_replaceError = 0;
  g_stagedMoveFails = false;

  FileSaveCalls shortWrites;
  shortWrites.write = ShortWrite;
  Write(file, oldText);
  checks.push_back(Holds("save, a short write: reported", !ReplaceFileWhole(file.c_str(), newText, shortWrites)));
  checks.push_back(Same("save, a short write: old text", Read(file), oldText));
  checks.push_back(Holds("save, a short write: nothing left beside", NothingBeside(file)));

  std::string fresh = Join(folder, "fresh.ini");
  checks.push_back(Holds("save, a new file: reported", ReplaceFileWhole(fresh.c_str(), newText)));
  checks.push_back(Same("save, a new file: text", Read(fresh), newText));

  // Every name of a file with hard links sees the save: it is rewritten in place.
  std::string second = Join(folder, "second.ini");
  Write(file, oldText);
  checks.push_back(Holds("save, hard links: made", CreateHardLinkA(second.c_str(), file.c_str(), nullptr) != FALSE));
  checks.push_back(Holds("save, hard links: reported", ReplaceFileWhole(file.c_str(), newText)));
  checks.push_back(Same("save, hard links: first name", Read(file), newText));
  checks.push_back(Same("save, hard links: second name", Read(second), newText));
  checks.push_back(Holds("save, hard links: nothing left beside", NothingBeside(file)));

  checks.push_back(Holds("save, a folder is refused", !ReplaceFileWhole(folder.c_str(), newText)));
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
    checks.push_back(Same(name + ": written back",
                          Read(file), std::string("[s]") + kTextLineEnd + "j=w" + kTextLineEnd + "k=v" + kTextLineEnd +
                                          kTextLineEnd));
  }
  std::string second = Join(folder, "second.ini");
  Write(file, "[s]\nk=old\n");
  CreateHardLinkA(second.c_str(), file.c_str(), nullptr);
  { CachedINIFile(file.c_str(), true).SetStr("s", "k", "new"); }
  checks.push_back(Same("cached store, hard links: the other name", Read(second), OneEntry("k=new")));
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
  return checks;
}
