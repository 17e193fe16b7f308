// The open stores by number. Every 32-bit number is valid, negative ones and
// 0 included; the table owns its stores.
#pragma once

#include <cstdint>
#include <memory>
#include <map>

#include "data_store.h"

class DataStoreTable {
 public:
  DataStore* Find(int32_t id) const;
  // The number must be free (closed first).
  void Set(int32_t id, std::unique_ptr<DataStore> store);
  // The store of the number, no longer in the table; null when there is none.
  std::unique_ptr<DataStore> Remove(int32_t id);
  size_t Size() const { return stores_.size(); }

  // Closes every store exactly once and releases the table's memory.
  void CloseAll();

 private:
  // Ordered, not hashed: numbers come from scripts, and no choice of them may
  // crowd a lookup.
  std::map<int32_t, std::unique_ptr<DataStore>> stores_;
};

// Destroys the number's store, if any (a cached INI store writes its file).
void CloseStore(DataStoreTable& table, int32_t id);
