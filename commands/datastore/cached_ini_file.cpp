/*
 * Keeps a memory store tied to its INI file. The constructor loads the file and records whether
 * later saves may replace it. Each setter refuses names and values that one file line cannot give
 * back before handing them to MemoryStore. Flush writes only when replacing is allowed. The
 * destructor writes once more and reports, through a replaceable callback, a file another program
 * held.
 */
#include "cached_ini_file.h"

#include <string>

#include <windows.h>

#include <host/core_string.h>

#include "cached_ini_text.h"

namespace {

constexpr char kUnsavedCaption[] = "Data store not saved";

void ShowUnsaved(const char* fileName) {
  std::string text = std::string("The data store could not be written to ") + fileName +
                     ": the file keeps its earlier text and the store's changes are lost.";
  MessageBoxA(nullptr, text.c_str(), kUnsavedCaption, MB_OK | MB_ICONERROR);
}

UnsavedStoreReport g_unsavedReport = ShowUnsaved;

}  // namespace

UnsavedStoreReport SetUnsavedStoreReport(UnsavedStoreReport report) {
  UnsavedStoreReport before = g_unsavedReport;
  // A null report restores the message box, so g_unsavedReport is never null and the destructor
  // calls it unchecked.
  g_unsavedReport = report ? report : ShowUnsaved;
  return before;
}

CachedINIFile::CachedINIFile(const char* fileName, bool writeBack)
    : fileName_(MakeCoreString(fileName)), writeBack_(writeBack), mayReplaceFile_(false) {
  // The field is false while loading runs, and the file's entries arrive through this store's own
  // SetStr checks.
  mayReplaceFile_ = LoadCachedIni(*this);
}

// The file is written before the name is released, while the runtime's
// string allocator is still reachable.
CachedINIFile::~CachedINIFile() {
  // A refused write, such as a read-only file or a missing folder, stays silent; only
  // kHeldElsewhere is reported.
  if (writeBack_ && fileName_ && WriteCachedIni(*this) == StoreSave::kHeldElsewhere) g_unsavedReport(fileName_);
  FreeCoreString(fileName_);
}

namespace {

bool Holds(const char* section, const char* key) {
  // A null section or key is checked as empty text, which both checks accept.
  return CachedIniHoldsSection(section ? section : "") && CachedIniHoldsKey(key ? key : "");
}

}  // namespace

void CachedINIFile::SetStr(const char* section, const char* key, const char* value) {
  if (Holds(section, key) && CachedIniHoldsValue(value ? value : "")) MemoryStore::SetStr(section, key, value);
}

void CachedINIFile::SetInt(const char* section, const char* key, int32_t value) {
  if (Holds(section, key)) MemoryStore::SetInt(section, key, value);
}

void CachedINIFile::SetFloat(const char* section, const char* key, float value) {
  if (Holds(section, key)) MemoryStore::SetFloat(section, key, value);
}

void CachedINIFile::Flush() {
  // The result is dropped: a file held elsewhere is reported only when the store is destroyed.
  if (mayReplaceFile_) WriteCachedIni(*this);
}
