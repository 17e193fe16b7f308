/*
 * Keeps section and key values in a map under MakeStoreKey composites, so names match without
 * regard to ASCII case. Setters fill the entry that Record finds or creates. Getters look the
 * entry up through Find and convert it with the StoreValue functions, which remember the converted
 * form in the entry itself.
 */
#include "memory_store.h"

#include <host/core_string.h>

MemoryStore::MemoryStore(const DataStore* source) {
  // Entries are copied only when source is a MemoryStore or derives from one; otherwise
  // dynamic_cast gives null and the map stays empty.
  if (auto* memory = dynamic_cast<const MemoryStore*>(source)) entries_ = memory->entries_;
}

// Swapping with a temporary empties the map, and the temporary's destructor frees the old nodes.
void MemoryStore::Clear() { StoreEntries().swap(entries_); }

StoreValue* MemoryStore::Find(const char* section, const char* key) {
  auto it = entries_.find(MakeStoreKey(section, key));
  return it == entries_.end() ? nullptr : &it->second;
}

StoreValue& MemoryStore::Record(const char* section, const char* key) {
  // For a new key, operator[] inserts a StoreValue of kind kNoValue, which the calling setter then
  // fills.
  return entries_[MakeStoreKey(section, key)];
}

// A missing key is set to the default through the store's own setter, so the
// default is kept, in the form that was asked for.
char* MemoryStore::GetStr(const char* section, const char* key, const char* defaultValue) {
  if (StoreValue* value = Find(section, key)) return MakeCoreString(ValueToText(*value).c_str());
  // A null default becomes the empty text, which is both stored and returned.
  const char* text = defaultValue ? defaultValue : "";
  SetStr(section, key, text);
  return MakeCoreString(text);
}

void MemoryStore::SetStr(const char* section, const char* key, const char* value) {
  SetTextValue(Record(section, key), value);
}

int32_t MemoryStore::GetInt(const char* section, const char* key, int32_t defaultValue) {
  if (StoreValue* value = Find(section, key)) return ValueToInt(*value);
  // A missing key ends up holding the default as an integer, so a later GetStr formats that
  // integer.
  SetInt(section, key, defaultValue);
  return defaultValue;
}

void MemoryStore::SetInt(const char* section, const char* key, int32_t value) {
  SetIntegerValue(Record(section, key), value);
}

double MemoryStore::GetFloat(const char* section, const char* key, float defaultValue) {
  if (StoreValue* value = Find(section, key)) return ValueToFloat(*value);
  SetFloat(section, key, defaultValue);
  return defaultValue;
}

void MemoryStore::SetFloat(const char* section, const char* key, float value) {
  SetFloatValue(Record(section, key), value);
}
