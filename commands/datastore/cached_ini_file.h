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

  void Flush() override;

  const char* FileName() const { return fileName_; }

 private:
  char* fileName_;  // a runtime string owned by the store
  bool writeBack_;
};

// Reads the store's file into it through its own SetStr: every value loads as text.
void LoadCachedIni(CachedINIFile& store);

// The next line of file without its line feed (nor a carriage return just
// before it); false at the end, when the file has been closed and set to null.
bool ReadIniLine(FILE*& file, std::string& line);

// The store's text as the file receives it, the final extra line feed included.
std::string CachedIniText(const MemoryStore& store);

// Replaces the store's file with its text; when the file cannot be written it
// stays as it was and the store keeps its contents.
void WriteCachedIni(const CachedINIFile& store);
