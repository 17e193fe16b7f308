// A memory store filled from an INI file when it opens and written back
// whole, sorted and lower-cased, at FLUSH STORE and when it is destroyed.
#pragma once

#include <string>

#include "memory_store.h"

class CachedINIFile : public MemoryStore {
 public:
  // Reads the file; one that cannot be opened leaves the store empty. A null
  // name gives a store that never reads or writes a file; so does a file
  // that could not be loaded whole, which stays as it is.
  CachedINIFile(const char* fileName, bool writeBack);
  ~CachedINIFile() override;

  // A name or value that the file cannot give back unchanged is refused:
  // nothing is stored and nothing reaches the file (see cached_ini_text.h).
  void SetStr(const char* section, const char* key, const char* value) override;
  void SetInt(const char* section, const char* key, int32_t value) override;
  void SetFloat(const char* section, const char* key, float value) override;
  void Flush() override;

  const char* FileName() const { return fileName_; }

 private:
  char* fileName_;  // a runtime string owned by the store
  bool writeBack_;
  bool mayReplaceFile_ = false;  // the file's text is in the store, or there was no file
};

// Reads the store's file into it through its own SetStr: every value loads as
// text. Only a regular file is read: a device or a pipe leaves the store empty.
// False when there is a file whose text the store could not take whole (see
// cached_ini_read.h): the store is left empty, and must not write the file.
bool LoadCachedIni(CachedINIFile& store);

// The store's text as the file receives it, the final extra line feed included.
std::string CachedIniText(const MemoryStore& store);

// Replaces the store's file with its text; when the file cannot be written it
// stays as it was and the store keeps its contents.
void WriteCachedIni(const CachedINIFile& store);
