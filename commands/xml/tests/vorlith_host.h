// Vorlith.dll as the runtime stand-in loads and calls it: every command by
// the name and argument letters of its table entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <runtime/plugin.h>

class VorlithHost {
 public:
  VorlithHost();  // loads the library (Constructor, then ReceiveCoreDataPtr)
  ~VorlithHost();

  runtime::Plugin& Plugin() { return plugin_; }
  const runtime::CommandEntry& Entry(const std::string& name, const std::string& arguments) const;

  // Calls through the runtime, which hands the previous string result over as oldString.
  runtime::CallResult Call(const std::string& name, const std::string& arguments,
                           const std::vector<runtime::Argument>& args);
  int32_t Int(const std::string& name, const std::string& arguments, const std::vector<runtime::Argument>& args);
  uint32_t Word(const std::string& name, const std::string& arguments, const std::vector<runtime::Argument>& args);
  std::string Text(const std::string& name, const std::string& arguments, const std::vector<runtime::Argument>& args);

  void Load(const std::string& path, int32_t xmlNo, uint32_t ignoreWhitespaces = 1);

  // The lifecycle exports, called again on purpose.
  void CallConstructor();
  void CallDestructor();

 private:
  runtime::Plugin plugin_;
};

runtime::Argument L(int32_t v);
runtime::Argument D(uint32_t v);
runtime::Argument S(const char* v);
