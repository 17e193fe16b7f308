// One string of a command table: "NAME[%LETTERS%symbol%parameter names".
#pragma once

#include <cstdint>
#include <string>

namespace runtime {

struct CommandEntry {
  uint32_t id = 0;
  uint32_t language = 0;
  std::string text;            // the entry byte for byte
  std::string name;            // without the "["
  bool returnsValue = false;   // "[" after the name
  std::string letters;         // field 2 as written
  char result = 0;             // result letter; '*' for an array store; 0 for none
  std::string arguments;       // one letter per argument word (no "*", no "0")
  std::string symbol;          // field 3
  std::string parameterNames;  // field 4
  bool hasParameterField = false;
};

// False with *error for text that is not four (or three) "%" fields with
// known letters.
bool ParseCommandEntry(const std::string& text, CommandEntry* out, std::string* error);

}  // namespace runtime
