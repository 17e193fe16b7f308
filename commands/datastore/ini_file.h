// A store that keeps only its file's name: every read and write goes to the
// INI file through the profile functions, so the file is always current.
#pragma once

#include "data_store.h"

class INIFile : public DataStore {
 public:
  explicit INIFile(const char* fileName);
  ~INIFile() override;

  // Section, key, value and default go to the profile functions unchanged,
  // null included, with the meanings those give them.
  char* GetStr(const char* section, const char* key, const char* defaultValue) override;
  void SetStr(const char* section, const char* key, const char* value) override;
  int32_t GetInt(const char* section, const char* key, int32_t defaultValue) override;
  void SetInt(const char* section, const char* key, int32_t value) override;
  double GetFloat(const char* section, const char* key, float defaultValue) override;
  void SetFloat(const char* section, const char* key, float value) override;

  const char* FileName() const { return fileName_; }

 private:
  char* fileName_;  // a runtime string owned by the store
};
