// Reading a cached store's file: its lines, and the entries they hold.
#pragma once

#include <cstdio>
#include <string>

#include "cached_ini_load_budget.h"

class CachedINIFile;

// The lines of an open file. A line ends at its line feed and at nothing
// else: a NUL byte drops the rest of its own line only. Carriage returns at
// the end of a line are part of its line end. Closes the file at its end, and
// when it goes.
class IniLineReader {
 public:
  explicit IniLineReader(FILE* file) : file_(file) {}
  ~IniLineReader() { Close(); }
  IniLineReader(const IniLineReader&) = delete;
  IniLineReader& operator=(const IniLineReader&) = delete;

  enum Outcome { kLine, kEnd, kRefused, kReadError };
  // The next line into line, the buffer's growth charged to budget
  // (kRefused past it); kEnd after the last line, kReadError when the file
  // could not be read to its end.
  Outcome ReadIniLine(std::string& line, CachedLoadBudget& budget);

 private:
  void Close();

  static constexpr size_t kBufferBytes = 16 * 1024;
  FILE* file_;
  char buffer_[kBufferBytes];
  size_t at_ = 0, end_ = 0;
};

// Every line of the file as an entry or a header, through the store's own
// SetStr. False, with the store emptied and its memory given back, when the
// text could not be loaded whole: past the budget (its Refusal says why),
// out of memory, or a read error.
bool ReadCachedIniLines(IniLineReader& lines, CachedINIFile& store, CachedLoadBudget& budget);
