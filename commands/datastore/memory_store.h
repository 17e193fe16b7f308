// A store that keeps its values in memory only, under composite keys.
#pragma once

#include <map>
#include <string>

#include "data_store.h"
#include "store_key.h"
#include "store_value.h"

// Ordered by composite key, not hashed: keys come from files and scripts, and
// no choice of keys makes a lookup cost more than the comparisons of a
// balanced tree.
using StoreEntries = std::map<std::string, StoreValue>;

// Null section, key or value texts count as the empty text.
class MemoryStore : public DataStore {
 public:
  MemoryStore() = default;
  // A copy of every entry, converted forms included, when source is a memory
  // store (a cached INI store too); empty for null or an INI file store.
  explicit MemoryStore(const DataStore* source);
  ~MemoryStore() override = default;

  char* GetStr(const char* section, const char* key, const char* defaultValue) override;
  void SetStr(const char* section, const char* key, const char* value) override;
  int32_t GetInt(const char* section, const char* key, int32_t defaultValue) override;
  void SetInt(const char* section, const char* key, int32_t value) override;
  double GetFloat(const char* section, const char* key, float defaultValue) override;
  void SetFloat(const char* section, const char* key, float value) override;

  const StoreEntries& Entries() const { return entries_; }
  // Forgets every entry and gives their memory back (a load that could not
  // finish keeps nothing).
  void Clear();

 private:
  StoreValue* Find(const char* section, const char* key);
  StoreValue& Record(const char* section, const char* key);

  StoreEntries entries_;
};
