// The interface of the three store kinds. Strings are the runtime's pointers,
// passed on as they came (a default may be null).
#pragma once

#include <cstdint>

class DataStore {
 public:
  DataStore() = default;
  DataStore(const DataStore&) = delete;
  DataStore& operator=(const DataStore&) = delete;
  virtual ~DataStore() = default;

  // A new runtime string that the caller owns (or hands to the runtime).
  virtual char* GetStr(const char* section, const char* key, const char* defaultValue) = 0;
  virtual void SetStr(const char* section, const char* key, const char* value) = 0;
  virtual int32_t GetInt(const char* section, const char* key, int32_t defaultValue) = 0;
  virtual void SetInt(const char* section, const char* key, int32_t value) = 0;
  // The caller narrows the result to a float.
  virtual double GetFloat(const char* section, const char* key, float defaultValue) = 0;
  virtual void SetFloat(const char* section, const char* key, float value) = 0;
  virtual void Flush() {}
};
