/*
 * Loads a plug-in library, parses each string in its string table into a command entry and
 * resolves the symbol that entry names. Entries and their addresses are kept in two parallel
 * vectors. Load unloads any current module first, and it commits module, entries and addresses
 * only after every string has parsed and resolved; on any failure the new module is freed and the
 * plug-in stays unloaded. Call keeps each string a string command returns, so that the next string
 * call can hand it back. Unload runs the destructor export, frees that held string and unloads the
 * module.
 */
#include <runtime/plugin.h>

#include <host/lifecycle.h>
#include <platform_resources.h>
#include <runtime/core_block.h>
#include <runtime/runtime_strings.h>

#include <algorithm>

namespace runtime {

Plugin::~Plugin() { Unload(); }

bool Plugin::Load(const std::string& path, std::string* error) {
  Unload();
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    *error = "cannot load " + path;
    return false;
  }
  std::vector<platform::ResourceString> strings;
  if (!platform::ReadModuleStringTable(module, &strings, error)) {
    FreeLibrary(module);
    return false;
  }
  // The runtime visits the table in id order.
  std::sort(strings.begin(), strings.end(),
            [](const auto& a, const auto& b) { return a.id != b.id ? a.id < b.id : a.language < b.language; });
  std::vector<CommandEntry> entries;
  std::vector<FARPROC> addresses;
  for (const auto& s : strings) {
    CommandEntry e;
    if (!ParseCommandEntry(s.text, &e, error)) {
      *error = "string " + std::to_string(s.id) + ": " + *error;
      FreeLibrary(module);
      return false;
    }
    e.id = s.id;
    e.language = s.language;
    FARPROC address = GetProcAddress(module, e.symbol.c_str());
    if (!address) {
      *error = "string " + std::to_string(s.id) + " names " + e.symbol + ", which the library does not export";
      FreeLibrary(module);
      return false;
    }
    entries.push_back(e);
    addresses.push_back(address);
  }
  module_ = module;
  entries_ = std::move(entries);
  addresses_ = std::move(addresses);
  // The constructor export runs only after the entries are committed, and the core block is passed
  // after it.
  if (auto ctor = reinterpret_cast<void (*)()>(GetProcAddress(module_, kConstructorExport))) ctor();
  if (auto receive = reinterpret_cast<void (*)(void*)>(GetProcAddress(module_, kReceiveCoreDataPtrExport)))
    receive(CoreBlock());
  return true;
}

void Plugin::Unload() {
  if (!module_) return;
  // The destructor export runs before FreeLibrary, while the module's code is still mapped.
  if (auto dtor = reinterpret_cast<void (*)()>(GetProcAddress(module_, kDestructorExport))) dtor();
  FreeRuntimeString(heldString_);
  heldString_ = nullptr;
  FreeLibrary(module_);
  module_ = nullptr;
  entries_.clear();
  addresses_.clear();
}

const CommandEntry* Plugin::Find(const std::string& name, const std::string& arguments) const {
  for (const CommandEntry& e : entries_)
    if (e.name == name && e.arguments == arguments) return &e;
  return nullptr;
}

FARPROC Plugin::Address(const CommandEntry& entry) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (&entries_[i] == &entry || entries_[i].id == entry.id) return addresses_[i];
  return nullptr;
}

CallResult Plugin::Call(const CommandEntry& entry, const std::vector<Argument>& args) {
  if (entry.result != 'S') return CallWithOldString(entry, args, nullptr);
  // The command frees the previous result itself; the runtime holds the new one.
  char* old = heldString_;
  heldString_ = nullptr;
  CallResult r = CallWithOldString(entry, args, old);
  // The new result becomes the held string even when it is null.
  heldString_ = r.text;
  return r;
}

CallResult Plugin::CallWithOldString(const CommandEntry& entry, const std::vector<Argument>& args, char* oldString) {
  return CallByLetters(Address(entry), entry.result, entry.arguments, args, entry.result == 'S', oldString);
}

}  // namespace runtime
