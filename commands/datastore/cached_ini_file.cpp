#include "cached_ini_file.h"

#include <host/core_string.h>

CachedINIFile::CachedINIFile(const char* fileName, bool writeBack)
    : fileName_(MakeCoreString(fileName)), writeBack_(writeBack) {
  LoadCachedIni(*this);
}

// The file is written before the name is released, while the runtime's
// string allocator is still reachable.
CachedINIFile::~CachedINIFile() {
  if (writeBack_) WriteCachedIni(*this);
  FreeCoreString(fileName_);
}

void CachedINIFile::Flush() { WriteCachedIni(*this); }
