// A memory store filled from an INI file when it opens and written back
// whole, sorted and lower-cased, at FLUSH STORE and when it is destroyed.
#pragma once

#include <cstdio>
#include <string>

#include "memory_store.h"

class CachedINIFile : public MemoryStore {
 public:
  // Reads the file; one that cannot be opened leaves the store empty. A null
  // name gives a store that never reads or writes a file.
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
};

// Reads the store's file into it through its own SetStr: every value loads as
// text. Only a regular file is read: a device or a pipe leaves the store empty.
void LoadCachedIni(CachedINIFile& store);

// The next line of file without its line feed and without the carriage
// returns at its end; false at the end, when the file has been closed and set
// to null.
bool ReadIniLine(FILE*& file, std::string& line);

// The store's text as the file receives it, the final extra line feed included.
std::string CachedIniText(const MemoryStore& store);

// Replaces the store's file with its text; when the file cannot be written it
// stays as it was and the store keeps its contents.
void WriteCachedIni(const CachedINIFile& store);
