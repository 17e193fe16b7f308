/*
 * Reads and writes one INI file through the Windows profile functions, keeping only the file name.
 * Each getter passes its default to GetPrivateProfileStringA as text, reads into the shared buffer
 * g_iniText, then copies or parses from it. Each setter goes through WriteProfileText, which skips
 * any write whose text would not read back as written.
 */
#include "ini_file.h"

#include <host/core_string.h>
#include <windows.h>

#include "number_text.h"
#include "profile_text.h"

namespace {

// Every read lands here and SetInt and SetFloat format into it; nothing in it
// outlives one operation.
constexpr DWORD kIniTextSize = 16384;
// This buffer is shared by every store and every call, so a result must be copied or parsed out
// before the next operation reuses it.
char g_iniText[kIniTextSize];
static_assert(kIniTextSize >= kFixedTextRoom && kIniTextSize >= kIntegerTextRoom);

void WriteProfileText(const char* section, const char* key, const char* value, const char* fileName) {
  // A refused text is dropped with no write and no report, so the file keeps its old value.
  if (ProfileTextReadsBack(section, key, value)) WritePrivateProfileStringA(section, key, value, fileName);
}

}  // namespace

INIFile::INIFile(const char* fileName) : fileName_(MakeCoreString(fileName)) {}

INIFile::~INIFile() { FreeCoreString(fileName_); }

char* INIFile::GetStr(const char* section, const char* key, const char* defaultValue) {
  GetPrivateProfileStringA(section, key, defaultValue, g_iniText, kIniTextSize, fileName_);
  return MakeCoreString(g_iniText);
}

void INIFile::SetStr(const char* section, const char* key, const char* value) {
  WriteProfileText(section, key, value, fileName_);
}

int32_t INIFile::GetInt(const char* section, const char* key, int32_t defaultValue) {
  char defaultText[kIntegerTextRoom];
  // The default goes in as text, so a missing key gives -5 back as "-5", which LeadingInteger
  // turns into -5 again; a stored "12abc" gives 12.
  PutIntegerText(defaultValue, defaultText);
  GetPrivateProfileStringA(section, key, defaultText, g_iniText, kIniTextSize, fileName_);
  return LeadingInteger(g_iniText);
}

void INIFile::SetInt(const char* section, const char* key, int32_t value) {
  PutIntegerText(value, g_iniText);
  WriteProfileText(section, key, g_iniText, fileName_);
}

double INIFile::GetFloat(const char* section, const char* key, float defaultValue) {
  char defaultText[kFixedTextRoom];
  PutFixedText(defaultValue, defaultText);
  GetPrivateProfileStringA(section, key, defaultText, g_iniText, kIniTextSize, fileName_);
  return LeadingNumber(g_iniText);
}

void INIFile::SetFloat(const char* section, const char* key, float value) {
  // The text is formatted into the shared buffer, which WriteProfileText then reads; the
  // static_assert above keeps it within the buffer.
  PutFixedText(value, g_iniText);
  WriteProfileText(section, key, g_iniText, fileName_);
}
