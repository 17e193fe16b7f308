// A memory store filled from an INI file when it opens and written back
// whole, sorted and lower-cased, at FLUSH STORE and when it is destroyed.
#pragma once

#include <string>

#include "memory_store.h"

class CachedINIFile : public MemoryStore {
 public:
  // Reads the file; one that cannot be opened leaves the store empty. A null
  // name gives a store that never reads or writes a file. Only a store that
  // read its file, or found none, ever writes it: one that exists and could
  // not be read (another program holds it without sharing, it may not be
  // read, it is no regular file) is never replaced by this store.
  CachedINIFile(const char* fileName, bool writeBack);
  // A store whose file another program held at the end (or at the open)
  // says so (UnsavedStoreReport) before its changes go.
  ~CachedINIFile() override;

  // A name or value that the file cannot give back unchanged is refused:
  // nothing is stored and nothing reaches the file (see cached_ini_text.h).
  void SetStr(const char* section, const char* key, const char* value) override;
  void SetInt(const char* section, const char* key, int32_t value) override;
  void SetFloat(const char* section, const char* key, float value) override;
  void Flush() override;

  const char* FileName() const { return fileName_; }
  // Whether a save may put the store's text in the place of its file.
  bool MayReplaceFile() const { return mayReplaceFile_; }

 private:
  char* fileName_;  // a runtime string owned by the store
  bool writeBack_;
  bool mayReplaceFile_;
};

// How a store says that its changes are lost: the file's name. The default
// shows a message box; a test may stand in for it.
using UnsavedStoreReport = void (*)(const char* fileName);
// Sets the report and gives back the one before (null restores the default).
UnsavedStoreReport SetUnsavedStoreReport(UnsavedStoreReport report);

// Reads the store's file into it through its own SetStr: every value loads as
// text. Only a regular file is read: a device or a pipe leaves the store empty.
// True when the store may replace its file later: it read it whole, or there
// was none (a backup an interrupted save left is taken back first and read).
// A text it could not take whole (see cached_ini_read.h) leaves it empty.
bool LoadCachedIni(CachedINIFile& store);

// The store's file opened for LoadCachedIni, as bytes; null when there is
// none to read. replaceable: whether the store may replace the file later.
FILE* OpenCachedIni(const char* fileName, bool* replaceable);

// The store's text as the file receives it, the final extra line feed included.
std::string CachedIniText(const MemoryStore& store);

enum class StoreSave {
  kWritten,
  // Not written, as a read-only file or a missing folder is not: silently.
  kRefused,
  // Not written because the file is another program's for now: it holds the
  // file without sharing it, or held it when the store opened and the store
  // never read it.
  kHeldElsewhere,
};

// Replaces the store's file with its text; when the file cannot be written it
// stays as it was and the store keeps its contents.
StoreSave WriteCachedIni(const CachedINIFile& store);
