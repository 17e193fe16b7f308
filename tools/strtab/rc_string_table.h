// Reads the STRINGTABLE subset of a resource script: the one text source of a
// plug-in's command table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RcString {
  uint32_t id = 0;
  uint32_t language = 0;
  std::string text;  // bytes exactly as the table holds them
};

// Parses every STRINGTABLE block of the script. On a syntax error returns
// false and describes it in *error (with the line number).
bool ParseRcStringTables(const std::string& script, std::vector<RcString>* out, std::string* error);

// The symbol (third "%" field) of a command entry, or "" when it has none.
std::string EntrySymbol(const std::string& entry);
