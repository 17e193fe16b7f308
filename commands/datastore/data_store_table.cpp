#include "data_store_table.h"

DataStore* DataStoreTable::Find(int32_t id) const {
  auto it = stores_.find(id);
  return it == stores_.end() ? nullptr : it->second.get();
}

void DataStoreTable::Set(int32_t id, std::unique_ptr<DataStore> store) { stores_[id] = std::move(store); }

std::unique_ptr<DataStore> DataStoreTable::Remove(int32_t id) {
  auto it = stores_.find(id);
  if (it == stores_.end()) return nullptr;
  std::unique_ptr<DataStore> store = std::move(it->second);
  stores_.erase(it);
  return store;
}

void DataStoreTable::CloseAll() {
  // Taken out first, so no entry is reached while its store is being destroyed.
  std::map<int32_t, std::unique_ptr<DataStore>> closing;
  closing.swap(stores_);
  for (auto& [id, store] : closing) store.reset();
}

// Out of the table before its destructor runs: a store being destroyed is
// never found by number.
void CloseStore(DataStoreTable& table, int32_t id) { table.Remove(id).reset(); }
