// A command or converter plug-in loaded as the runtime loads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <runtime/command_entry.h>
#include <windows.h>

namespace runtime {

// One argument word; the entry's letter says which field is passed.
struct Argument {
  int32_t integer = 0;        // "L"
  uint32_t word = 0;          // "D", and "H" (the array variable's value)
  float real = 0;             // "F"
  const char* text = nullptr; // "S"

  static Argument Int(int32_t v) { Argument a; a.integer = v; return a; }
  static Argument Word(uint32_t v) { Argument a; a.word = v; return a; }
  static Argument Float(float v) { Argument a; a.real = v; return a; }
  static Argument Text(const char* v) { Argument a; a.text = v; return a; }
  static Argument Array(uint32_t v) { Argument a; a.word = v; return a; }
};

struct CallResult {
  char letter = 0;          // the entry's result letter, 0 for none
  int32_t integer = 0;      // "L", and "F" as the float's bits
  uint32_t word = 0;        // "D", and "*" (the array variable's new value)
  double real = 0;          // "O"
  char* text = nullptr;     // "S": a runtime string, now held by the runtime

  float AsFloat() const;    // the bits of an "F" result
};

class Plugin {
 public:
  Plugin() = default;
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Loads the library, reads and parses its string table, binds every entry,
  // calls Constructor and then ReceiveCoreDataPtr (with the stand-in's core
  // block) where exported.
  bool Load(const std::string& path, std::string* error);
  // Destructor where exported, frees the held result string, unloads.
  void Unload();
  bool Loaded() const { return module_ != nullptr; }

  HMODULE Module() const { return module_; }
  const std::vector<CommandEntry>& Entries() const { return entries_; }
  // The entry with this name whose argument letters are exactly these.
  const CommandEntry* Find(const std::string& name, const std::string& arguments) const;
  FARPROC Address(const CommandEntry& entry) const;

  // Calls an entry by its letters. A string command receives the runtime
  // string of the previous string result as oldString; its result becomes
  // that string (freed at Unload unless a later command frees it).
  CallResult Call(const CommandEntry& entry, const std::vector<Argument>& args);
  // The same with an explicit oldString; the runtime does not hold the result.
  CallResult CallWithOldString(const CommandEntry& entry, const std::vector<Argument>& args, char* oldString);

 private:
  HMODULE module_ = nullptr;
  std::vector<CommandEntry> entries_;
  std::vector<FARPROC> addresses_;
  char* heldString_ = nullptr;
};

// Calls a function by type letters through libffi: the result letter (0 for
// none), then one letter per argument ("L", "F", "S", "D", "H").
CallResult CallByLetters(FARPROC function, char result, const std::string& arguments,
                         const std::vector<Argument>& args, bool passOldString, char* oldString);

}  // namespace runtime
