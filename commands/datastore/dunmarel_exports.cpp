// Dunmarel's fifteen commands over the one store table, and the library's
// start and stop.
#include <cstdint>
#include <cstring>
#include <memory>

#include <host/core_link.h>
#include <host/core_string.h>
#include <host/export.h>

#include "cached_ini_file.h"
#include "data_store_table.h"
#include "ini_file.h"
#include "memory_store.h"
#include "number_text.h"

ORVEK_EXPORT void OpenDataAsIni(int32_t id, const char* fileName);
ORVEK_EXPORT void OpenDataAsMemory(int32_t id);
ORVEK_EXPORT void OpenDataAsCachedIni(int32_t id, const char* fileName);
ORVEK_EXPORT void OpenDataAsMemoryFrom(int32_t id, int32_t sourceId);
ORVEK_EXPORT void SetDataStr(int32_t id, const char* section, const char* key, const char* value);
ORVEK_EXPORT void SetDataInt(int32_t id, const char* section, const char* key, int32_t value);
ORVEK_EXPORT void SetDataFloat(int32_t id, const char* section, const char* key, float value);
ORVEK_EXPORT char* GetDataStr(char* oldString, int32_t id, const char* section, const char* key);
ORVEK_EXPORT char* GetDataDefStr(char* oldString, int32_t id, const char* section, const char* key,
                                 const char* defaultValue);
ORVEK_EXPORT int32_t GetDataInt(int32_t id, const char* section, const char* key);
ORVEK_EXPORT int32_t GetDataDefInt(int32_t id, const char* section, const char* key, int32_t defaultValue);
ORVEK_EXPORT int32_t GetDataFloat(int32_t id, const char* section, const char* key);
ORVEK_EXPORT int32_t GetDataDefFloat(int32_t id, const char* section, const char* key, float defaultValue);
ORVEK_EXPORT void FlushData(int32_t id);
ORVEK_EXPORT void CloseData(int32_t id);

namespace {

// The table is built before the link and its stores are closed before the
// link lets the core library go: closing writes cached files and frees file
// names through the core block's allocator. One object in one translation
// unit fixes both orders.
struct LibraryState {
  DataStoreTable stores;
  CoreLink link;
  ~LibraryState() { stores.CloseAll(); }
};

LibraryState g_state;

// The new store exists before the number's old one is closed, so reopening a
// cached file at its own number reads it as it was before the old store's write.
void Install(int32_t id, std::unique_ptr<DataStore> store) {
  CloseStore(g_state.stores, id);
  g_state.stores.Set(id, std::move(store));
}

int32_t FloatBits(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void* GetCoreData() { return g_state.link.CoreData(); }

void OpenDataAsIni(int32_t id, const char* fileName) { Install(id, std::make_unique<INIFile>(fileName)); }

void OpenDataAsMemory(int32_t id) { Install(id, std::make_unique<MemoryStore>()); }

void OpenDataAsCachedIni(int32_t id, const char* fileName) {
  Install(id, std::make_unique<CachedINIFile>(fileName, true));
}

// The copy is taken before the target closes, so the source may be the target.
void OpenDataAsMemoryFrom(int32_t id, int32_t sourceId) {
  Install(id, std::make_unique<MemoryStore>(g_state.stores.Find(sourceId)));
}

void SetDataStr(int32_t id, const char* section, const char* key, const char* value) {
  if (DataStore* store = g_state.stores.Find(id)) store->SetStr(section, key, value);
}

void SetDataInt(int32_t id, const char* section, const char* key, int32_t value) {
  if (DataStore* store = g_state.stores.Find(id)) store->SetInt(section, key, value);
}

void SetDataFloat(int32_t id, const char* section, const char* key, float value) {
  if (DataStore* store = g_state.stores.Find(id)) store->SetFloat(section, key, value);
}

char* GetDataStr(char* oldString, int32_t id, const char* section, const char* key) {
  return GetDataDefStr(oldString, id, section, key, nullptr);
}

// oldString goes first, also for a number without a store.
char* GetDataDefStr(char* oldString, int32_t id, const char* section, const char* key, const char* defaultValue) {
  FreeCoreString(oldString);
  DataStore* store = g_state.stores.Find(id);
  return store ? store->GetStr(section, key, defaultValue) : nullptr;
}

int32_t GetDataInt(int32_t id, const char* section, const char* key) { return GetDataDefInt(id, section, key, 0); }

int32_t GetDataDefInt(int32_t id, const char* section, const char* key, int32_t defaultValue) {
  DataStore* store = g_state.stores.Find(id);
  return store ? store->GetInt(section, key, defaultValue) : 0;
}

int32_t GetDataFloat(int32_t id, const char* section, const char* key) {
  return GetDataDefFloat(id, section, key, 0.0f);
}

int32_t GetDataDefFloat(int32_t id, const char* section, const char* key, float defaultValue) {
  DataStore* store = g_state.stores.Find(id);
  return FloatBits(store ? NarrowToFloat(store->GetFloat(section, key, defaultValue)) : 0.0f);
}

void FlushData(int32_t id) {
  if (DataStore* store = g_state.stores.Find(id)) store->Flush();
}

void CloseData(int32_t id) { CloseStore(g_state.stores, id); }
