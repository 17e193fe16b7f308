// `orvek-host run`: one command a line against a loaded plug-in.
//
//   COMMAND NAME arg, arg, ...      a command as its table spells the name;
//                                   arguments are numbers, "strings" or name()
//   # comment                       blank lines and comments are skipped
//   LOAD Name.dll                   loads the plug-in (found as LoadLibraryA finds it)
//
// Lines that start with a registered keyword (DIM, PRINT, ...) go to its
// directive instead.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include <runtime/plugin.h>

namespace runtime {

struct ScriptState {
  Plugin* plugin = nullptr;
  std::ostream* out = nullptr;
  std::map<std::string, uint32_t> arrays;  // array variables: name -> value word
};

// rest is the line after the keyword; false with *error stops the script.
using Directive = std::function<bool(ScriptState& state, const std::string& rest, std::string* error)>;

// Registers a directive keyword (upper case); a static object of a source
// file of the runtime does this at load.
struct DirectiveRegistrar {
  DirectiveRegistrar(const std::string& keyword, Directive directive);
};

// Runs every line against plugin (loaded or not: LOAD loads it); returns 0, or 1 after printing "line N: ..." to err.
int RunScript(Plugin& plugin, std::istream& in, std::ostream& out, std::ostream& err);

// Text helpers for directives: blanks trimmed; a list split at commas outside
// "quotes" (false for an unterminated quote; empty text gives no items).
std::string TrimScriptText(const std::string& text);
bool SplitScriptList(const std::string& text, std::vector<std::string>* out);

// How the runner prints a result on its own line.
std::string FormatResult(const CallResult& result);

}  // namespace runtime
